#include "engine/test_job.h"

namespace zandrel {

CTestJob::CTestJob(Platform& platform)
    : m_buffer(AllocatePages(UNIT_BYTES)), m_platform(platform) {}

CTestJob::~CTestJob() = default;

void CTestJob::SetTargetDir(const char* dir) {
  m_folder.reset();
  m_targetDir.reset();
  if (dir) m_targetDir = std::string(dir);
}

void CTestJob::SetErrorText(const std::string& text) {
  m_errorText.reset();
  m_errorText = text;
}

void CTestJob::SetNoticeText(const std::string& text) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_noticeText.reset();
  m_noticeText = text;
}

TargetFacts CTestJob::QueryTargetFacts() {
  TargetFacts facts;
  uint64_t id = 0;
  SystemError err;
  std::unique_ptr<Folder> ownFolder;
  Folder* folder = UseFolder(&ownFolder, &err);
  if (folder != nullptr && folder->VolumeId(&id, &err)) facts.volumeId = id;
  facts.freeMB = GetFreeMB();
  return facts;
}

void CTestJob::PrepareRun(const TargetFacts& seen) {
  m_errorText.reset();
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_progress.m_abort = false;
    m_progress.m_errorFound = false;
    m_progress.m_verifyRunning = false;
    m_progress.m_writeRunning = false;
    m_progress.m_writeStarted = false;
    m_progress.m_verifyStarted = false;
    m_progress.m_verifiedMB = 0;
    m_progress.m_writtenMB = 0;
    m_progress.m_earlyWarning = EarlyWarning();
    m_progress.m_earlySampleTicks = 0;
    m_speed.Clear();
    m_progress.m_verifyPass = 0;
  }
  m_withoutDirectIo = false;
  m_cacheNotRuledOut = false;
  m_freeSpaceUnknown = false;

  // Read again here, the identity would be that of whatever the path leads
  // to now; the worker checks the folder it opened against this one.
  m_runVolumeId = seen.volumeId;
  OpenTargetFolder();

  if (RequestedMB() != 0) {
    m_useAllSpace = false;
  } else {
    m_useAllSpace = true;
    // An unknown free space must never become an amount: the run refuses
    // to start instead (RefuseEmptyRun).
    m_freeSpaceUnknown = seen.freeMB == MBYTES_UNKNOWN;
    SetTestAmount(m_freeSpaceUnknown ? 0 : seen.freeMB);
  }

  const uint64_t amount = RequestedMB();
  std::lock_guard<std::mutex> lock(m_lock);
  m_progress.m_totalMB = (m_write && m_verify) ? 2 * amount : amount;
}

bool CTestJob::OpenTargetFolder() {
  m_folder.reset();
  if (!m_targetDir) return false;
  SystemError err;
  m_folder = m_platform.OpenFolder(*m_targetDir, &err);
  return m_folder != nullptr;
}

void CTestJob::CloseTargetFolder() { m_folder.reset(); }

Folder* CTestJob::UseFolder(std::unique_ptr<Folder>* ownFolder, SystemError* err) {
  if (m_folder) return m_folder.get();
  if (!m_targetDir) {
    *err = SystemError{ErrorCondition::kFileNotFound, 0};
    return nullptr;
  }
  *ownFolder = m_platform.OpenFolder(*m_targetDir, err);
  return ownFolder->get();
}

TestProgress CTestJob::Snapshot() const {
  TestProgress copy;
  std::lock_guard<std::mutex> lock(m_lock);
  copy = m_progress;
  return copy;
}

uint64_t CTestJob::RequestedMB() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_requestedMB;
}

SpeedSeries CTestJob::SpeedSnapshot() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_speed;
}

std::optional<std::string> CTestJob::NoticeText() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_noticeText;
}

void CTestJob::SetProgressTotalMB(uint64_t totalMB) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_progress.m_totalMB = totalMB;
}

void CTestJob::RecordEarlySamples(uint64_t ticks, const EarlyWarning& sign) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_progress.m_earlySampleTicks += ticks;
  if (sign.raised) m_progress.m_earlyWarning = sign;
}

}  // namespace zandrel
