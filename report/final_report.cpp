/*
 * Assembles the final result text. The body is the text from detail::BuildResultText when it
 * yields one, else the success text. The rate lines and the version line always follow it.
 * BuildFinalText joins the two halves, while FinalTextOf in the run controller uses BuildFinalBody
 * and BuildFinalRates separately.
 */
#include "engine/text_format.h"
#include "report/report.h"
#include "report/result_text.h"
#include "texts/texts.h"
#include "texts/version.h"

namespace zandrel {

std::string BuildSuccessText(const TestProgress& snapshot, const std::optional<std::string>& notice) {
  const char* format =
      snapshot.m_writeStarted
          ? LangText(MessageId::kNoErrorFound)
          : LangText(MessageId::kNoErrorFoundShort);
  return FormatText(format, notice.value_or(std::string()));
}

std::string BuildFinalRates(const TestProgress& snapshot) {
  const TestProgress& s = snapshot;
  std::string lines;
  if (s.m_writeStarted) {
    lines += FormatText(LangText(MessageId::kWriteRate),
                        FormatRate(s.m_writtenMB, s.m_writeStartTicks, s.m_writeEndTicks, s.m_perfFrequency));
  }
  if (s.m_verifyStarted) {
    lines += FormatText(LangText(MessageId::kReadRate),
                        FormatRate(s.m_verifiedMB, s.m_verifyStartTicks, s.m_verifyEndTicks, s.m_perfFrequency));
  }
  // The version is joined by string-literal concatenation, so ZANDREL_VERSION must expand to a
  // string literal.
  lines += "Zandrel v" ZANDREL_VERSION "\r\n";
  return lines;
}

// value_or evaluates its argument first, so the success text is always built, even when the result
// text replaces it.
std::string BuildFinalBody(const TestProgress& snapshot, const std::optional<std::string>& errorText,
                           const std::optional<std::string>& notice) {
  // The success text stands unless the last update replaces it with the
  // defect report or the failure text.
  return detail::BuildResultText(snapshot, errorText, notice).value_or(BuildSuccessText(snapshot, notice));
}

std::string BuildFinalText(const TestProgress& snapshot, const std::optional<std::string>& errorText,
                           const std::optional<std::string>& notice) {
  return BuildFinalBody(snapshot, errorText, notice) + BuildFinalRates(snapshot);
}

}  // namespace zandrel
