#include "run/start_checks.h"

#include "engine/text_format.h"
#include "platform/folder_access.h"
#include "run/target_status.h"
#include "texts/texts.h"

namespace zandrel {

const char* ExistingFilesRefusal() {
  return LangText(MessageId::kExistingFiles);
}

const char* WrongLengthsRefusal() {
  return LangText(MessageId::kWrongLengths);
}

const char* AmountZeroRefusal() {
  return LangText(MessageId::kAmountZero);
}

const char* NotEnoughSpaceRefusal() { return LangText(MessageId::kNotEnoughSpace); }

const char* FolderBusyRefusal() { return LangText(MessageId::kFolderBusy); }

std::string CapacityWarningText(uint64_t amountMB, uint64_t capacityMB) {
  return FormatText(
      LangText(MessageId::kCapacityWarning),
      amountMB, capacityMB);
}

const char* SystemVolumeQuestion() { return LangText(MessageId::kSystemVolumeQuestion); }

const char* SystemVolumeRefusal() { return LangText(MessageId::kSystemVolumeRefusal); }

namespace {

StartDecision Refuse(const std::string& text, bool refreshStatus) {
  StartDecision decision;
  decision.refusal = text;
  decision.refreshStatus = refreshStatus;
  return decision;
}

}  // namespace

StartDecision CheckStart(CTestJob& job, const StartRequest& request) {
  if (!job.TargetDir() || !IsUsableFolder(job.platform(), *job.TargetDir(), false)) {
    return Refuse(AccessErrorText(), true);
  }
  // Before anything is written, not when the first file fails; the second
  // line says why.
  if (request.write && !IsUsableFolder(job.platform(), *job.TargetDir(), true)) {
    return Refuse(std::string(AccessErrorText()) + "\n" + NotWritableText(), true);
  }
  // A volume that cannot be queried would pass every amount check below as
  // the largest number; refuse it plainly instead.
  TargetFolderScope folder(job);
  // Taken before any test file is opened: opening one locks it, which would
  // make a running test fail on it.
  std::shared_ptr<RunHold> hold;
  if (Folder* opened = job.OpenedTargetFolder()) {
    std::unique_ptr<FolderHold> folderHold;
    SystemError err;
    if (!opened->HoldForRun(&folderHold, &err)) {
      return Refuse(err.condition == ErrorCondition::kSharingViolation ? FolderBusyRefusal()
                                                                         : AccessErrorText(),
                    true);
    }
    hold = std::make_shared<RunHold>(std::move(folderHold));
  }
  const TargetFacts seen = job.QueryTargetFacts();
  const uint64_t freeMB = seen.freeMB;
  if (freeMB == MBYTES_UNKNOWN || !seen.volumeId) return Refuse(AccessErrorText(), true);

  const uint64_t testDataMB = job.GetTestDataMB();
  if (job.TestFileHeld()) return Refuse(HeldByAnotherRunText(), true);
  // A write would fail on the first name taken, so any *.zdl name refuses it,
  // also one beyond a gap in the numbering.
  if (request.write && (testDataMB != 0 || job.TestFilesExist())) {
    return Refuse(ExistingFilesRefusal(), true);
  }
  if (testDataMB == MBYTES_BADFILES) return Refuse(WrongLengthsRefusal(), true);

  StartDecision decision;
  decision.seen = seen;
  decision.folderHold = std::move(hold);
  decision.run.write = request.write;
  decision.run.verify = true;
  decision.run.endless = request.endless;
  decision.run.stopAtFirstSign = request.stopAtFirstSign;
  if (!request.write) {
    // Amount 0 would make the run measure and "verify" all free space.
    // Refuse with what the status says of the folder instead.
    if (testDataMB == 0) {
      return Refuse(job.TestFilesExist() ? DeleteFilesText() : NoTestDataText(), true);
    }
    decision.run.amountMB = testDataMB;
    return decision;
  }

  uint64_t amountMB = freeMB;
  if (request.allFreeSpace) {
    // Less than 1 MByte free: a run would test nothing and pass.
    if (freeMB == 0) {
      decision = Refuse(NotEnoughSpaceRefusal(), false);
      decision.freeMB = freeMB;
      return decision;
    }
    decision.run.amountMB = 0;
  } else {
    amountMB = request.typedMB;
    if (amountMB == 0) return Refuse(AmountZeroRefusal(), false);
    if (amountMB > freeMB) {
      decision = Refuse(NotEnoughSpaceRefusal(), false);
      decision.seen = seen;
      decision.freeMB = job.GetFreeMB();
      return decision;
    }
    decision.run.amountMB = amountMB;
  }

  const uint64_t capacityMB = job.GetCapacityMB();
  if (capacityMB != MBYTES_UNKNOWN && capacityMB != amountMB) {
    decision.capacityWarning = CapacityWarningText(amountMB, capacityMB);
  }
  Folder* opened = job.OpenedTargetFolder();
  decision.systemVolume = opened != nullptr && opened->OnSystemVolume();
  return decision;
}

}  // namespace zandrel
