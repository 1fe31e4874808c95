#include "probe/probe.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

namespace zandrel::probe {
namespace {

// Blocks moved per request where a run of them goes at once.
constexpr uint32_t kChunkBlocks = 2048;

struct FreeAligned {
  void operator()(uint8_t* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<uint8_t, FreeAligned>;

Buffer NewBuffer(size_t bytes) {
  const size_t a = BlockDevice::kBufferAlignment;
  return Buffer(static_cast<uint8_t*>(std::aligned_alloc(a, (bytes + a - 1) / a * a)));
}

uint64_t RoundUp(uint64_t v, uint64_t unit) { return (v + unit - 1) / unit * unit; }

// A contiguous run of blocks.
struct Run {
  uint64_t first;
  uint64_t count;
};

class Prober {
 public:
  Prober(BlockDevice& device, UndoJournal& journal, const DeviceIdentity& identity,
         const ProbeOptions& options)
      : m_dev(device), m_journal(journal), m_identity(identity), m_opt(options),
        m_bs(device.BlockSize()), m_n(device.BlockCount()), m_start(device.Now()) {
    m_result.claimedBytes = m_n * m_bs;
  }

  ProbeResult UndoEarlier();
  ProbeResult Probe();

 private:
  // Requests, counted. A write after the kill budget is spent does not
  // reach the device.
  IoStatus Read(uint64_t first, uint32_t count, uint8_t* buf) {
    m_result.blocksRead += count;
    return m_dev.Read(first, count, buf);
  }
  IoStatus Write(uint64_t first, uint32_t count, const uint8_t* buf) {
    if (m_writes >= m_opt.killAfterWrites) {
      m_killed = true;
      return {IoStatus::kGone, 0};
    }
    ++m_writes;
    m_result.blocksWritten += count;
    return m_dev.Write(first, count, buf);
  }
  bool StopRequested() const { return m_opt.stop && m_opt.stop->load(); }
  void Phase(ProbePhase p) {
    if (m_opt.onPhase) m_opt.onPhase(static_cast<int>(p));
  }
  ProbeResult Finish(Verdict v) {
    m_result.verdict = v;
    m_result.seconds = m_dev.Now() - m_start;
    return m_result;
  }
  ProbeResult Fail(FailedStep step) {
    m_result.failedStep = step;
    return Finish(Verdict::kUnfinished);
  }

  uint32_t ChooseSamples();
  void Plan();
  Fingerprint TakeFingerprint(uint64_t block);
  bool FingerprintMatches(const Fingerprint& f, const RunId& run);
  bool Save(const std::vector<uint64_t>& blocks, const std::vector<Run>& runs, uint32_t phase);
  std::vector<IoStatus> WriteStamps(const std::vector<uint64_t>& points);
  void Flush(const std::set<uint64_t>& keep);
  struct Seen {
    BlockSeen what;
    IoStatus status;
    bool good() const { return status.ok() && what.kind == BlockSeen::kOwnStamp; }
  };
  Seen ReadStamp(uint64_t block);
  void SearchLowRegion();
  bool ConfirmPeriod(uint64_t multiple);
  void NoteWrap(uint64_t from, uint64_t onto);
  bool Restore(const std::vector<JournalEntry>& entries, const RunId& run);
  ProbeResult UndoAndFinish(Verdict v);

  BlockDevice& m_dev;
  UndoJournal& m_journal;
  const DeviceIdentity m_identity;
  const ProbeOptions m_opt;
  const uint32_t m_bs;
  const uint64_t m_n;
  const double m_start;
  ProbeResult m_result;
  uint64_t m_writes = 0;
  bool m_killed = false;

  RunId m_run;
  uint64_t m_resolution = 1;  // blocks
  uint64_t m_spacing = 1;     // blocks between samples
  uint32_t m_sampleCount = 0;
  int m_confirmations = 0;
  std::vector<uint64_t> m_samples;
  std::vector<Run> m_flush;
  std::vector<JournalEntry> m_entries;
  uint64_t m_wrapPeriod = 0;  // blocks; 0 while no wrap is seen
  bool m_flushed = false;     // the flush area was written at least once
};

// On a slow stick the time goes into requests (four a sample: save, stamp,
// write back, check) and into the low region, one sample spacing read in
// one go. With L seconds a request and T seconds a byte, K samples cost
// a genuine device about 5·L·K + N·T/K (it also reads every sample back),
// least at K = sqrt(N·T / (5·L)); a wrapping one about 4·L·K plus a part
// of N·T/K (SearchLowRegion stops early). K = sqrt(N·T / (12·L)) serves
// both: the genuine one pays under a tenth more than its least, and a
// 1 TiB stick that wraps at 64 GiB stays under a minute at 20 ms a request
// (bench/probe_speed.sh). L and T are measured on the device: one
// single-block read and one 1 MByte read.
uint32_t Prober::ChooseSamples() {
  if (m_opt.samples != 0) return m_opt.samples;
  const auto count = static_cast<uint32_t>(std::min<uint64_t>(m_n, (1u << 20) / m_bs));
  Buffer buf = NewBuffer(size_t{count} * m_bs);
  const double t0 = m_dev.Now();
  Read(0, 1, buf.get());
  const double t1 = m_dev.Now();
  Read(0, count, buf.get());
  const double t2 = m_dev.Now();
  const double latency = t1 - t0;
  const double perByte = std::max(0.0, (t2 - t1) - latency) / (static_cast<double>(count) * m_bs);
  if (latency <= 1e-7) return ProbeOptions::kMaxSamples;
  const double k = std::sqrt(static_cast<double>(m_n) * m_bs * perByte / (12 * latency));
  return static_cast<uint32_t>(
      std::clamp(k, double{ProbeOptions::kMinSamples}, double{ProbeOptions::kMaxSamples}));
}

void Prober::Plan() {
  m_resolution = std::max<uint64_t>(1, m_opt.resolutionBytes / m_bs);
  m_sampleCount = ChooseSamples();
  m_spacing = RoundUp(std::max<uint64_t>(m_resolution, (m_n + m_sampleCount - 1) / m_sampleCount),
                      m_resolution);
  for (uint64_t b = m_spacing; b < m_n - 1; b += m_spacing) m_samples.push_back(b);
  m_samples.push_back(m_n - 1);
  // The flush runs from block 1 upward around the samples; block 0 stays
  // untouched as the first fingerprint.
  uint64_t want = m_opt.flushBytes / m_bs;
  uint64_t b = 1;
  for (uint64_t s : m_samples) {
    if (want == 0 || b >= m_n - 1) break;
    if (s <= b) continue;
    const uint64_t take = std::min(want, s - b);
    m_flush.push_back({b, take});
    want -= take;
    b = s + 1;
  }
}

Fingerprint Prober::TakeFingerprint(uint64_t block) {
  Buffer buf = NewBuffer(m_bs);
  Fingerprint f{block, false, 0};
  if (Read(block, 1, buf.get()).ok()) {
    f.readable = true;
    f.hash = HashBytes(buf.get(), m_bs);
  }
  return f;
}

bool Prober::FingerprintMatches(const Fingerprint& f, const RunId& run) {
  Buffer buf = NewBuffer(m_bs);
  const bool readable = Read(f.block, 1, buf.get()).ok();
  if (!f.readable) return true;  // nothing to compare
  return readable && (HashBytes(buf.get(), m_bs) == f.hash || IsStampOf(run, buf.get(), m_bs));
}

bool Prober::Save(const std::vector<uint64_t>& blocks, const std::vector<Run>& runs, uint32_t phase) {
  std::vector<JournalEntry> saved;
  Buffer buf = NewBuffer(size_t{kChunkBlocks} * m_bs);
  auto keep = [&](uint64_t block, bool readable, const uint8_t* data) {
    JournalEntry e{block, phase, readable, {}};
    if (readable) e.data.assign(data, data + m_bs);
    saved.push_back(std::move(e));
  };
  for (const Run& r : runs) {
    for (uint64_t at = r.first; at < r.first + r.count; at += kChunkBlocks) {
      const auto count = static_cast<uint32_t>(std::min<uint64_t>(kChunkBlocks, r.first + r.count - at));
      const bool ok = Read(at, count, buf.get()).ok();
      for (uint32_t i = 0; i < count; ++i) keep(at + i, ok, buf.get() + size_t{i} * m_bs);
    }
  }
  for (uint64_t b : blocks) keep(b, Read(b, 1, buf.get()).ok(), buf.get());
  if (!m_journal.Append(saved)) return false;
  m_entries.insert(m_entries.end(), std::make_move_iterator(saved.begin()), std::make_move_iterator(saved.end()));
  return true;
}

// From the top down, so that where several addresses share one block the
// lowest one's stamp is what remains: the one nearest past the real end,
// whose distance to where it landed is the real size.
std::vector<IoStatus> Prober::WriteStamps(const std::vector<uint64_t>& points) {
  std::vector<IoStatus> status(points.size(), IoStatus{IoStatus::kGone, 0});
  Buffer buf = NewBuffer(m_bs);
  for (size_t i = points.size(); i-- > 0;) {
    if (m_killed || StopRequested()) break;
    MakeStamp(m_run, points[i], m_bs, buf.get());
    status[i] = Write(points[i], 1, buf.get());
  }
  if (!m_killed) m_dev.Sync();
  return status;
}

// Writes the flush runs with the content saved for them, so that the
// flush itself changes nothing, and pushes the stamps out of any cache
// smaller than it. Blocks in `keep` carry stamps now and are left alone.
void Prober::Flush(const std::set<uint64_t>& keep) {
  m_flushed = true;
  Buffer buf = NewBuffer(size_t{kChunkBlocks} * m_bs);
  size_t e = 0;  // the flush runs were saved first, in order
  for (const Run& r : m_flush) {
    for (uint64_t at = r.first; at < r.first + r.count;) {
      if (m_killed || StopRequested()) return;
      uint32_t count = 0;
      while (at + count < r.first + r.count && count < kChunkBlocks && !keep.count(at + count) &&
             m_entries[e + count].readable) {
        std::memcpy(buf.get() + size_t{count} * m_bs, m_entries[e + count].data.data(), m_bs);
        ++count;
      }
      if (count > 0) Write(at, count, buf.get());
      else count = 1;  // a kept or unreadable block: skip it
      at += count;
      e += count;
    }
  }
  if (!m_killed) m_dev.Sync();
}

Prober::Seen Prober::ReadStamp(uint64_t block) {
  Buffer buf = NewBuffer(m_bs);
  Seen s;
  s.status = Read(block, 1, buf.get());
  if (s.status.ok()) s.what = Inspect(m_run, block, buf.get(), m_bs);
  if (s.status.ok() && s.what.kind == BlockSeen::kOtherStamp && s.what.stampedBlock > block)
    NoteWrap(s.what.stampedBlock, block);
  return s;
}

void Prober::NoteWrap(uint64_t from, uint64_t onto) {
  const uint64_t period = from - onto;
  if (m_wrapPeriod != 0 && period >= m_wrapPeriod) return;
  m_wrapPeriod = period;
  m_result.wrapFromByte = from * m_bs;
  m_result.wrapOntoByte = onto * m_bs;
}

// Every sample past the real end lands somewhere below it. The first sample
// at or past it lands within one spacing of block 0, so its stamp turns up
// in the low region, and the distance is the real size exactly.
//
// The region is read from both ends towards the middle, and the first stamp
// found there ends the search once the real size it implies is confirmed:
// a device that wraps m times puts the samples of its k-th wrap at
// (−k·R) mod S, and for some k ≤ m that lies within S/(m+1) of one end
// (Dirichlet), so a 1 TiB stick with 64 GiB reads a sixteenth or less.
void Prober::SearchLowRegion() {
  const uint64_t end = std::min(m_spacing, m_n);
  const uint64_t piece = std::max<uint64_t>(1, (4u << 20) / m_bs);  // blocks a read
  const uint64_t chunks = (end + piece - 1) / piece;
  Buffer buf = NewBuffer(piece * m_bs);
  uint64_t low = 0, high = chunks;
  bool fromTop = false;
  while (low < high) {
    if (StopRequested()) return;
    const uint64_t at = (fromTop ? --high : low++) * piece;
    fromTop = !fromTop;
    const auto count = static_cast<uint32_t>(std::min<uint64_t>(piece, end - at));
    if (!Read(at, count, buf.get()).ok()) continue;
    uint64_t found = 0;
    for (uint32_t i = 0; i < count; ++i) {
      const BlockSeen seen = Inspect(m_run, at + i, buf.get() + size_t{i} * m_bs, m_bs);
      if (seen.kind == BlockSeen::kOtherStamp && seen.stampedBlock > at + i) {
        NoteWrap(seen.stampedBlock, at + i);
        found = seen.stampedBlock - (at + i);
      }
    }
    if (found != 0 && m_confirmations++ < 4 && ConfirmPeriod(found)) return;
  }
}

// A stamp found d blocks below its address means the real size R divides
// d (writes land on b mod R). Each divisor r of d, smallest first, is
// tried with one read: the first sample s ≥ r keeps its stamp at s − r only
// if R divides r, so the first that holds it is R. Too many divisors to
// try: the whole region is read instead.
bool Prober::ConfirmPeriod(uint64_t multiple) {
  std::vector<uint64_t> divisors, large;
  for (uint64_t k = 1; k * k <= multiple; ++k) {
    if (multiple % k != 0) continue;
    divisors.push_back(k);
    if (k * k != multiple) large.push_back(multiple / k);
  }
  divisors.insert(divisors.end(), large.rbegin(), large.rend());
  constexpr size_t kMaxTries = 256;
  size_t tries = 0;
  for (uint64_t r : divisors) {
    const auto s = std::lower_bound(m_samples.begin(), m_samples.end(), r);
    if (s == m_samples.end()) continue;
    if (++tries > kMaxTries) return false;
    const Seen seen = ReadStamp(*s - r);
    if (seen.status.ok() && seen.what.kind == BlockSeen::kOtherStamp && seen.what.stampedBlock == *s) {
      m_wrapPeriod = r;
      m_result.wrapFromByte = *s * m_bs;
      m_result.wrapOntoByte = (*s - r) * m_bs;
      return true;
    }
  }
  return false;
}

bool Prober::Restore(const std::vector<JournalEntry>& entries, const RunId& run) {
  uint32_t last = 0;
  for (const JournalEntry& e : entries) last = std::max(last, e.phase);
  Buffer buf = NewBuffer(size_t{kChunkBlocks} * m_bs);
  for (uint32_t phase = last + 1; phase-- > 0;) {
    std::vector<const JournalEntry*> these;
    for (const JournalEntry& e : entries)
      if (e.phase == phase && e.readable) these.push_back(&e);
    std::sort(these.begin(), these.end(), [](auto* a, auto* b) { return a->block < b->block; });
    for (size_t i = 0; i < these.size();) {
      uint32_t count = 0;
      while (i + count < these.size() && count < kChunkBlocks &&
             these[i + count]->block == these[i]->block + count) {
        std::memcpy(buf.get() + size_t{count} * m_bs, these[i + count]->data.data(), m_bs);
        ++count;
      }
      if (!Write(these[i]->block, count, buf.get()).ok()) return false;
      i += count;
    }
  }
  m_dev.Sync();
  // A saved block that holds one of the run's stamps was saved after
  // another address sharing its storage was stamped; that other address's
  // entry holds the first content and is what is checked.
  std::vector<const JournalEntry*> check;
  for (const JournalEntry& e : entries)
    if (e.readable && !IsStampOf(run, e.data.data(), m_bs)) check.push_back(&e);
  std::sort(check.begin(), check.end(), [](auto* a, auto* b) { return a->block < b->block; });
  for (size_t i = 0; i < check.size();) {
    uint32_t count = 1;
    while (i + count < check.size() && count < kChunkBlocks && check[i + count]->block == check[i]->block + count)
      ++count;
    bool same = Read(check[i]->block, count, buf.get()).ok();
    for (uint32_t k = 0; same && k < count; ++k)
      same = std::memcmp(buf.get() + size_t{k} * m_bs, check[i + k]->data.data(), m_bs) == 0;
    if (!same) {
      m_result.failedStep = FailedStep::kVerify;
      return false;
    }
    i += count;
  }
  return true;
}

ProbeResult Prober::UndoAndFinish(Verdict v) {
  if (m_killed) return Finish(Verdict::kKilled);
  Phase(ProbePhase::kUndoing);
  // A flush area never written needs no undo (a journal found at the next
  // start undoes all of it, which is as safe).
  std::vector<JournalEntry> unflushed;
  if (!m_flushed) {
    uint64_t flushBlocks = 0;
    for (const Run& r : m_flush) flushBlocks += r.count;
    unflushed.assign(std::make_move_iterator(m_entries.begin() + static_cast<ptrdiff_t>(flushBlocks)),
                     std::make_move_iterator(m_entries.end()));
  }
  if (!Restore(m_flushed ? m_entries : unflushed, m_run)) {
    if (m_killed) return Finish(Verdict::kKilled);
    if (m_result.failedStep == FailedStep::kNone) m_result.failedStep = FailedStep::kRestore;
    return Finish(Verdict::kUnfinished);
  }
  if (!m_journal.Remove()) return Fail(FailedStep::kJournalRemove);
  m_result.restored = true;
  return Finish(v);
}

ProbeResult Prober::UndoEarlier() {
  JournalHeader header;
  std::vector<JournalEntry> entries;
  switch (m_journal.Load(&header, &entries)) {
    case UndoJournal::LoadResult::kNone:
      return Finish(Verdict::kGenuine);
    case UndoJournal::LoadResult::kDamaged:
      return Finish(Verdict::kForeignJournal);
    case UndoJournal::LoadResult::kLoaded:
      break;
  }
  if (!(header.identity == m_identity)) return Finish(Verdict::kForeignJournal);
  for (const Fingerprint& f : header.fingerprints)
    if (!FingerprintMatches(f, header.run)) return Finish(Verdict::kForeignJournal);
  Phase(ProbePhase::kRestoring);
  if (!Restore(entries, header.run)) {
    if (m_killed) return Finish(Verdict::kKilled);
    return Fail(m_result.failedStep == FailedStep::kNone ? FailedStep::kPreviousRestore : m_result.failedStep);
  }
  if (!m_journal.Remove()) return Fail(FailedStep::kJournalRemove);
  m_result.restoredEarlier = true;
  return Finish(Verdict::kGenuine);
}

ProbeResult Prober::Probe() {
  const ProbeResult earlier = UndoEarlier();
  if (earlier.verdict != Verdict::kGenuine) return earlier;

  Plan();
  m_run = NewRunId();
  JournalHeader header{m_identity, m_run, {}};
  {
    std::set<uint64_t> written(m_samples.begin(), m_samples.end());
    auto untouched = [&](uint64_t b) {
      if (written.count(b)) return false;
      for (const Run& r : m_flush)
        if (b >= r.first && b < r.first + r.count) return false;
      return true;
    };
    header.fingerprints.push_back(TakeFingerprint(0));
    const size_t step = std::max<size_t>(1, m_samples.size() / 7);
    for (size_t i = 0; i < m_samples.size(); i += step) {
      const uint64_t b = m_samples[i] - m_spacing / 2;
      if (b > 0 && untouched(b)) header.fingerprints.push_back(TakeFingerprint(b));
    }
  }
  Phase(ProbePhase::kSaving);
  if (!m_journal.Create(header)) return Fail(FailedStep::kJournalWrite);
  if (!Save(m_samples, m_flush, 1)) {
    m_journal.Remove();
    return Fail(FailedStep::kJournalWrite);
  }

  Phase(ProbePhase::kStamping);
  std::vector<IoStatus> written = WriteStamps(m_samples);
  if (m_killed) return Finish(Verdict::kKilled);
  if (StopRequested()) return UndoAndFinish(Verdict::kStopped);

  Phase(ProbePhase::kSearching);
  SearchLowRegion();
  if (StopRequested()) return UndoAndFinish(Verdict::kStopped);
  if (m_wrapPeriod == 0) {
    Flush({});
    if (m_killed) return Finish(Verdict::kKilled);
    if (StopRequested()) return UndoAndFinish(Verdict::kStopped);
  }

  // Read back, find the first sample that lost its stamp.
  Phase(ProbePhase::kReading);
  uint64_t lo = 0, hi = m_n;
  Seen bad;
  bool found = false;
  for (size_t i = 0; i < m_samples.size() && m_wrapPeriod == 0; ++i) {
    if (StopRequested()) return UndoAndFinish(Verdict::kStopped);
    Seen s = ReadStamp(m_samples[i]);
    if (i < written.size() && !written[i].ok()) s.status = written[i];
    if (s.good()) {
      lo = m_samples[i];
      continue;
    }
    hi = m_samples[i];
    bad = s;
    found = true;
    break;
  }

  // Narrow the boundary down between the last good and the first bad sample.
  uint32_t phase = 1;
  while (found && m_wrapPeriod == 0 && hi - lo > m_resolution) {
    // Each round costs a flush; two or three rounds of sqrt(gap) stamps
    // are cheaper than one of the whole gap.
    const uint64_t gap = (hi - lo + m_resolution - 1) / m_resolution;
    const uint64_t want = std::clamp<uint64_t>(
        static_cast<uint64_t>(std::ceil(std::sqrt(static_cast<double>(gap)))), 32, m_sampleCount);
    const uint64_t step = RoundUp(std::max<uint64_t>(m_resolution, (hi - lo + want - 1) / want), m_resolution);
    std::vector<uint64_t> points;
    for (uint64_t b = lo + step; b < hi; b += step) points.push_back(b);
    if (points.empty()) break;
    Phase(ProbePhase::kRefining);
    if (!Save(points, {}, ++phase)) {
      m_result.failedStep = FailedStep::kJournalWrite;
      return UndoAndFinish(Verdict::kUnfinished);
    }
    const std::vector<IoStatus> st = WriteStamps(points);
    if (m_killed) return Finish(Verdict::kKilled);
    Flush(std::set<uint64_t>(points.begin(), points.end()));
    if (m_killed) return Finish(Verdict::kKilled);
    if (StopRequested()) return UndoAndFinish(Verdict::kStopped);
    uint64_t newHi = hi;
    for (size_t i = 0; i < points.size(); ++i) {
      Seen s = ReadStamp(points[i]);
      if (i < st.size() && !st[i].ok()) s.status = st[i];
      if (s.good()) {
        lo = points[i];
        continue;
      }
      newHi = points[i];
      bad = s;
      break;
    }
    hi = newHi;
  }

  if (m_wrapPeriod != 0) {
    m_result.realBytes = m_wrapPeriod * m_bs;
    m_result.firstBadByte = m_wrapPeriod * m_bs;
    return UndoAndFinish(Verdict::kWrapAround);
  }
  if (!found) {
    m_result.realBytes = m_result.claimedBytes;
    m_result.firstBadByte = m_result.claimedBytes;
    return UndoAndFinish(Verdict::kGenuine);
  }
  m_result.realBytes = lo == 0 ? 0 : (lo + 1) * uint64_t{m_bs};
  m_result.firstBadByte = hi * m_bs;
  if (!bad.status.ok()) {
    m_result.failure = bad.status;
    return UndoAndFinish(Verdict::kReadErrors);
  }
  m_result.lostAs = bad.what.kind;
  // Stamped again and read at once: a cache still answers for it.
  const bool cached = WriteStamps({hi})[0].ok() && ReadStamp(hi).good();
  if (m_killed) return Finish(Verdict::kKilled);
  return UndoAndFinish(cached ? Verdict::kCacheOnly : Verdict::kDroppedWrites);
}

}  // namespace

bool IsCounterfeit(Verdict v) {
  return v == Verdict::kWrapAround || v == Verdict::kDroppedWrites || v == Verdict::kCacheOnly ||
         v == Verdict::kReadErrors;
}

ProbeResult UndoEarlierProbe(BlockDevice& device, UndoJournal& journal, const DeviceIdentity& identity) {
  return Prober(device, journal, identity, ProbeOptions{}).UndoEarlier();
}

ProbeResult RunProbe(BlockDevice& device, UndoJournal& journal, const DeviceIdentity& identity,
                     const ProbeOptions& options) {
  return Prober(device, journal, identity, options).Probe();
}

}  // namespace zandrel::probe
