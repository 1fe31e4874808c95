/*
 * Builds the defect report text from a progress snapshot. Six sector counts are each shown as a
 * size, the count and a plural suffix, followed by the offset and the expected and found values of
 * the first error. Everything goes into the current language's kDefectReport format in a single
 * FormatText call.
 */
#include <limits>

#include "engine/sector_rules.h"
#include "engine/text_format.h"
#include "engine/units.h"
#include "report/report.h"
#include "texts/texts.h"

namespace zandrel {

namespace {

constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();

// Sizes of absurd counts saturate at 2^64 - 1 bytes instead of wrapping to
// a small, plausible-looking size.
std::string SectorsSize(uint64_t count) {
  // The division test catches the overflow before the multiplication can happen.
  return FormatSize(count > kMax / SECTOR_BYTES ? kMax : count * SECTOR_BYTES);
}

// One sector gets no suffix; zero and every other count get the language's plural suffix.
const char* PluralSuffix(uint64_t count) { return count == 1 ? "" : LangText(MessageId::kSectorPluralSuffix); }

}  // namespace

std::string BuildDefectReport(const TestProgress& snapshot, const std::optional<std::string>& failureText,
                              const std::optional<std::string>& notice) {
  const TestProgress& s = snapshot;
  const uint64_t lost = LostSectors(s);
  // This order must match the format's placeholders: ok, lost, overwritten, slightly changed,
  // corrupted, aliased.
  const uint64_t counts[6] = {s.m_sectorsOk,           lost,
                              s.m_sectorsOverwritten,  s.m_sectorsSlightlyChanged,
                              s.m_sectorsCorrupted,    s.m_sectorsAliased};
  std::string sizes[6];
  for (int i = 0; i < 6; ++i) sizes[i] = SectorsSize(counts[i]);

  // The second language's "Details:" runs on into the next line's text.
  const char* format = LangText(MessageId::kDefectReport);
  // A missing failure text or notice takes its place as an empty string.
  return FormatText(format, failureText.value_or(std::string()), notice.value_or(std::string()),
                    sizes[0], counts[0], PluralSuffix(counts[0]), sizes[1], counts[1], PluralSuffix(counts[1]),
                    sizes[2], counts[2], PluralSuffix(counts[2]), sizes[3], counts[3], PluralSuffix(counts[3]),
                    sizes[4], counts[4], PluralSuffix(counts[4]), sizes[5], counts[5], PluralSuffix(counts[5]),
                    s.m_firstErrorOffset, s.m_firstErrorExpected, s.m_firstErrorFound);
}

}  // namespace zandrel
