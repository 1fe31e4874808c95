// The undo journal: the content of every block the probe will overwrite,
// kept on the computer's own disk before the first write to the device, so
// that a probe stopped by anything (Ctrl+C, a pulled stick, power loss,
// SIGKILL) can be undone by the next start.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "probe/stamp.h"

namespace zandrel::probe {

// What makes a journal this device's: the claimed size and what the
// device says about itself. Content checks come on top (Fingerprint).
struct DeviceIdentity {
  uint64_t blockCount = 0;
  uint32_t blockSize = 0;
  std::string model;
  std::string serial;
  bool operator==(const DeviceIdentity&) const = default;
};

// A block the probe does not write, remembered to recognise the device:
// after an interrupted probe it holds the same content (or, where it shares
// storage with a written block, one of the run's stamps).
struct Fingerprint {
  uint64_t block = 0;
  bool readable = false;
  uint64_t hash = 0;
};

struct JournalHeader {
  DeviceIdentity identity;
  RunId run;
  std::vector<Fingerprint> fingerprints;
};

// One saved block. Entries of one phase were all read before that phase
// wrote anything; undoing phase by phase, the last first, brings back
// the first content even where several addresses share one block.
struct JournalEntry {
  uint64_t block = 0;
  uint32_t phase = 0;
  bool readable = false;       // an unreadable block has nothing to restore
  std::vector<uint8_t> data;   // one block when readable
};

// Where the journal lives. Create and Append are durable when they return
// true (file and folder synced); an entry cut short by a crash is dropped
// by Load, which is safe because nothing it covers was written yet.
class UndoJournal {
 public:
  enum class LoadResult { kNone, kLoaded, kDamaged };

  UndoJournal() = default;
  UndoJournal(const UndoJournal&) = delete;
  UndoJournal& operator=(const UndoJournal&) = delete;
  virtual ~UndoJournal() = default;

  virtual bool Create(const JournalHeader& header) = 0;
  virtual bool Append(const std::vector<JournalEntry>& entries) = 0;
  virtual LoadResult Load(JournalHeader* header, std::vector<JournalEntry>* entries) = 0;
  virtual bool Remove() = 0;
  // Where the journal is, for the user.
  virtual std::string Where() const = 0;
};

// The journal's bytes, the same for every store.
std::string EncodeHeader(const JournalHeader& header);
std::string EncodeEntries(const std::vector<JournalEntry>& entries);
UndoJournal::LoadResult Decode(const std::string& bytes, JournalHeader* header,
                               std::vector<JournalEntry>* entries);

// Keeps the bytes in memory: for tests, and it survives as long as the
// object does, as a file survives a killed process.
class MemoryJournal final : public UndoJournal {
 public:
  bool Create(const JournalHeader& header) override;
  bool Append(const std::vector<JournalEntry>& entries) override;
  LoadResult Load(JournalHeader* header, std::vector<JournalEntry>* entries) override;
  bool Remove() override;
  std::string Where() const override { return "memory"; }

  std::string& bytes() { return m_bytes; }
  bool exists() const { return m_exists; }

 private:
  std::string m_bytes;
  bool m_exists = false;
};

// A file, written with fsync of the file and its folder. The folder is
// made when missing.
std::unique_ptr<UndoJournal> OpenFileJournal(const std::string& path);

// The journal's file name for a device: one per device identity.
std::string JournalFileName(const DeviceIdentity& identity);

}  // namespace zandrel::probe
