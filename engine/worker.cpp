#include <exception>
#include <optional>
#include <thread>

#include "engine/canary_step.h"
#include "engine/job_failure.h"
#include "engine/test_job.h"
#include "engine/text_format.h"
#include "texts/texts.h"

namespace zandrel {

void CTestJob::CheckTargetVolume() {
  const std::string dir = m_targetDir.value_or(std::string());
  uint64_t id = 0;
  SystemError err;
  // A folder that could not be opened at the start is gone as well.
  if (!m_runVolumeId || !m_folder || !m_folder->VolumeId(&id, &err) || id != *m_runVolumeId) {
    FailJob(LangText(MessageId::kTargetVolumeGone), dir);
  }
}

Folder& CTestJob::TargetFolder() {
  if (!m_folder) CheckTargetVolume();
  return *m_folder;
}

void CTestJob::RefuseEmptyRun() {
  if (m_freeSpaceUnknown) FailWithText(LangText(MessageId::kAccessError));
  uint64_t freeBytes = 0;
  SystemError err;
  std::unique_ptr<Folder> ownFolder;
  Folder* folder = UseFolder(&ownFolder, &err);
  if (folder == nullptr || !folder->VolumeSpace(&freeBytes, nullptr, &err)) {
    FailWithText(LangText(MessageId::kAccessError));
  }
  FailWithText(FormatText("%s\r\n%s\r\n", LangText(MessageId::kNotEnoughSpace),
                          FormatText(LangText(MessageId::kFreeSpaceCaption), freeBytes >> 20)));
}

void CTestJob::RunJob(JobDoneTarget* window) {
  m_hProgressWnd = window;
  if (m_write && RequestedMB() == 0) RefuseEmptyRun();
  bool canaryKept = true;
  {
    // Deleted on every way out of this block, the failure exit included.
    std::optional<Canary> canary;
    if (m_write) {
      // The canary goes where the test files go: not onto whatever the
      // path leads to after the medium went away.
      CheckTargetVolume();
      canary.emplace(*m_folder, FolderPrefix());
      if (!WriteRunCanary(*this, *canary) || !RoomLeftBesideCanary(*this)) canary.reset();
      WriteTestFiles();
      if (canary && !m_progress.m_abort) canaryKept = RunCanaryKept(*this, *canary);
    }
    if (m_verify && !m_progress.m_abort) {
      // Endless passes over data that the medium may not hold prove nothing.
      do {
        {
          std::lock_guard<std::mutex> lock(m_lock);
          ++m_progress.m_verifyPass;
        }
        VerifyPass();
        window->PostPassDone(Snapshot());
      } while (!m_progress.m_abort && !Snapshot().m_errorFound && m_endless && canaryKept);
    }
  }
  if (!canaryKept && !m_progress.m_abort) FailWithText(CanaryLostText());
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
