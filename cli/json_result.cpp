/*
 * Builds the --json documents for write, verify and status runs from the run outcome or the target
 * status, using ordered_json so keys keep their insertion order. Header supplies the fields every
 * document starts with. Phase, speed, early-warning and failure parts are added as subobjects, and
 * an absent part is written as null rather than left out. Texts that may hold bytes from the file
 * system pass through JsonText, which checks UTF-8 with Utf8SequenceAt and escapes only text that
 * is not valid.
 */
#include "cli/json_result.h"

#include <cstdio>

#include "cli/line_breaks.h"
#include "engine/sector_rules.h"
#include "engine/text_format.h"
#include "engine/units.h"
#include "texts/version.h"

namespace zandrel::cli {

namespace {

using Json = nlohmann::ordered_json;

// The phase's speed along the medium: lowest, median, highest bucket rate
// and the series of [position MByte, MByte/s] per bucket with data, over
// the smoothed buckets.
Json SpeedDocument(const SpeedSeries& measured, SpeedPhase phase, uint64_t frequency) {
  // Statistics and points both come from the smoothed series, not from the raw measurement.
  const SpeedSeries series = measured.Smoothed(frequency);
  const std::optional<SpeedStats> stats = PhaseSpeedStats(series, phase, frequency);
  // Without statistics for the phase, the whole speed entry is null.
  if (!stats) return nullptr;
  Json speed;
  speed["min"] = stats->min;
  speed["median"] = stats->median;
  speed["max"] = stats->max;
  speed["bucket_mb"] = series.BucketMB();
  Json points = Json::array();
  for (size_t i = 0; i < series.Buckets(phase).size(); ++i) {
    if (const auto rate = series.Rate(phase, i, frequency)) {
      // Positions are bucket starts: with 64 MByte buckets, bucket 3 lies at 192 MByte. Buckets
      // without a rate are left out, so gaps stay gaps.
      points.push_back(Json::array({i * series.BucketMB(), *rate}));
    }
  }
  speed["series"] = std::move(points);
  return speed;
}

Json EarlyWarningDocument(const EarlyWarning& warning) {
  if (!warning.raised) return nullptr;
  Json document;
  document["offset"] = warning.offset;
  document["written_mb"] = warning.writtenMB;
  document["kind"] = EarlySignKindName(warning.kind);
  // Only an overwritten sign has a foreign offset and a storage bound; other kinds keep both keys
  // as null so the document's shape stays fixed.
  document["foreign_offset"] =
      warning.kind == EarlySignKind::kOverwritten ? Json(warning.foreignOffset) : Json(nullptr);
  document["stores_at_most_mb"] =
      warning.kind == EarlySignKind::kOverwritten ? Json(warning.storesAtMostMB) : Json(nullptr);
  return document;
}

Json PhaseDocument(bool started, uint64_t mbytes, uint64_t startTicks, uint64_t endTicks,
                   uint64_t frequency) {
  // Zero seconds for a phase that never started, an unknown frequency, or an end before the start.
  const double seconds =
      started && frequency != 0 && endTicks >= startTicks
          ? static_cast<double>(endTicks - startTicks) / static_cast<double>(frequency)
          : 0.0;
  // Example: 100 MByte over 2e7 ticks at 1e7 ticks per second takes 2 s, giving 50 times MBYTE
  // bytes per second. Zero seconds yields 0 instead of a division by zero.
  const double bytesPerSecond =
      seconds > 0.0 ? static_cast<double>(mbytes) * static_cast<double>(MBYTE) / seconds : 0.0;
  Json phase;
  phase["started"] = started;
  phase["mbytes"] = mbytes;
  phase["seconds"] = seconds;
  phase["bytes_per_second"] = bytesPerSecond;
  return phase;
}

// Length of the well-formed UTF-8 sequence at `text[at]`, or 0.
size_t Utf8SequenceAt(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // range of the second byte
  // Leads 0x80 to 0xC1 (continuation bytes and overlong two-byte forms) and 0xF5 and above fall to
  // the else branch and count as invalid.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    // Likewise 0xF0 needs a second byte of 0x90 or more, and 0xF4 at most 0x8F, keeping code
    // points between U+10000 and U+10FFFF.
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is invalid.
  if (at + length > text.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  // Only the second byte has a narrowed range; the third and fourth bytes just need the 10xxxxxx
  // continuation pattern.
  for (size_t i = 2; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
  }
  return length;
}

bool IsUtf8(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const size_t length = Utf8SequenceAt(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

Json TextOrNull(const std::optional<std::string>& text) {
  // Line breaks become "\n" before the UTF-8 check, so the JSON text matches what the terminal
  // showed.
  return text ? Json(JsonText(ToUnixLineBreaks(*text))) : Json(nullptr);
}

// Always 18 characters: 255 becomes 0x00000000000000ff.
std::string Hex64(uint64_t value) { return FormatText("0x%016llx", value); }

Json Header(const CommandContext& context) {
  Json document;
  document["version"] = ZANDREL_VERSION;
  document["command"] = context.command;
  document["target"] = JsonText(context.target);
  document["language"] = context.language;
  return document;
}

const char* ConditionWord(ErrorCondition condition) {
  switch (condition) {
    case ErrorCondition::kNone: return "none";
    case ErrorCondition::kDiskFull: return "disk_full";
    case ErrorCondition::kFileNotFound: return "not_found";
    case ErrorCondition::kFileExists: return "exists";
    case ErrorCondition::kAccessDenied: return "access_denied";
    case ErrorCondition::kSharingViolation: return "in_use";
    case ErrorCondition::kIoError: return "io_error";
    case ErrorCondition::kOther: return "other";
  }
  // Reached only for a value outside the listed enumerators.
  return "other";
}

Json FailureDetailDocument(const std::optional<FailureDetail>& detail) {
  if (!detail) return nullptr;
  Json document;
  document["path"] = JsonText(detail->path);
  document["condition"] = ConditionWord(detail->error.condition);
  document["error_code"] = detail->error.code;
  document["system_error"] = JsonText(detail->systemText);
  return document;
}

const char* OutcomeWord(TargetOutcome outcome) {
  switch (outcome) {
    case TargetOutcome::kNoTarget: return "no_target";
    case TargetOutcome::kUnreadable: return "access_error";
    case TargetOutcome::kNoTestData: return "no_test_data";
    case TargetOutcome::kNotWritable: return "not_writable";
    case TargetOutcome::kTestDataPresent: return "test_data_present";
    case TargetOutcome::kDeleteFiles: return "delete_files";
    case TargetOutcome::kHeldByAnotherRun: return "held_by_another_run";
  }
  // An outcome outside the list is reported as access_error.
  return "access_error";
}

}  // namespace

std::string JsonText(std::string_view text) {
  // Valid text is returned unchanged, backslashes included. Doubling happens only when some byte
  // is escaped, which keeps \xNN unambiguous.
  if (IsUtf8(text)) return std::string(text);
  std::string escaped;
  for (size_t at = 0; at < text.size();) {
    const size_t length = Utf8SequenceAt(text, at);
    if (length == 0) {
      char hex[8];
      // Example: the bytes a, 0xFF and a backslash come out as the characters a\xff\\.
      std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned>(static_cast<unsigned char>(text[at])));
      escaped += hex;
      ++at;
    } else if (text[at] == '\\') {
      escaped += "\\\\";
      ++at;
    } else {
      escaped.append(text.substr(at, length));
      at += length;
    }
  }
  return escaped;
}

Json RunDocument(const CommandContext& context, const RunOutcome& outcome,
                 const std::optional<std::string>& report) {
  const TestProgress& p = outcome.snapshot;
  Json document = Header(context);
  document["amount_mb"] = outcome.requestedMB;
  document["phases"]["write"] = PhaseDocument(p.m_writeStarted, p.m_writtenMB, p.m_writeStartTicks,
                                              p.m_writeEndTicks, p.m_perfFrequency);
  document["phases"]["verify"] = PhaseDocument(p.m_verifyStarted, p.m_verifiedMB,
                                               p.m_verifyStartTicks, p.m_verifyEndTicks,
                                               p.m_perfFrequency);
  // Time spent on early samples, in seconds; 0 when the frequency is unknown.
  document["phases"]["write"]["early_samples_seconds"] =
      p.m_perfFrequency != 0 ? static_cast<double>(p.m_earlySampleTicks) /
                                   static_cast<double>(p.m_perfFrequency)
                             : 0.0;
  document["phases"]["write"]["speed"] =
      SpeedDocument(outcome.speed, SpeedPhase::kWrite, p.m_perfFrequency);
  document["phases"]["verify"]["speed"] =
      SpeedDocument(outcome.speed, SpeedPhase::kRead, p.m_perfFrequency);
  Json& sectors = document["sectors"];
  sectors["ok"] = p.m_sectorsOk;
  sectors["overwritten"] = p.m_sectorsOverwritten;
  sectors["slightly_changed"] = p.m_sectorsSlightlyChanged;
  sectors["corrupted"] = p.m_sectorsCorrupted;
  sectors["aliased"] = p.m_sectorsAliased;
  // Lost sectors are not a counter in the snapshot; they are derived by LostSectors.
  sectors["lost"] = LostSectors(p);
  // first_error is always present, and null when no error was found.
  if (p.m_errorFound) {
    Json& first = document["first_error"];
    first["offset"] = p.m_firstErrorOffset;
    first["expected"] = Hex64(p.m_firstErrorExpected);
    first["found"] = Hex64(p.m_firstErrorFound);
  } else {
    document["first_error"] = nullptr;
  }
  document["early_warning"] = EarlyWarningDocument(p.m_earlyWarning);
  document["notice"] = TextOrNull(outcome.notice);
  document["failure"] = TextOrNull(outcome.errorText);
  document["failure_detail"] = FailureDetailDocument(outcome.errorDetail);
  document["report"] = TextOrNull(report);
  document["result"] = ResultWordOf(outcome);
  // Why the reads may not have reached the medium; with wrong sectors the
  // result stays "defective" and the counts are only a lower bound.
  document["unconfirmed_reason"] = outcome.cacheNotRuledOut ? Json("cache_not_ruled_out") : Json(nullptr);
  // How the reads reached the medium.
  document["read_path"] = outcome.cacheNotRuledOut ? "cache_not_ruled_out"
                          : outcome.remounted      ? "remounted"
                                                   : "direct";
  return document;
}

Json StatusDocument(const CommandContext& context, const TargetStatus& status) {
  Json document = Header(context);
  document["outcome"] = OutcomeWord(status.outcome);
  // An unknown free space (MBYTES_UNKNOWN) is written as null, not as the marker value.
  document["free_mb"] = status.freeMB == MBYTES_UNKNOWN ? Json(nullptr) : Json(status.freeMB);
  // test_data_mb is given only for these three outcomes and is null for all others.
  if (status.outcome == TargetOutcome::kTestDataPresent ||
      status.outcome == TargetOutcome::kNoTestData || status.outcome == TargetOutcome::kNotWritable) {
    document["test_data_mb"] = status.testDataMB;
  } else {
    document["test_data_mb"] = nullptr;
  }
  document["free_space"] = JsonText(status.freeSpaceCaption);
  document["status"] = JsonText(status.statusLine);
  Json leftovers = Json::array();
  // Each leftover name is escaped separately; the array is empty, not null, when there are none.
  for (const std::string& name : status.leftovers) leftovers.push_back(JsonText(name));
  document["leftovers"] = leftovers;
  return document;
}

}  // namespace zandrel::cli
