/*
 * Builds a TargetStatus from a fresh look at the job's target folder, and supplies the status
 * texts: each comes from LangText, and those that carry a number or names are filled in by
 * FormatText. QueryTargetStatus checks in a fixed order (a chosen folder, a usable folder, a known
 * free space, a hold by another run, then the test-file set), and the first check that settles the
 * outcome returns. UnreadableTargetStatus is the shared result for an unusable folder, and the
 * start checks reuse several of these texts for their refusals.
 */
#include "run/target_status.h"

#include <algorithm>

#include "engine/canary.h"
#include "engine/text_format.h"
#include "platform/folder_access.h"
#include "texts/texts.h"

namespace zandrel {

const char* NoneChosenText() { return LangText(MessageId::kNoneChosen); }

const char* PlainFreeSpaceCaption() {
  return LangText(MessageId::kPlainFreeSpaceCaption);
}

std::string FreeSpaceCaption(uint64_t freeMB) {
  return FormatText(LangText(MessageId::kFreeSpaceCaption), freeMB);
}

const char* AccessErrorText() { return LangText(MessageId::kAccessError); }

const char* NoTestDataText() {
  return LangText(MessageId::kNoTestData);
}

std::string TestDataPresentText(uint64_t testDataMB) {
  return FormatText(
      LangText(MessageId::kTestDataPresent),
      testDataMB);
}

const char* DeleteFilesText() {
  return LangText(MessageId::kDeleteFiles);
}

const char* HeldByAnotherRunText() {
  return LangText(MessageId::kHeldByAnotherRun);
}

const char* NotWritableText() { return LangText(MessageId::kNotWritable); }
const char* FolderBusyStatusText() { return LangText(MessageId::kFolderBusyStatus); }

std::string LeftoverCanaryText(const std::vector<std::string>& names) {
  std::string list;
  // There is no separator before the first name, so {"a", "b"} gives "a, b"; QueryTargetStatus
  // calls this only with at least one name.
  for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
  return FormatText(LangText(MessageId::kLeftoverCanary), list);
}

TargetStatus UnreadableTargetStatus() {
  TargetStatus status;
  status.outcome = TargetOutcome::kUnreadable;
  status.freeSpaceCaption = PlainFreeSpaceCaption();
  status.statusLine = AccessErrorText();
  return status;
}

TargetStatus QueryTargetStatus(CTestJob& job) {
  TargetStatus status;
  // Nothing is queried, so the caption and status line stay empty and freeMB stays MBYTES_UNKNOWN.
  if (!job.TargetDir()) {
    status.outcome = TargetOutcome::kNoTarget;
    return status;
  }
  // This is checked before the folder is taken into scope, so a missing folder or a plain file
  // ends here with the access-error line.
  if (!IsUsableFolder(job.platform(), *job.TargetDir(), false)) return UnreadableTargetStatus();
  TargetFolderScope folder(job);
  status.freeMB = job.GetFreeMB();
  // An unknown free space also counts as unreadable; the fresh status drops the value, and the
  // caption is the plain one.
  if (status.freeMB == MBYTES_UNKNOWN) return UnreadableTargetStatus();
  status.freeSpaceCaption = FreeSpaceCaption(status.freeMB);
  // A running test's files are neither opened nor counted: opening one
  // locks it, which would make the test fail on it, and its canary is no
  // leftover.
  if (Folder* opened = job.OpenedTargetFolder(); opened != nullptr && opened->HeldForRun()) {
    // The free-space caption is kept, while testDataMB stays 0 and no leftovers are listed, since
    // nothing in the folder is read.
    status.outcome = TargetOutcome::kHeldByAnotherRun;
    status.statusLine = FolderBusyStatusText();
    return status;
  }
  status.testDataMB = job.GetTestDataMB();
  if (Folder* opened = job.OpenedTargetFolder()) {
    status.leftovers = Canary::Leftovers(*opened);
    std::sort(status.leftovers.begin(), status.leftovers.end());
    if (!status.leftovers.empty()) status.leftoverLine = LeftoverCanaryText(status.leftovers);
  }
  // Checked before the counts, so a held set never reaches the delete-files branch below.
  if (job.TestFileHeld()) {
    // Another run holds the file it works on; its set looks incomplete or
    // damaged from here, but deleting it would destroy that test.
    status.outcome = TargetOutcome::kHeldByAnotherRun;
    status.statusLine = HeldByAnotherRunText();
  } else if (status.testDataMB == 0 && !job.TestFilesExist()) {
    // Said now, not after the capacity warning when the first file fails.
    Folder* opened = job.OpenedTargetFolder();
    // Without an opened folder, writable is false, and the outcome is kNotWritable.
    const bool writable = opened != nullptr && opened->MayUse(true);
    status.outcome = writable ? TargetOutcome::kNoTestData : TargetOutcome::kNotWritable;
    status.statusLine = writable ? NoTestDataText() : NotWritableText();
  } else if (status.testDataMB == 0 || status.testDataMB == MBYTES_BADFILES) {
    status.outcome = TargetOutcome::kDeleteFiles;
    status.statusLine = DeleteFilesText();
  } else {
    status.outcome = TargetOutcome::kTestDataPresent;
    status.statusLine = TestDataPresentText(status.testDataMB);
  }
  return status;
}

}  // namespace zandrel
