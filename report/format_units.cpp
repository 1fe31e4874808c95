#include <algorithm>

#include "engine/text_format.h"
#include "report/report.h"
#include "texts/texts.h"

namespace zandrel {

std::string FormatDuration(uint64_t seconds) {
  if (seconds < 60) return FormatText("%llu s", seconds);
  if (seconds < 3600) return FormatText("%llu:%02llu min", seconds / 60, seconds % 60);
  return FormatText("%llu:%02llu:%02llu h", seconds / 3600, seconds % 3600 / 60, seconds % 60);
}

std::string FormatSize(uint64_t bytes) {
  // v keeps the fraction of the unit in its lowest 10 bits.
  char unit = 'T';
  uint64_t v = bytes >> 30;
  if (bytes < (uint64_t{1} << 20)) {
    unit = 'K';
    v = bytes;
  } else if (bytes < (uint64_t{1} << 30)) {
    unit = 'M';
    v = bytes >> 10;
  } else if (bytes < (uint64_t{1} << 40)) {
    unit = 'G';
    v = bytes >> 20;
  }
  const uint64_t whole = v >> 10;
  const uint64_t fraction = v & 0x3FF;
  if (fraction == 0) return FormatText("%llu %cByte", whole, unit);
  // Tenths, truncated: a nonzero fraction below a tenth still shows ",0".
  const uint64_t tenths = (fraction * 10) >> 10;
  return FormatText(LangText(MessageId::kSizeFormat), whole, tenths, unit);
}

std::string FormatRate(uint64_t mbytes, uint64_t start, uint64_t end, uint64_t frequency) {
  double rate = 0.0;  // KByte/s
  if (start != end) {
    rate = static_cast<double>(mbytes) / static_cast<double>(end - start) *
           static_cast<double>(frequency) * 1024.0;
  }
  const char* unit = "KByte/s";
  if (rate >= 1000.0) {
    rate *= 1.0 / 1024.0;
    unit = "MByte/s";
    if (rate >= 1000.0) {
      rate *= 1.0 / 1024.0;
      unit = "GByte/s";
    }
  }
  // The places are chosen before rounding, so 99.97 shows as "100,0".
  std::string text;
  if (rate >= 100.0) {
    text = FormatText("%.0f %s", rate, unit);
  } else if (rate >= 10.0) {
    text = FormatText("%.1f %s", rate, unit);
  } else {
    text = FormatText("%.2f %s", rate, unit);
  }
  // German writes a decimal comma; the second language and English a point.
  if (LanguageOf(g_language) == Language::kGerman) std::replace(text.begin(), text.end(), '.', ',');
  return text;
}

}  // namespace zandrel
