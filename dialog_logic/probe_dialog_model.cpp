/*
 * Drives the probe dialog: the device list, the confirmation and one run of the command line's
 * probe, with the result shown afterwards. ListCall gives the lsblk call, and its output goes to
 * OnDeviceList. OnSelected and OnStartClicked lead to a question; OnConfirmed then returns the
 * program to start and marks the model running. During the run, OnErrorLine takes stderr lines as
 * phase status or messages, and OnOutput collects stdout. OnCancel marks it stopping. OnFinished,
 * or OnStartFailed, ends the run and builds the result from the JSON document on stdout or from
 * the collected messages.
 */
#include "dialog_logic/probe_dialog_model.h"

#include <nlohmann/json.hpp>

#include "engine/text_format.h"
#include "report/report.h"
#include "texts/texts.h"

namespace zandrel {
namespace {

constexpr const char* kProductName = "Zandrel";

// The code for the command line's --lang option; any language other than the second and English
// gives "de".
const char* LanguageCode() {
  switch (LanguageOf(g_language)) {
    case Language::kSecond: return "ru";
    case Language::kEnglish: return "en";
    default: return "de";
  }
}

bool IsPhaseLine(const std::string& line) {
  // Tries every MessageId from kProbePhaseUndo to kProbePhaseRestore, so a phase text counts only
  // if its id lies in that range. It matches only because OnConfirmed passes the same language to
  // the command line.
  for (auto id = static_cast<int32_t>(MessageId::kProbePhaseUndo);
       id <= static_cast<int32_t>(MessageId::kProbePhaseRestore); ++id)
    if (line == LangText(static_cast<MessageId>(id))) return true;
  return false;
}

std::string TrimEnd(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  return s;
}

}  // namespace

ProbeDialogModel::ProbeDialogModel(ProbeCommands commands) : m_commands(std::move(commands)) {
  m_state.start.enabled = false;
  Relabel();
}

std::string ProbeDialogModel::EntryText() { return LangText(MessageId::kProbeEntry); }

void ProbeDialogModel::Relabel() {
  m_state.caption = LangText(MessageId::kProbeCaption);
  m_state.intro = LangText(MessageId::kProbeListLabel);
  m_state.refresh.text = LangText(MessageId::kRefresh);
  m_state.start.text = LangText(MessageId::kProbeStartButton);
  // The close caption follows m_running, so OnConfirmed and OnFinished call Relabel after they
  // change it.
  m_state.close.text = LangText(m_running ? MessageId::kCancel : MessageId::kClose);
}

std::string ProbeDialogModel::DeviceLine(const ProbeDevice& d) const {
  // With an empty vendor, model "Card" and bus "USB": "/dev/sdb – Card, <size>, USB"; with no
  // vendor and no model the comma after the name is left out too.
  std::string line = d.path + " –";
  std::string name = d.vendor;
  if (!d.model.empty()) name += (name.empty() ? "" : " ") + d.model;
  if (!name.empty()) line += " " + name + ",";
  line += " " + FormatSize(d.bytes);
  if (!d.bus.empty()) line += ", " + d.bus;
  return line;
}

ProgramCall ProbeDialogModel::ListCall() const { return {m_commands.lsblk, LsblkArguments()}; }

const ProbeDialogState& ProbeDialogModel::OnDeviceList(bool ran, const std::string& output) {
  m_devices.clear();
  m_state.devices.clear();
  m_state.selected = -1;
  if (!ran || !ParseProbeDevices(output, &m_devices)) {
    // If lsblk could not run, `output` holds the reason and is shown; if it ran but its document
    // was unreadable, "?" is shown instead.
    m_state.status = FormatText(LangText(MessageId::kProbeListFailed), TrimEnd(ran ? "?" : output));
  } else {
    for (const ProbeDevice& d : m_devices) m_state.devices.push_back(DeviceLine(d));
    m_state.status = m_devices.empty() ? LangText(MessageId::kProbeNoDevices) : "";
    // A single device is selected at once, so Start is enabled without a click.
    if (m_devices.size() == 1) m_state.selected = 0;
  }
  m_state.start.enabled = m_state.selected >= 0;
  return m_state;
}

const ProbeDialogState& ProbeDialogModel::OnSelected(int index) {
  if (m_running) return m_state;
  // An index out of range, -1 included, clears the selection; clicks during a run are ignored.
  m_state.selected = index >= 0 && static_cast<size_t>(index) < m_devices.size() ? index : -1;
  m_state.start.enabled = m_state.selected >= 0;
  return m_state;
}

std::optional<MessageBoxRequest> ProbeDialogModel::OnStartClicked() {
  if (m_running || m_state.selected < 0) return std::nullopt;
  MessageBoxRequest question;
  question.icon = MessageIcon::kWarning;
  question.title = kProductName;
  question.text = FormatText(LangText(MessageId::kProbeConfirmDesktop),
                             DeviceLine(m_devices[static_cast<size_t>(m_state.selected)]));
  question.question = true;
  return question;
}

std::optional<ProgramCall> ProbeDialogModel::OnConfirmed(bool yes) {
  // A No, a running probe or a lost selection starts nothing.
  if (!yes || m_running || m_state.selected < 0) return std::nullopt;
  // The path is kept for the result headline of a killed run.
  m_device = m_devices[static_cast<size_t>(m_state.selected)].path;
  m_running = true;
  m_stopping = false;
  m_stdout.clear();
  m_messages.clear();
  m_state.busy = true;
  m_state.result.clear();
  m_state.status = LangText(MessageId::kProbeStarting);
  m_state.refresh.enabled = false;
  m_state.start.enabled = false;
  Relabel();
  std::vector<std::string> cli = {m_commands.cli, "--lang", LanguageCode(), "--json", "probe", "--yes", m_device};
  // Without an elevation program the command line runs directly; otherwise the elevation program
  // gets the whole command line, its path first, as its arguments.
  if (m_commands.elevation.empty()) return ProgramCall{cli[0], {cli.begin() + 1, cli.end()}};
  return ProgramCall{m_commands.elevation, cli};
}

const ProbeDialogState& ProbeDialogModel::OnErrorLine(const std::string& line) {
  const std::string text = TrimEnd(line);
  if (IsPhaseLine(text)) {
    // While stopping, the stopping text stays in the status line; other non-empty lines are kept
    // as the body for a run that leaves no report.
    if (!m_stopping) m_state.status = text;
  } else if (!text.empty()) {
    m_messages.push_back(text);
  }
  return m_state;
}

const ProbeDialogState& ProbeDialogModel::OnOutput(const std::string& text) {
  // Chunks are joined and parsed only in OnFinished, since a chunk may end inside the document.
  m_stdout += text;
  return m_state;
}

bool ProbeDialogModel::OnCancel() {
  // Returns false when no probe runs. Otherwise the close button stays disabled until OnFinished;
  // the model itself ends nothing.
  if (!m_running) return false;
  m_stopping = true;
  m_state.status = LangText(MessageId::kProbeStopping);
  m_state.close.enabled = false;
  return true;
}

const ProbeDialogState& ProbeDialogModel::OnStartFailed(const std::string& why) {
  const std::string& program = m_commands.elevation.empty() ? m_commands.cli : m_commands.elevation;
  m_messages.clear();
  m_stdout.clear();
  // With no output, no messages and status -1, OnFinished resets the running state but yields an
  // empty result, which the next line replaces.
  OnFinished(-1, false);
  m_state.result = FormatText(LangText(MessageId::kProbeResultStartFailed), program, why);
  return m_state;
}

const ProbeDialogState& ProbeDialogModel::OnFinished(int exitStatus, bool crashed) {
  m_running = false;
  m_stopping = false;
  m_state.busy = false;
  m_state.status.clear();
  m_state.refresh.enabled = true;
  m_state.close.enabled = true;
  m_state.start.enabled = m_state.selected >= 0;
  Relabel();

  // The document of `probe --json`; nothing when the command line refused
  // before it probed, or when something else answered.
  const nlohmann::json doc = nlohmann::json::parse(m_stdout, nullptr, false);
  // Counts as probed only when stdout is a JSON object whose "command" is "probe".
  const bool probed = doc.is_object() && doc.value("command", "") == "probe";
  auto bytes = [&](const char* key) { return probed ? doc.value(key, uint64_t{0}) : uint64_t{0}; };

  std::string headline;
  // A crash outranks every status. Statuses 0 and 1 need the document, since their headlines show
  // sizes; for example, 1 with real_bytes and claimed_bytes gives the counterfeit headline with
  // both sizes.
  if (crashed) {
    headline = FormatText(LangText(MessageId::kProbeResultKilled), m_device);
  } else if (exitStatus == 0 && probed) {
    headline = FormatText(LangText(MessageId::kProbeResultGenuine), FormatSize(bytes("claimed_bytes")));
  } else if (exitStatus == 1 && probed) {
    headline = FormatText(LangText(MessageId::kProbeResultCounterfeit), FormatSize(bytes("real_bytes")),
                          FormatSize(bytes("claimed_bytes")));
  } else if (exitStatus == 2) {
    headline = LangText(MessageId::kProbeResultUnfinished);
  } else if (exitStatus == 3) {
    headline = LangText(MessageId::kProbeResultRefused);
  } else if (exitStatus == 130) {
    headline = LangText(MessageId::kProbeResultStopped);
  } else if (!m_commands.elevation.empty() && (exitStatus == 126 || exitStatus == 127)) {
    // pkexec's own: the password dialog was dismissed or did not authorise.
    headline = LangText(MessageId::kProbeResultNotAuthorized);
  } else if (exitStatus >= 0) {
    headline = FormatText(LangText(MessageId::kProbeResultExit), exitStatus);
  }

  std::string body;
  // The report from the document is preferred; otherwise the stderr messages form the body, one
  // per line.
  if (probed && doc.contains("report") && doc["report"].is_string()) {
    body = TrimEnd(doc["report"].get<std::string>());
  } else {
    for (const std::string& m : m_messages) body += (body.empty() ? "" : "\n") + m;
  }
  // The blank line between headline and body appears only when both are present.
  m_state.result = headline + (headline.empty() || body.empty() ? "" : "\n\n") + body;
  return m_state;
}

}  // namespace zandrel
