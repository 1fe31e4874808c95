#include <exception>
#include <optional>
#include <thread>

#include "engine/canary.h"
#include "engine/canary_step.h"
#include "engine/job_failure.h"
#include "engine/test_job.h"
#include "engine/text_format.h"
#include "texts/texts.h"

namespace zandrel {

void CTestJob::CheckTargetVolume() {
  const std::string dir = TargetDir().value_or(std::string());
  Folder* folder = m_files.OpenedFolder();
  if (folder == nullptr) {
    const SystemError& openError = m_files.OpenError();
    if (openError.condition == ErrorCondition::kNone) FailJob(LangText(MessageId::kTargetVolumeGone), dir);
    // Only a folder that no longer exists says the medium went away; one
    // that is there but refused (permissions) says so.
    const MessageId text = openError.condition == ErrorCondition::kFileNotFound
                               ? MessageId::kTargetVolumeGone
                               : MessageId::kTargetFolderOpenFailed;
    FailJobWithSystemError(openError, dir, LangText(text), dir);
  }
  uint64_t id = 0;
  SystemError err;
  if (!m_runVolumeId || !folder->VolumeId(&id, &err) || id != *m_runVolumeId) {
    // The text stays the moved-volume one; a failed query's cause still
    // goes to the detail.
    if (err.condition != ErrorCondition::kNone) m_errorDetail = DetailOf(err, dir);
    FailJob(LangText(MessageId::kTargetVolumeGone), dir);
  }
}

Folder& CTestJob::TargetFolder() {
  if (m_files.OpenedFolder() == nullptr) CheckTargetVolume();
  return *m_files.OpenedFolder();
}

void CTestJob::HoldTargetFolder() {
  if (m_runHold) return;
  std::unique_ptr<FolderHold> hold;
  SystemError err;
  if (!TargetFolder().HoldForRun(&hold, &err)) {
    if (err.condition == ErrorCondition::kSharingViolation) FailWithText(LangText(MessageId::kFolderBusy));
    const std::string dir = TargetDir().value_or(std::string());
    FailJobWithSystemError(err, dir, LangText(MessageId::kTargetFolderOpenFailed), dir);
  }
  m_runHold = std::make_shared<RunHold>(std::move(hold));
}

void CTestJob::RefuseEmptyRun() {
  if (m_freeSpaceUnknown) FailWithText(LangText(MessageId::kAccessError));
  uint64_t freeBytes = 0;
  SystemError err;
  std::unique_ptr<Folder> ownFolder;
  Folder* folder = m_files.UseFolder(&ownFolder, &err);
  if (folder == nullptr || !folder->VolumeSpace(&freeBytes, nullptr, &err)) {
    FailWithSystemText(err, TargetDir().value_or(std::string()), LangText(MessageId::kAccessError));
  }
  FailWithText(FormatText("%s\r\n%s\r\n", LangText(MessageId::kNotEnoughSpace),
                          FormatText(LangText(MessageId::kFreeSpaceCaption), freeBytes >> 20)));
}

void CTestJob::MountAnewWhereCached(Canary* canary) {
  m_freshMount = false;
  if (StopRequested() || TargetFolder().DropCachedData(TestFileSet::FileLeaf(1))) return;
  const std::string dir = TargetDir().value_or(std::string());
  // Anything of the volume held open keeps it mounted.
  CloseTargetFolder();
  std::string movedTo;
  const bool remounted = m_platform.RemountVolume(dir, &movedTo);
  if (remounted && movedTo != dir) m_files.MoveTarget(movedTo);
  OpenTargetFolder();
  if (canary) canary->MoveTo(m_files.OpenedFolder(), m_files.FolderPrefix());
  if (remounted) {
    // The same medium, mounted anew: its identity may come back changed.
    m_runVolumeId = m_files.VolumeId();
    m_freshMount = true;
    m_remounted = true;
  }
  CheckTargetVolume();
}

void CTestJob::RunJob(JobDoneTarget* window) {
  m_hProgressWnd = window;
  // Before any file is created or opened.
  HoldTargetFolder();
  if (m_parameters.write && RequestedMB() == 0) RefuseEmptyRun();
  bool canaryKept = true;
  {
    // Deleted on every way out of this block, the failure exit included.
    std::optional<Canary> canary;
    if (m_parameters.write) {
      // The canary goes where the test files go: not onto whatever the
      // path leads to after the medium went away.
      CheckTargetVolume();
      // A killed run's canary is of no use to anyone; what fails to go
      // stays for the next run.
      for (const std::string& leftover : Canary::Leftovers(TargetFolder())) {
        SystemError err;
        TargetFolder().RemoveFile(leftover, &err);
      }
      canary.emplace(TargetFolder(), m_files.FolderPrefix());
      if (!WriteRunCanary(*this, *canary) || !KeepRoomForCanary(*this)) canary.reset();
      // Written anew after every test file: a medium that stops keeping
      // writes halfway still reads back an earlier run's identical files.
      auto renew = [&] {
        if (!canary || !canaryKept || StopRequested()) return;
        // As before every test file: a medium that went away says so, not
        // that its canary could not be read.
        CheckTargetVolume();
        canaryKept = RenewRunCanary(*this, *canary);
      };
      WriteTestFiles(renew);
      renew();
      if (!StopRequested()) MountAnewWhereCached(canary ? &*canary : nullptr);
      if (m_writeCacheNotRuledOut) NoteCacheNotRuledOut();
      m_writeCacheNotRuledOut = false;
      if (canary && canaryKept && !StopRequested()) canaryKept = RunCanaryKept(*this, *canary);
    }
    if (m_parameters.verify && !StopRequested()) {
      // Endless passes over data that the medium may not hold prove nothing.
      bool firstPass = true;
      do {
        // A write run's first pass follows the mount made for the canary.
        if (!(firstPass && m_parameters.write)) MountAnewWhereCached(canary ? &*canary : nullptr);
        firstPass = false;
        m_board.NextVerifyPass();
        VerifyPass();
        EndFreshMount();
        window->PostPassDone(Snapshot());
      } while (!StopRequested() && !Snapshot().m_errorFound && m_parameters.endless && canaryKept);
    }
  }
  if (!canaryKept && !StopRequested()) FailWithText(CanaryLostText());
  CloseTargetFolder();
  // The last touch of the job: the front end may reuse it from here on.
  window->PostJobDone();
}

int WorkerThreadProc(CTestJob* job, JobDoneTarget* window) {
  RaiseThreadPriority();
  try {
    job->RunJob(window);
    return 0;
  } catch (const JobFailure&) {
    // m_errorText holds the message; unwinding closed the files.
  } catch (const std::exception& e) {
    job->SetErrorText(FormatText(LangText(MessageId::kUnexpectedError), e.what()));
  } catch (...) {
    job->SetErrorText(FormatText(LangText(MessageId::kUnexpectedError), "?"));
  }
  job->CloseTargetFolder();
  window->PostJobDone();
  return 1;
}

}  // namespace zandrel
