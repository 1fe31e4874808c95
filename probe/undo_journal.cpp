/*
 * Serialises the undo journal in host byte order. The header holds the magic, the device identity,
 * the run id and the fingerprints, followed by a hash over all of them; each entry after it ends
 * in its own hash. Decode rejects the whole journal as damaged when the header fails, but stops
 * quietly at the first entry that fails and keeps those before it. MemoryJournal holds these bytes
 * in a string, and JournalFileName derives one file name per device identity.
 */
#include "probe/undo_journal.h"

#include <cstring>

namespace zandrel::probe {
namespace {

constexpr char kMagic[8] = {'Z', 'D', 'L', 'U', 'N', 'D', 'O', '1'};

void Put64(std::string& s, uint64_t v) { s.append(reinterpret_cast<const char*>(&v), 8); }
void Put32(std::string& s, uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); }
// Length-prefixed, so a text may hold any bytes, zeros included.
void PutText(std::string& s, const std::string& t) {
  Put32(s, static_cast<uint32_t>(t.size()));
  s += t;
}

// Reads from the bytes, failing once past their end.
struct Reader {
  const std::string& s;
  size_t at = 0;
  bool ok = true;
  bool Take(void* out, size_t n) {
    // Once one read fails, every later one fails too and leaves its target as it was; comparing
    // against the remaining size avoids overflowing at + n.
    if (!ok || s.size() - at < n) return ok = false;
    std::memcpy(out, s.data() + at, n);
    at += n;
    return true;
  }
  uint64_t U64() {
    uint64_t v = 0;
    Take(&v, 8);
    return v;
  }
  uint32_t U32() {
    uint32_t v = 0;
    Take(&v, 4);
    return v;
  }
  std::string Text() {
    const uint32_t n = U32();
    // The length is checked against the remaining bytes before substr, so a damaged length fails
    // instead of giving a short text.
    if (!ok || s.size() - at < n) {
      ok = false;
      return {};
    }
    std::string t = s.substr(at, n);
    at += n;
    return t;
  }
};

}  // namespace

std::string EncodeHeader(const JournalHeader& h) {
  std::string s(kMagic, sizeof kMagic);
  Put32(s, h.identity.blockSize);
  Put64(s, h.identity.blockCount);
  PutText(s, h.identity.model);
  PutText(s, h.identity.serial);
  Put64(s, h.run.hi);
  Put64(s, h.run.lo);
  Put32(s, static_cast<uint32_t>(h.fingerprints.size()));
  for (const Fingerprint& f : h.fingerprints) {
    Put64(s, f.block);
    Put32(s, f.readable ? 1 : 0);
    Put64(s, f.hash);
  }
  // The header hash covers everything from the magic on.
  Put64(s, HashBytes(s.data(), s.size()));
  return s;
}

std::string EncodeEntries(const std::vector<JournalEntry>& entries) {
  std::string s;
  for (const JournalEntry& e : entries) {
    const size_t start = s.size();
    Put64(s, e.block);
    Put32(s, e.phase);
    // An unreadable block is stored as length zero with no data.
    Put32(s, e.readable ? static_cast<uint32_t>(e.data.size()) : 0);
    if (e.readable) s.append(reinterpret_cast<const char*>(e.data.data()), e.data.size());
    // Each entry's hash covers only its own bytes, so a torn last entry cannot spoil the earlier
    // ones.
    Put64(s, HashBytes(s.data() + start, s.size() - start));
  }
  return s;
}

UndoJournal::LoadResult Decode(const std::string& bytes, JournalHeader* h,
                               std::vector<JournalEntry>* entries) {
  Reader r{bytes};
  char magic[sizeof kMagic];
  if (!r.Take(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof kMagic) != 0)
    return UndoJournal::LoadResult::kDamaged;
  h->identity.blockSize = r.U32();
  h->identity.blockCount = r.U64();
  h->identity.model = r.Text();
  h->identity.serial = r.Text();
  h->run.hi = r.U64();
  h->run.lo = r.U64();
  const uint32_t n = r.U32();
  h->fingerprints.clear();
  // Stopping as soon as reading fails keeps a damaged count from adding fingerprints past the end
  // of the bytes.
  for (uint32_t i = 0; r.ok && i < n; ++i) {
    Fingerprint f;
    f.block = r.U64();
    f.readable = r.U32() != 0;
    f.hash = r.U64();
    h->fingerprints.push_back(f);
  }
  const size_t headerEnd = r.at;
  // The read of the hash can itself fail and give zero, hence the second ok check.
  if (!r.ok || r.U64() != HashBytes(bytes.data(), headerEnd) || !r.ok)
    return UndoJournal::LoadResult::kDamaged;

  entries->clear();
  while (r.at < bytes.size()) {
    const size_t start = r.at;
    JournalEntry e;
    e.block = r.U64();
    e.phase = r.U32();
    const uint32_t len = r.U32();
    // A length other than zero or the block size means damage, so reading stops here.
    if (!r.ok || (len != 0 && len != h->identity.blockSize)) break;
    e.readable = len != 0;
    e.data.resize(len);
    if (len != 0 && !r.Take(e.data.data(), len)) break;
    const size_t end = r.at;
    // Whatever follows a failed entry is ignored, even intact entries after it.
    if (r.U64() != HashBytes(bytes.data() + start, end - start) || !r.ok) break;  // cut short
    entries->push_back(std::move(e));
  }
  // Damaged entries still give kLoaded; the caller sees only the entries before the damage.
  return UndoJournal::LoadResult::kLoaded;
}

bool MemoryJournal::Create(const JournalHeader& header) {
  // Create replaces the bytes of any earlier journal.
  m_bytes = EncodeHeader(header);
  m_exists = true;
  return true;
}

bool MemoryJournal::Append(const std::vector<JournalEntry>& entries) {
  // Appending before Create fails, as there is no header for the entries to follow.
  if (!m_exists) return false;
  m_bytes += EncodeEntries(entries);
  return true;
}

UndoJournal::LoadResult MemoryJournal::Load(JournalHeader* header, std::vector<JournalEntry>* entries) {
  if (!m_exists) return LoadResult::kNone;
  return Decode(m_bytes, header, entries);
}

bool MemoryJournal::Remove() {
  m_exists = false;
  m_bytes.clear();
  return true;
}

std::string JournalFileName(const DeviceIdentity& id) {
  std::string key = id.model + "-" + id.serial;
  std::string name = "probe-journal-";
  for (char c : key) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.';
    // Any character other than a letter, digit, dash, underscore or dot becomes an underscore.
    name += plain ? c : '_';
  }
  // E.g. model "A B", serial "x/1" and 1000 blocks of 512 bytes give probe-journal-A_B-x_1-512000.
  return name + "-" + std::to_string(id.blockCount * id.blockSize);
}

}  // namespace zandrel::probe
