#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "cli/console.h"
#include "cli/exit_status.h"
#include "cli/json_result.h"
#include "cli/probe_command.h"
#include "cli/probe_texts.h"
#include "cli/stop_request.h"
#include "engine/text_format.h"
#include "probe/fix_plan.h"
#include "probe/linux_block_device.h"
#include "probe/probe.h"
#include "texts/version.h"

namespace zandrel::cli {
namespace {

using namespace zandrel::probe;
// The probe's verdict, not the run's (run/run_notes.h).
using zandrel::probe::Verdict;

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
  if (const char* env = std::getenv("ZANDREL_PROBE_JOURNAL_DIR"); env && *env) return env;
  return "/var/lib/zandrel";
}

// The result in words, the lines of the text report.
std::string Report(const ProbeResult& r, const std::string& path) {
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
      add(ProbeReadErrorsText(claimed, real, r.firstBadByte, std::strerror(static_cast<int>(r.failure.code))));
      break;
    default: break;
  }
  add(ProbeFiguresText(r.blocksWritten, r.blocksRead, r.seconds));
  if (r.restored) add(ProbeRestoredText());
  if (r.verdict == Verdict::kGenuine) add(ProbeGenuineAdvice());
  if (IsCounterfeit(r.verdict)) add(ProbeCounterfeitAdvice(real, path));
  return text;
}

// Runs a system tool with `input` on its standard input; its standard
// output is returned (and kept off ours, which may carry the JSON), its
// errors go to ours. False, with what went wrong in *error, when it could
// not run or did not exit 0.
bool RunTool(const std::vector<std::string>& argv, const std::string& input, std::string* output,
             std::string* error) {
  int in[2], out[2];
  if (pipe(in) != 0) return *error = argv[0] + ": " + std::strerror(errno), false;
  if (pipe(out) != 0) {
    close(in[0]);
    close(in[1]);
    return *error = argv[0] + ": " + std::strerror(errno), false;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[0]);
    close(in[1]);
    close(out[0]);
    close(out[1]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    std::fprintf(stderr, "%s: %s\n", args[0], std::strerror(errno));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  if (pid > 0 && !input.empty()) (void)!write(in[1], input.data(), input.size());
  close(in[1]);
  char buf[4096];
  ssize_t n;
  while ((n = read(out[0], buf, sizeof buf)) > 0) output->append(buf, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return *error = argv[0] + ": " + std::strerror(errno), false;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  *error = argv[0] + (WIFEXITED(status) ? " exit " + std::to_string(WEXITSTATUS(status)) : " killed");
  return false;
}

bool IsBlockDevice(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISBLK(st.st_mode);
}

// Writes the partition table and formats the partition. The kernel shows
// the partition as DEVICE1 (DEVICEp1 after a digit); where it does not
// (a loop device without partition scanning), the partition is formatted
// through a loop device of its own at its offset.
bool ApplyFix(const std::string& path, uint32_t blockSize, const FixPlan& plan, std::string* error) {
  const uint64_t start = plan.startByte / blockSize, size = plan.bytes / blockSize;
  const std::string script = SfdiskScript(plan, blockSize);
  std::string out;
  if (!RunTool({"sfdisk", "--quiet", "--wipe", "always", "--wipe-partitions", "always", path}, script, &out, error)) {
    // sfdisk also fails when only telling the kernel failed (a loop device
    // without partition scanning); the table on the device decides.
    std::string dump, dumpError;
    if (!RunTool({"sfdisk", "--dump", path}, "", &dump, &dumpError)) return false;
    std::string squeezed;
    for (char c : dump)
      if (c != ' ') squeezed += c;
    if (squeezed.find("start=" + std::to_string(start) + ",size=" + std::to_string(size) + ",") == std::string::npos)
      return false;
    error->clear();
  }
  std::string node = path + (std::isdigit(static_cast<unsigned char>(path.back())) ? "p1" : "1");
  for (int i = 0; i < 30 && !IsBlockDevice(node); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::string loop;
  if (!IsBlockDevice(node)) {
    out.clear();
    if (!RunTool({"losetup", "--find", "--show", "--offset", std::to_string(plan.startByte), "--sizelimit",
                  std::to_string(plan.bytes), path},
                 "", &out, error))
      return false;
    loop = out.substr(0, out.find('\n'));
    node = loop;
  }
  out.clear();
  const bool formatted = plan.fileSystem == "FAT32" ? RunTool({"mkfs.vfat", "-F", "32", node}, "", &out, error)
                                                    : RunTool({"mkfs.exfat", node}, "", &out, error);
  if (!loop.empty()) {
    std::string ignored, detachError;
    RunTool({"losetup", "--detach", loop}, "", &ignored, &detachError);
  }
  return formatted;
}

nlohmann::ordered_json Document(const CliOptions& options, const DeviceDescription& d,
                                const ProbeResult& r, const std::string& journal,
                                const std::string& report, const std::optional<FixPlan>& fixed) {
  nlohmann::ordered_json doc;
  doc["version"] = ZANDREL_VERSION;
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
  doc["restored"] = r.restored || (options.undo && r.verdict == Verdict::kGenuine);
  doc["restored_earlier"] = r.restoredEarlier;
  doc["journal"] = r.verdict == Verdict::kUnfinished || r.verdict == Verdict::kKilled ? nlohmann::ordered_json(JsonText(journal)) : nullptr;
  if (fixed) {
    doc["fix"] = {{"partition_start_byte", fixed->startByte},
                  {"partition_bytes", fixed->bytes},
                  {"file_system", fixed->fileSystem}};
  } else {
    doc["fix"] = nullptr;
  }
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
  const unsigned long long sizeMB = device->BlockCount() * device->BlockSize() / kMB;
  std::string vendorModel = d.vendor;
  if (!d.identity.model.empty()) vendorModel += (vendorModel.empty() ? "" : " ") + d.identity.model;
  Line(stderr, ProbeDeviceText(path, vendorModel.empty() ? "?" : vendorModel,
                               d.identity.serial.empty() ? "?" : d.identity.serial, sizeMB,
                               d.bus.empty() ? "?" : d.bus));
  if (!options.yes) {
    WriteText(stderr, ProbeConfirmText(path, d.facts.name));
    std::string answer;
    if (!std::getline(std::cin, answer) || (answer != d.facts.name && answer != path)) {
      Line(stderr, ProbeNotConfirmedText());
      return kExitRefused;
    }
  }

  const std::string journalPath = JournalFolder(options) + "/" + JournalFileName(d.identity);
  std::unique_ptr<UndoJournal> journal = OpenFileJournal(journalPath);
  StopRequest stopRequest;
  std::atomic<bool> stop{false};
  ProbeOptions probeOptions;
  probeOptions.stop = &stop;
  // A fixed number of samples instead of the measured choice: tests that
  // stop the probe at a given byte, and comparisons.
  if (const char* samples = std::getenv("ZANDREL_PROBE_SAMPLES"); samples && *samples)
    probeOptions.samples = static_cast<uint32_t>(std::strtoul(samples, nullptr, 10));
  probeOptions.onPhase = [](int phase) { Line(stderr, ProbePhaseText(phase)); };
  // The probe runs on a thread of its own; this one turns a signal into the
  // stop request the probe polls.
  ProbeResult result;
  std::atomic<bool> done{false};
  std::thread worker;
  {
    StopRequest::BlockedInScope blocked;
    worker = std::thread([&] {
      result = options.undo ? UndoEarlierProbe(*device, *journal, d.identity)
                            : RunProbe(*device, *journal, d.identity, probeOptions);
      done = true;
    });
  }
  while (!done) {
    if (stopRequest.Requested()) stop = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  worker.join();
  device.reset();  // sfdisk and mkfs below need the device, and O_EXCL keeps them out

  std::string report;
  int status = kExitOk;
  switch (result.verdict) {
    case Verdict::kForeignJournal:
      report = FormatText(ProbeForeignJournalText(), journalPath) + "\n";
      status = kExitRefused;
      break;
    case Verdict::kStopped:
      report = std::string(ProbeStoppedText()) + "\n";
      status = kExitStopped;
      break;
    case Verdict::kUnfinished:
    case Verdict::kKilled:
      report = ProbeUnfinishedText(static_cast<int>(result.failedStep),
                                   std::strerror(static_cast<int>(result.failure.code)), journalPath, path) +
               "\n";
      status = kExitFailed;
      break;
    default:
      if (options.undo) {
        report = std::string(result.restoredEarlier ? ProbeRestoredEarlierText() : ProbeNothingToUndoText()) + "\n";
      } else {
        report = Report(result, path);
        status = IsCounterfeit(result.verdict) ? kExitDefective : kExitOk;
      }
  }

  std::optional<FixPlan> fixed;
  size_t printed = 0;  // of the report, already shown before a question
  if (options.fix && (status == kExitOk || status == kExitDefective)) {
    std::optional<FixPlan> plan = PlanFix(result.realBytes);
    const bool counterfeit = IsCounterfeit(result.verdict) && result.restored;
    std::string fixError;
    if (result.verdict == Verdict::kGenuine) {
      report += FormatText(ProbeFixGenuineText(), path) + "\n";
      status = kExitRefused;
    } else if (!counterfeit) {
      report += FormatText(ProbeFixNotProbedText(), path) + "\n";
      status = kExitRefused;
    } else if (!plan) {
      report += FormatText(ProbeFixTooSmallText(), path) + "\n";
      status = kExitRefused;
    } else {
      std::string answer;
      if (!options.yes) {
        // The verdict first, then the question.
        WriteText(options.json ? stderr : stdout, report);
        printed = report.size();
        WriteText(stderr, ProbeFixConfirmText(path, d.facts.name, plan->bytes / kMB, plan->fileSystem));
      }
      if (!options.yes && (!std::getline(std::cin, answer) || (answer != d.facts.name && answer != path))) {
        report += std::string(ProbeNotConfirmedText()) + "\n";
        status = kExitRefused;
      } else if (ApplyFix(path, d.identity.blockSize, *plan, &fixError)) {
        report += ProbeFixDoneText(path, plan->bytes / kMB, plan->fileSystem) + "\n";
        fixed = plan;
      } else {
        report += FormatText(ProbeFixFailedText(), fixError) + "\n";
        status = kExitFailed;
      }
    }
  }
  if (options.json) {
    WriteText(stderr, report.substr(printed));
    WriteText(stdout, Document(options, d, result, journalPath, report, fixed)
                              .dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) +
                          "\n");
  } else {
    WriteText(result.verdict == Verdict::kForeignJournal ? stderr : stdout, report.substr(printed));
  }
  return status;
}

}  // namespace zandrel::cli
