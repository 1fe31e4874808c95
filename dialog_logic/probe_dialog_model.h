// What the desktop program's probe dialog decides: the removable devices to
// offer, the confirmation that names the one picked, the command that runs
// `zandrel-cli probe` with elevation, its phase while it runs, Cancel, and
// the result in words when it has ended. The command line does the probe and
// every safety check; the dialog only starts it and reads what it prints
// (the phase lines on stderr, one JSON document on stdout).
//
// A view draws State() after every event it forwards and runs the programs
// it is handed. Linux only in practice (lsblk, pkexec); the logic itself
// depends on neither. All calls on the interface thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dialog_logic/dialog_state.h"
#include "dialog_logic/probe_devices.h"

namespace zandrel {

// The programs the dialog runs; tests put stand-ins in their place.
struct ProbeCommands {
  std::string lsblk = "lsblk";
  // Runs the command line with the rights to write the device; empty: the
  // command line is run as it is.
  std::string elevation = "pkexec";
  std::string cli = "/usr/bin/zandrel-cli";
};

struct ProgramCall {
  std::string program;
  std::vector<std::string> arguments;
};

struct ProbeDialogState {
  std::string caption;   // "Zandrel | Gerät prüfen"
  std::string intro;     // above the list
  std::vector<std::string> devices;  // one line each: path, vendor and model, size, bus
  int selected = -1;     // in `devices`; -1 for none
  std::string status;    // below the list: no devices, the phase, stopping
  bool busy = false;     // a probe runs: a busy indicator, the list locked
  std::string result;    // the result box, lines broken with "\n"
  ControlState refresh;  // "Aktualisieren"
  ControlState start;    // "Prüfen"
  ControlState close;    // "Abbrechen" while a probe runs, else "Schließen"
};

class ProbeDialogModel {
 public:
  explicit ProbeDialogModel(ProbeCommands commands);

  // The entry in the main dialog's menu that opens the dialog.
  static std::string EntryText();  // "Gerät prüfen …"

  const ProbeDialogState& State() const { return m_state; }

  // The call that lists the devices; its output goes to OnDeviceList. Run
  // when the dialog opens and on Refresh.
  ProgramCall ListCall() const;
  // lsblk has ended: `ran` false when it could not run or failed, with
  // `output` then saying why.
  const ProbeDialogState& OnDeviceList(bool ran, const std::string& output);
  const ProbeDialogState& OnSelected(int index);

  // Start: the question naming the device picked (vendor, model, size, bus),
  // or nothing when none is picked. Its answer goes to OnConfirmed, which
  // gives the call to run when it is yes; the typed device name of the
  // terminal is replaced by this question, so the call carries --yes.
  std::optional<MessageBoxRequest> OnStartClicked();
  std::optional<ProgramCall> OnConfirmed(bool yes);

  // What the running call prints: each line of its stderr, and its stdout
  // as it comes (in any pieces).
  const ProbeDialogState& OnErrorLine(const std::string& line);
  const ProbeDialogState& OnOutput(const std::string& text);
  // The call could not be started at all (the system's reason).
  const ProbeDialogState& OnStartFailed(const std::string& why);
  // The call has ended with `exitStatus`, or by a signal when `crashed`.
  const ProbeDialogState& OnFinished(int exitStatus, bool crashed);

  // Cancel, or the window's close button. True: a probe runs and the view
  // must interrupt it (as Ctrl+C does in a terminal) and keep the dialog
  // open until OnFinished; the command line restores the device first.
  // False: nothing runs, the view closes the dialog.
  bool OnCancel();
  bool Running() const { return m_running; }

 private:
  void Relabel();
  std::string DeviceLine(const ProbeDevice& d) const;

  ProbeCommands m_commands;
  ProbeDialogState m_state;
  std::vector<ProbeDevice> m_devices;
  std::string m_device;  // the path of the device being probed
  bool m_running = false;
  bool m_stopping = false;
  std::string m_stdout;
  std::vector<std::string> m_messages;  // stderr lines that are no phase
};

}  // namespace zandrel
