#include "engine/test_job.h"

namespace zandrel {

CTestJob::CTestJob(Platform& platform)
    : m_buffer(AllocatePages(UNIT_BYTES)), m_platform(platform) {}

CTestJob::~CTestJob() = default;

void CTestJob::SetTargetDir(const char* dir) {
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

void CTestJob::PrepareRun() {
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
  }
  m_withoutDirectIo = false;
  m_cacheNotRuledOut = false;
  m_freeSpaceUnknown = false;

  const std::string dir = m_targetDir.value_or(std::string());
  uint64_t volumeId = 0;
  SystemError err;
  if (m_platform.VolumeId(dir, &volumeId, &err)) {
    m_runVolumeId = volumeId;
  } else {
    m_runVolumeId.reset();
  }

  if (RequestedMB() != 0) {
    m_useAllSpace = false;
  } else {
    m_useAllSpace = true;
    uint64_t freeBytes = 0;
    // An unknown free space must never become an amount: the run refuses
    // to start instead (RefuseEmptyRun).
    m_freeSpaceUnknown = !m_platform.VolumeSpace(dir, &freeBytes, nullptr, &err);
    SetTestAmount(m_freeSpaceUnknown ? 0 : freeBytes >> 20);
  }

  const uint64_t amount = RequestedMB();
  std::lock_guard<std::mutex> lock(m_lock);
  m_progress.m_totalMB = (m_write && m_verify) ? 2 * amount : amount;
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

}  // namespace zandrel
