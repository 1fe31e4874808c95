#include "engine/test_job.h"

#include "texts/texts.h"

namespace zandrel {

CTestJob::CTestJob(Platform& platform)
    : m_platform(platform), m_files(platform), m_buffer(AllocatePages(UNIT_BYTES)) {}

CTestJob::~CTestJob() = default;

TargetFacts CTestJob::QueryTargetFacts() {
  TargetFacts facts;
  facts.volumeId = m_files.VolumeId();
  facts.freeMB = GetFreeMB();
  return facts;
}

void CTestJob::PrepareRun(const RunParameters& parameters, const TargetFacts& seen,
                          std::shared_ptr<RunHold> hold) {
  m_parameters = parameters;
  m_runHold = std::move(hold);
  SetTestAmount(parameters.amountMB);
  m_errorText.reset();
  m_errorDetail.reset();
  m_board.Reset();
  m_withoutDirectIo = false;
  m_cacheNotRuledOut = false;
  m_remounted = false;
  m_freshMount = false;
  m_writeCacheNotRuledOut = false;
  m_freeSpaceUnknown = false;

  // Read again here, the identity would be that of whatever the path leads
  // to now; the worker checks the folder it opened against this one.
  m_runVolumeId = seen.volumeId;
  m_freeMBAtStart = seen.freeMB;
  OpenTargetFolder();

  m_useAllSpace = parameters.amountMB == 0;
  if (m_useAllSpace) {
    // An unknown free space must never become an amount: the run refuses
    // to start instead (RefuseEmptyRun).
    m_freeSpaceUnknown = seen.freeMB == MBYTES_UNKNOWN;
    SetTestAmount(m_freeSpaceUnknown ? 0 : seen.freeMB);
  }

  const uint64_t amount = RequestedMB();
  m_board.SetTotalMB((m_parameters.write && m_parameters.verify) ? 2 * amount : amount);
}

void CTestJob::CloseTargetFolder() {
  m_files.CloseFolder();
  if (m_runHold) m_runHold->Release();
  m_runHold.reset();
}

void CTestJob::SetTestAmount(uint64_t amountMB) {
  const uint64_t capacityMB = GetCapacityMB();
  std::optional<std::string> notice;
  if (capacityMB != MBYTES_UNKNOWN && capacityMB != amountMB) {
    notice = FormatText(LangText(MessageId::kOnlyPartTested), amountMB, capacityMB);
  }
  m_board.SetAmount(amountMB, std::move(notice));
}

}  // namespace zandrel
