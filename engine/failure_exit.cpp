#include <utility>

#include "engine/job_failure.h"
#include "engine/test_job.h"

namespace zandrel {

void CTestJob::FailWithText(const std::string& message) {
  SetErrorText(message);
  // No read back from a fresh mount will cover those checks now.
  if (m_writeCacheNotRuledOut) NoteCacheNotRuledOut();
  throw JobFailure{};
}

FailureDetail CTestJob::DetailOf(const SystemError& error, const std::string& path) {
  std::string systemText = m_platform.ErrorText(error);
  if (systemText.size() >= 2 && systemText.compare(systemText.size() - 2, 2, "\r\n") == 0) {
    systemText.resize(systemText.size() - 2);
  }
  return FailureDetail{path, error, std::move(systemText)};
}

void CTestJob::FailWithSystemText(const SystemError& error, const std::string& path,
                                  const std::string& message) {
  m_errorDetail = DetailOf(error, path);
  // Texts that end in a line break of their own get no empty line before it.
  const bool ownBreak = message.size() >= 2 && message.compare(message.size() - 2, 2, "\r\n") == 0;
  FailWithText(FormatText(ownBreak ? "%s(%s Code %u)\r\n" : "%s\r\n(%s Code %u)\r\n", message,
                          m_errorDetail->systemText, error.code));
}

}  // namespace zandrel
