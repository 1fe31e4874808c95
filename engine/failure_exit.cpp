#include "engine/job_failure.h"
#include "engine/test_job.h"

namespace zandrel {

void CTestJob::FailWithText(const std::string& message) {
  SetErrorText(message);
  throw JobFailure{};
}

void CTestJob::FailWithSystemText(const SystemError& error, const std::string& message) {
  std::string systemText = m_platform.ErrorText(error);
  if (systemText.size() >= 2 && systemText.compare(systemText.size() - 2, 2, "\r\n") == 0) {
    systemText.resize(systemText.size() - 2);
  }
  FailWithText(FormatText("%s\r\n(%s Code %u)\r\n", message, systemText, error.code));
}

}  // namespace zandrel
