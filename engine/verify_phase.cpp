#include <vector>

#include "engine/read_ahead.h"
#include "engine/running_flag.h"
#include "engine/test_job.h"
#include "engine/unit_buffers.h"
#include "texts/texts.h"

namespace zandrel {

namespace {

// Units per file in flight or in hand at once: while one is classified, the
// next ones are being read. Six units fill three large pages; more would
// take the peak memory of a large counterfeit's verify past 32 MiB.
constexpr size_t kReadAheadUnits = 6;

}  // namespace

void CTestJob::VerifyPass() {
  // Units of a file are read a few at a time ahead of the classification,
  // which takes them one by one in the order of the offsets; so the counters
  // and the first-error record grow exactly as if every unit were checked
  // right after its read. When memory is short, m_buffer alone reads one
  // unit after the other. Made before the clock starts, as in the write.
  PageBuffer block = TryAllocateUnits(kReadAheadUnits, UNIT_BYTES);
  std::vector<unsigned char*> units;
  for (size_t i = 0; block && i < kReadAheadUnits; ++i) units.push_back(block.get() + i * UNIT_BYTES);
  if (units.empty()) units.push_back(m_buffer.get());

  m_board.BeginVerify();
  RunningFlag running(m_board.VerifyRunningFlag());
  // Foreign offsets inside the expected test data may take the plain bitmap.
  const uint64_t expectedMB = RequestedMB();
  const bool sizable = expectedMB <= ~uint64_t{0} / SECTORS_PER_UNIT;
  m_classifier.StartPass(sizable ? expectedMB * SECTORS_PER_UNIT : 0);

  uint64_t offset = 0;
  uint64_t previousStart = 0;  // where the file before this one began
  for (uint64_t n = 1;; ++n) {
    const std::string fileName = m_files.FileName(n);
    const std::string leaf = TestFileSet::FileLeaf(n);
    CheckTargetVolume();
    const uint64_t fileStart = offset;

    // Direct reads alone do not reach the medium on every file system; the
    // caches go first, before the file is opened.
    const bool cacheDropped = TargetFolder().DropCachedData(leaf);
    SystemError err;
    std::unique_ptr<File> file = TargetFolder().OpenExisting(leaf, &err);
    // A medium pulled since the check above makes the next file look missing
    // or unreadable: asked again, it says it went away rather than that the
    // set ended short. A set read whole stands.
    if (!file && (err.condition != ErrorCondition::kFileNotFound || offset / UNIT_BYTES != expectedMB)) {
      CheckTargetVolume();
    }
    // Only the last file may be short: one cut while the verify ran, with
    // test data expected and a later file behind it, would shift every offset
    // after it and make a genuine medium look like a counterfeit.
    if (n > 1 && offset - previousStart != FILE_BYTES && offset / UNIT_BYTES < expectedMB &&
        (file || err.condition != ErrorCondition::kFileNotFound)) {
      FailJob("%s\r\n", LangText(MessageId::kWrongLengths));
    }
    if (!file) {
      if (err.condition != ErrorCondition::kFileNotFound) {
        FailJobWithSystemError(err, fileName, LangText(MessageId::kFileOpenFailed), fileName);
      }
      break;  // the set ends at the first missing number
    }
    if (!file->IsDirect()) m_withoutDirectIo = true;
    if (!cacheDropped) NoteCacheNotRuledOut();

    // Declared after the file: on every way out its reads end first.
    ReadAhead reads(*file, units, UNIT_BYTES, [this] { return StopRequested(); });
    for (;;) {
      if (StopRequested()) return;
      const ReadAhead::Unit& unit = reads.Next();
      if (!unit.ok) {
        // Within the file, also when an earlier file of the set was short.
        FailJobWithSystemError(unit.err, fileName, LangText(MessageId::kFileReadFailed), fileName,
                               offset - fileStart);
      }
      if (unit.got == 0) break;
      if (unit.got != UNIT_BYTES) {
        FailJob(LangText(MessageId::kFileSizeNotWholeUnits), fileName, UNIT_BYTES);
      }
      m_classifier.CheckUnit(unit.data, offset);
      m_board.CountVerified(offset / UNIT_BYTES, unit.ticks);
      offset += UNIT_BYTES;
      reads.Advance();
    }
    previousStart = fileStart;
  }

  const uint64_t requestedMB = RequestedMB();
  const uint64_t verifiedMB = m_board.VerifiedMB();
  if (verifiedMB != requestedMB) {
    FailJob(LangText(MessageId::kTestDataMissing), requestedMB, verifiedMB);
  }
}

}  // namespace zandrel
