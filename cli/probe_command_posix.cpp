/*
 * Runs the whole-device probe from the command line. The device is described, checked against the
 * safety rules using the mount and swap tables, opened and shown to the user, who must confirm
 * unless --yes is given. The probe or its undo then runs on a worker thread against an undo
 * journal, while the calling thread polls for a stop request and passes it on through an atomic
 * flag. The verdict becomes a text report, an exit status and, with --json, a document on stdout.
 */
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "cli/console.h"
#include "cli/exit_status.h"
#include "cli/json_result.h"
#include "cli/probe_command.h"
#include "cli/probe_texts.h"
#include "cli/stop_request.h"
#include "engine/text_format.h"
#include "probe/linux_block_device.h"
#include "probe/probe.h"

namespace zandrel::cli {
namespace {

using namespace zandrel::probe;
using zandrel::probe::Verdict;  // not the run's verdict of run/

// One MByte as 2^20 bytes, used for all MB figures; divisions by it round down.
constexpr unsigned long long kMB = 1ull << 20;

void Line(std::FILE* out, const std::string& text) { WriteText(out, text + "\n"); }

const char* KindName(Verdict v) {
  switch (v) {
    case Verdict::kGenuine: return "genuine";
    case Verdict::kWrapAround: return "wrap-around";
    case Verdict::kDroppedWrites: return "dropped-writes";
    case Verdict::kCacheOnly: return "cache-only";
    case Verdict::kReadErrors: return "read-errors";
    case Verdict::kStopped: return "stopped";
    case Verdict::kForeignJournal: return "foreign-journal";
    // Every other verdict, including kUnfinished and kKilled, is named unfinished.
    default: return "unfinished";
  }
}

std::optional<std::string> RefusalText(const SafetyRefusal& r, const std::string& path) {
  switch (r.reason) {
    case SafetyRefusal::kNotBlockDevice: return FormatText(ProbeNotBlockDeviceText(), path);
    case SafetyRefusal::kNotWholeDisk: return FormatText(ProbeNotWholeDiskText(), path);
    case SafetyRefusal::kReadOnly: return FormatText(ProbeReadOnlyText(), path);
    case SafetyRefusal::kSystemDisk: return FormatText(ProbeSystemDiskText(), path, r.detail);
    case SafetyRefusal::kMounted: return FormatText(ProbeMountedText(), path, r.detail);
    case SafetyRefusal::kSwap: return FormatText(ProbeSwapText(), path, r.detail);
    case SafetyRefusal::kHeld: return FormatText(ProbeHeldText(), path, r.detail);
  }
  return std::nullopt;
}

std::string JournalFolder(const CliOptions& options) {
  if (options.journalDir) return *options.journalDir;
  // Precedence: the command-line option, then a non-empty ZANDREL_PROBE_JOURNAL_DIR, then the
  // fixed default; an empty variable counts as unset.
  if (const char* env = std::getenv("ZANDREL_PROBE_JOURNAL_DIR"); env && *env) return env;
  return "/var/lib/zandrel";
}

// The result in words, the lines of the text report.
std::string Report(const ProbeResult& r) {
  // Whole MBytes, rounded down: 16,000,000,000 claimed bytes give 15258.
  const unsigned long long claimed = r.claimedBytes / kMB, real = r.realBytes / kMB;
  std::string text;
  auto add = [&](const std::string& line) { text += line + "\n"; };
  if (r.restoredEarlier) add(ProbeRestoredEarlierText());
  switch (r.verdict) {
    case Verdict::kGenuine: add(ProbeGenuineText(claimed)); break;
    case Verdict::kWrapAround: add(ProbeWrapText(claimed, real, r.wrapFromByte, r.wrapOntoByte)); break;
    case Verdict::kDroppedWrites: add(ProbeDroppedText(claimed, real, r.firstBadByte, r.lostAs)); break;
    case Verdict::kCacheOnly: add(ProbeCacheText(claimed, real, r.firstBadByte)); break;
    case Verdict::kReadErrors:
      // The failure code is read as an errno value to get its text.
      add(ProbeReadErrorsText(claimed, real, r.firstBadByte, std::strerror(static_cast<int>(r.failure.code))));
      break;
    // Other verdicts add no verdict line, only the figures and restore lines below.
    default: break;
  }
  add(ProbeFiguresText(r.blocksWritten, r.blocksRead, r.seconds));
  if (r.restored) add(ProbeRestoredText());
  if (r.verdict == Verdict::kGenuine) add(ProbeGenuineAdvice());
  if (IsCounterfeit(r.verdict)) add(ProbeCounterfeitAdvice(real));
  return text;
}

nlohmann::ordered_json Document(const CliOptions& options, const DeviceDescription& d,
                                const ProbeResult& r, const std::string& journal,
                                const std::string& report) {
  nlohmann::ordered_json doc;
  doc["version"] = ZANDREL_CLI_VERSION;
  doc["command"] = "probe";
  doc["undo"] = options.undo;
  doc["device"] = JsonText(options.target);
  doc["language"] = options.language;
  doc["vendor"] = JsonText(d.vendor);
  doc["model"] = JsonText(d.identity.model);
  doc["serial"] = JsonText(d.identity.serial);
  doc["bus"] = d.bus;
  doc["claimed_bytes"] = r.claimedBytes;
  doc["real_bytes"] = r.realBytes;
  doc["kind"] = KindName(r.verdict);
  // first_bad_byte is set only for counterfeit verdicts and is null otherwise.
  doc["first_bad_byte"] = IsCounterfeit(r.verdict) ? nlohmann::ordered_json(r.firstBadByte) : nullptr;
  if (r.verdict == Verdict::kWrapAround) {
    doc["wrap"] = {{"from_byte", r.wrapFromByte}, {"onto_byte", r.wrapOntoByte}};
  } else {
    doc["wrap"] = nullptr;
  }
  doc["blocks_written"] = r.blocksWritten;
  doc["blocks_read"] = r.blocksRead;
  doc["block_size"] = d.identity.blockSize;
  doc["seconds"] = r.seconds;
  // An undo that ends with a genuine verdict counts as restored too.
  doc["restored"] = r.restored || (options.undo && r.verdict == Verdict::kGenuine);
  doc["restored_earlier"] = r.restoredEarlier;
  // The journal path is reported only for unfinished or killed runs, the cases whose report also
  // names it.
  doc["journal"] = r.verdict == Verdict::kUnfinished || r.verdict == Verdict::kKilled ? nlohmann::ordered_json(JsonText(journal)) : nullptr;
  doc["report"] = report;
  return doc;
}

}  // namespace

int ProbeCommand(const CliOptions& options) {
  const std::string& path = options.target;
  DeviceDescription d;
  int error = 0;
  if (!DescribeDevice(path, &d, &error)) {
    Line(stderr, FormatText(ProbeNotFoundText(), path, std::strerror(error)));
    return kExitRefused;
  }
  if (auto refusal = CheckProbeSafety(d.facts, ReadSystemFile("/proc/self/mountinfo"),
                                      ReadSystemFile("/proc/swaps"))) {
    Line(stderr, *RefusalText(*refusal, path));
    return kExitRefused;
  }
  std::unique_ptr<BlockDevice> device = OpenBlockDevice(path, &error);
  if (!device) {
    Line(stderr, error == EBUSY ? FormatText(ProbeBusyText(), path)
                                : FormatText(ProbeOpenFailedText(), path, std::strerror(error)));
    return kExitRefused;
  }
  d.identity.blockCount = device->BlockCount();
  d.identity.blockSize = device->BlockSize();
  // Size in MByte comes from the opened device's own block count and block size, which also
  // replace what DescribeDevice put into identity. For example, 31,250,000 blocks of 512 bytes
  // give 15258.
  const unsigned long long sizeMB = device->BlockCount() * device->BlockSize() / kMB;
  std::string vendorModel = d.vendor;
  // Vendor and model are joined by one space when both exist; either one alone stands as it is,
  // and when both are empty "?" is printed.
  if (!d.identity.model.empty()) vendorModel += (vendorModel.empty() ? "" : " ") + d.identity.model;
  Line(stderr, ProbeDeviceText(path, vendorModel.empty() ? "?" : vendorModel,
                               d.identity.serial.empty() ? "?" : d.identity.serial, sizeMB,
                               d.bus.empty() ? "?" : d.bus));
  if (!options.yes) {
    WriteText(stderr, ProbeConfirmText(path, d.facts.name));
    std::string answer;
    // The answer must match the device name or the full path exactly; end of input counts as no.
    if (!std::getline(std::cin, answer) || (answer != d.facts.name && answer != path)) {
      Line(stderr, ProbeNotConfirmedText());
      return kExitRefused;
    }
  }

  // Built from the journal folder and the device identity, after blockCount and blockSize were set
  // from the opened device.
  const std::string journalPath = JournalFolder(options) + "/" + JournalFileName(d.identity);
  std::unique_ptr<UndoJournal> journal = OpenFileJournal(journalPath);
  StopRequest stopRequest;
  std::atomic<bool> stop{false};
  ProbeOptions probeOptions;
  probeOptions.stop = &stop;
  probeOptions.onPhase = [](int phase) { Line(stderr, ProbePhaseText(phase)); };
  // The probe runs on a thread of its own; this one turns a signal into the
  // stop request the probe polls.
  ProbeResult result;
  std::atomic<bool> done{false};
  std::thread worker;
  {
    // The worker is created inside this scope, which ends before the polling loop starts.
    StopRequest::BlockedInScope blocked;
    worker = std::thread([&] {
      result = options.undo ? UndoEarlierProbe(*device, *journal, d.identity)
                            : RunProbe(*device, *journal, d.identity, probeOptions);
      // done is set only after result is assigned, and the code below reads result only after
      // join.
      done = true;
    });
  }
  // Checked every 50 ms: a stop request is turned into the flag the probe reads, and the loop ends
  // once the worker has finished.
  while (!done) {
    if (stopRequest.Requested()) stop = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  worker.join();

  std::string report;
  int status = kExitOk;
  switch (result.verdict) {
    case Verdict::kForeignJournal:
      // A foreign journal refuses with status 3, and without --json its text goes to stderr.
      report = FormatText(ProbeForeignJournalText(), journalPath) + "\n";
      status = kExitRefused;
      break;
    case Verdict::kStopped:
      report = std::string(ProbeStoppedText()) + "\n";
      status = kExitStopped;
      break;
    case Verdict::kUnfinished:
    case Verdict::kKilled:
      // Unfinished and killed runs report the failed step, the errno text, and the journal and
      // device paths, and exit 2.
      report = ProbeUnfinishedText(static_cast<int>(result.failedStep),
                                   std::strerror(static_cast<int>(result.failure.code)), journalPath, path) +
               "\n";
      status = kExitFailed;
      break;
    default:
      // An undo exits 0 here, whether or not something was restored.
      if (options.undo) {
        report = std::string(result.restoredEarlier ? ProbeRestoredEarlierText() : ProbeNothingToUndoText()) + "\n";
      } else {
        report = Report(result);
        // A finished probe exits 1 for a counterfeit verdict and 0 otherwise.
        status = IsCounterfeit(result.verdict) ? kExitDefective : kExitOk;
      }
  }
  if (options.json) {
    // With --json the report also goes to stderr, while stdout carries only the document, which
    // embeds the same report.
    WriteText(stderr, report);
    WriteText(stdout, Document(options, d, result, journalPath, report)
                              .dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) +
                          "\n");
  } else {
    WriteText(result.verdict == Verdict::kForeignJournal ? stderr : stdout, report);
  }
  return status;
}

}  // namespace zandrel::cli
