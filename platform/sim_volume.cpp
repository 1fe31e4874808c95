/*
 * Simulates a storage volume in memory for tests. A shared State holds three things: folders by
 * path with stable numeric identities, files as FileNodes whose sectors map through extents onto a
 * lazily allocated medium, and queues of injected failures, folder swaps and remount offers.
 * SimVolume's setup calls change State directly. SimFolder turns its folder identity into the
 * current path on each call and forwards to the free *At functions, which lock, count the call,
 * consume any matching injected failure and then check the path. SimFile reads and writes through
 * State::Transfer, so aliasing, discarded writes and bit flips all act at byte level.
 */
#include "platform/sim_volume.h"

#include "platform/error_conditions.h"
#include "platform/folder_names.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <set>
#include <unordered_map>
#include <utility>

namespace zandrel {

namespace {

// Sector size used by every allocation, alignment check and size rounding in this file.
constexpr uint64_t kSector = 512;
constexpr uint64_t kChunk = uint64_t{1} << 20;  // unit of lazily allocated storage

// Rounds up: 0 bytes gives 0 sectors, 1 gives 1, 513 gives 2.
uint64_t SectorsFor(uint64_t bytes) { return (bytes + kSector - 1) / kSector; }

// "/a/b/" and "/a/b" name the same folder; "/" stays "/".
std::string NormaliseDir(const std::string& dir) {
  // Only trailing slashes are stripped: "//" becomes "/", and an empty string also becomes "/".
  std::string out = dir;
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out.empty() ? "/" : out;
}

// Takes everything before the last slash, so "/a/b" gives "/a", while "/a" and a name with no
// slash both give "/".
std::string ParentOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return path.substr(0, slash);
}

// Takes everything after the last slash, so "/a/b" gives "b" and "/a/" gives an empty name.
std::string LeafOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A run of file sectors stored at consecutive medium sectors.
struct Extent {
  uint64_t fileSector;
  uint64_t mediumSector;
  // Never zero, since Allocate adds a run only when the sectors needed exceed those held.
  uint64_t count;
};

// A pattern XORed into one byte of a file's read result each time a read covers it; the medium
// itself is never changed.
struct Flip {
  uint64_t sector;
  uint32_t byteInSector;
  uint8_t mask;
};

// Stored state of one file, shared by the path map and every SimFile that opened it, so an open
// handle keeps its node after the path is removed.
struct FileNode {
  uint64_t size = 0;
  std::vector<Extent> extents;  // ordered by fileSector, covering SectorsFor(size) sectors
  bool openHere = false;        // a File of this volume has it open
  // Applied in the order FlipBits added them; two flips of one byte with the same mask cancel out.
  std::vector<Flip> flips;

  // The end of the last run, since Allocate lays runs contiguously in file order from sector 0.
  uint64_t AllocatedSectors() const {
    return extents.empty() ? 0 : extents.back().fileSector + extents.back().count;
  }
  // Binary-searches for the last run starting at or before fileSector, then offsets into it. For
  // example, with runs at file sector 0 (medium 10, 4 long) and file sector 4 (medium 30), file
  // sector 5 maps to medium 31. The sector must be below AllocatedSectors.
  uint64_t MediumSectorOf(uint64_t fileSector) const {
    auto it = std::upper_bound(extents.begin(), extents.end(), fileSector,
                               [](uint64_t s, const Extent& e) { return s < e.fileSector; });
    --it;
    return it->mediumSector + (fileSector - it->fileSector);
  }
};

// One injected fault; unit is compared only for reads and writes (see TakeFailure).
struct Failure {
  SimVolume::Op op;
  std::string path;
  uint64_t unit;
  SystemError err;
};

}  // namespace

struct SimVolume::State {
  std::mutex mutex;
  uint64_t totalBytes = 0;
  uint64_t realSectors = 0;  // 0: the medium stores everything it accepts
  // Allocation only moves forward: removing or replacing a file never lowers it, so medium
  // position equals allocation order.
  uint64_t nextMediumSector = 0;
  // When set, a second cap on the sum of file sizes, checked besides totalBytes.
  std::optional<uint64_t> writeLimit;
  bool volumeQueryFails = false;
  // Copied into each SimFile when it is opened or created; changing it later leaves open files as
  // they were.
  bool direct = true;
  bool cacheDropGuaranteed = true;
  // While true, StoreAt still allocates and grows the size but copies nothing to the medium.
  bool discardWrites = false;
  bool systemVolume = false;
  // Identities of the folders the user may only read.
  std::set<uint64_t> readOnlyFolders;
  // Folders by path, with an identity that moves with a renamed folder.
  std::map<std::string, uint64_t> folders{{"/", 1}};
  // Identity 1 belongs to "/", so new folders start at 2, and this counter only grows.
  uint64_t nextFolderId = 2;
  // One-shot: once a file whose path begins with `trigger` is created, the
  // folder moves (SwapFolderAfterCreate).
  struct Swap {
    std::string trigger, from, to;
  };
  std::vector<Swap> swaps;
  std::map<std::string, std::shared_ptr<FileNode>> files;
  // A false entry stays in the map but blocks nothing.
  std::map<std::string, bool> heldByOthers;
  // Folders held for a run (Folder::HoldForRun), by identity.
  std::set<uint64_t> heldFolders;
  std::vector<Failure> failures;
  // Medium storage in chunks of kChunk bytes, keyed by chunk index and created only when a byte in
  // it is touched, so large sparse files cost little memory.
  std::unordered_map<uint64_t, std::unique_ptr<unsigned char[]>> chunks;
  std::map<Op, uint64_t> calls;
  // Folders of this volume open now; a remount waits for none.
  std::atomic<int> openFolders{0};
  // OfferRemount: the mount point whose folders RemountVolume moves, and
  // where to.
  struct Remount {
    std::string mountPoint, newMountPoint;
  };
  std::optional<Remount> remount;

  // Folder lookups normalise, so "/a/" finds "/a"; file paths are never normalised and must match
  // exactly.
  bool FolderExists(const std::string& dir) const {
    return folders.count(NormaliseDir(dir)) != 0;
  }

  bool IsReadOnlyFolder(const std::string& dir) const {
    const auto found = folders.find(NormaliseDir(dir));
    return found != folders.end() && readOnlyFolders.count(found->second) != 0;
  }

  // Linear search of the path map for an identity; nullopt when no folder carries it.
  std::optional<std::string> FolderPath(uint64_t id) const {
    for (const auto& [path, folderId] : folders) {
      if (folderId == id) return path;
    }
    return std::nullopt;
  }

  // Moves a folder with everything in it; `to` must be free, its parent
  // present.
  bool Rename(const std::string& fromDir, const std::string& toDir) {
    const std::string from = NormaliseDir(fromDir), to = NormaliseDir(toDir);
    // Refuses "/", a missing source, a target already taken by a folder or a file, a target whose
    // parent is missing, and a target inside the source, since moving "/a" to "/a/b" would nest it
    // in itself.
    if (from == "/" || !FolderExists(from) || FolderExists(to) || files.count(to) ||
        !FolderExists(ParentOf(to)) || to.rfind(from + "/", 0) == 0) {
      return false;
    }
    // With from "/a" and to "/c", "/a/x" becomes "/c/x", while "/ab" is untouched because only the
    // exact path or a "/a/" prefix matches.
    auto moved = [&](const std::string& path) {
      return path == from || path.rfind(from + "/", 0) == 0 ? to + path.substr(from.size()) : path;
    };
    // Both maps are rebuilt because keys change and must stay sorted. Identities and nodes carry
    // over unchanged, so open Folders and Files keep pointing at the same things.
    std::map<std::string, uint64_t> newFolders;
    for (const auto& [path, id] : folders) newFolders[moved(path)] = id;
    folders = std::move(newFolders);
    std::map<std::string, std::shared_ptr<FileNode>> newFiles;
    for (auto& [path, node] : files) newFiles[moved(path)] = std::move(node);
    files = std::move(newFiles);
    return true;
  }

  // Gives the folder the next identity; emplace leaves a path that already exists with its old
  // identity.
  void AddOne(const std::string& folder) { folders.emplace(folder, nextFolderId++); }

  // Runs the swaps that wait for the creation of `path`.
  void SwapAfterCreate(const std::string& path) {
    // Every pending swap whose trigger is a prefix of path is removed, even when its rename fails.
    // A fresh folder at from appears only after a successful move, with a new identity, so Folders
    // opened on the old one follow it to to.
    for (auto it = swaps.begin(); it != swaps.end();) {
      if (path.rfind(it->trigger, 0) != 0) {
        ++it;
        continue;
      }
      if (Rename(it->from, it->to)) AddOne(NormaliseDir(it->from));
      it = swaps.erase(it);
    }
  }

  // Sums each file's size rounded up to whole sectors, so a 1-byte file costs 512. Extents kept
  // past a CutFile do not count.
  uint64_t UsedBytes() const {
    uint64_t used = 0;
    for (const auto& [path, node] : files) used += SectorsFor(node->size) * kSector;
    return used;
  }

  // Removes and returns an injected failure that matches.
  std::optional<SystemError> TakeFailure(Op op, const std::string& path, uint64_t unit) {
    for (auto it = failures.begin(); it != failures.end(); ++it) {
      const bool unitMatters = op == Op::kRead || op == Op::kWrite;
      if (it->op == op && it->path == path && (!unitMatters || it->unit == unit)) {
        SystemError err = it->err;
        failures.erase(it);
        return err;
      }
    }
    return std::nullopt;
  }

  // With a fake capacity the sector wraps modulo realSectors. For example, with 8 real sectors,
  // medium sector 10 lands on sector 2 and overwrites what was stored there first.
  unsigned char* MediumByte(uint64_t mediumSector, uint64_t byteInSector) {
    const uint64_t sector = realSectors ? mediumSector % realSectors : mediumSector;
    const uint64_t byte = sector * kSector + byteInSector;
    auto& chunk = chunks[byte / kChunk];
    if (!chunk) chunk = std::make_unique<unsigned char[]>(kChunk);  // zero-filled
    return chunk.get() + byte % kChunk;
  }

  // Grows the file's allocation to cover `size` bytes, in medium order.
  void Allocate(FileNode& node, uint64_t size) {
    // Adds only the missing sectors. If the last run ends exactly at nextMediumSector, it is
    // extended. Otherwise a new run starts at the file's next sector. For example, a file holding
    // medium 0..3 that needs 6 sectors grows that run to 6 when nextMediumSector is 4; when it is
    // 9, a run {4, 9, 2} is added.
    const uint64_t have = node.AllocatedSectors();
    const uint64_t need = SectorsFor(size);
    if (need <= have) return;
    const uint64_t count = need - have;
    if (!node.extents.empty()) {
      Extent& last = node.extents.back();
      if (last.mediumSector + last.count == nextMediumSector) {
        last.count += count;
        nextMediumSector += count;
        return;
      }
    }
    node.extents.push_back(Extent{have, nextMediumSector, count});
    nextMediumSector += count;
  }

  // Copies bytes between a file and memory sector piece by sector piece;
  // the file must already cover [pos, pos + len).
  void Transfer(FileNode& node, uint64_t pos, unsigned char* out, const unsigned char* in,
                uint64_t len) {
    // Each piece stops at a sector end because neighbouring file sectors may lie in different runs
    // or wrap to different places: pos 500 with len 100 copies 12 bytes, then 88. Callers pass
    // exactly one of out (read) or in (write).
    uint64_t done = 0;
    while (done < len) {
      const uint64_t filePos = pos + done;
      const uint64_t fileSector = filePos / kSector;
      const uint64_t inSector = filePos % kSector;
      const uint64_t piece = std::min(len - done, kSector - inSector);
      unsigned char* medium = MediumByte(node.MediumSectorOf(fileSector), inSector);
      if (out) std::memcpy(out + done, medium, piece);
      if (in) std::memcpy(medium, in + done, piece);
      done += piece;
    }
  }

  // Allocates first, because Transfer needs every touched sector mapped. The size only grows, so a
  // patch inside a file keeps its length. A gap between the old size and pos is allocated too and
  // reads back whatever the medium holds there.
  void StoreAt(FileNode& node, uint64_t pos, const unsigned char* data, uint64_t len) {
    Allocate(node, pos + len);
    node.size = std::max(node.size, pos + len);
    if (!discardWrites) Transfer(node, pos, nullptr, data, len);
  }
};

namespace {

// Handle over a shared FileNode. Buffers and lengths must be sector-aligned. Reads take an
// explicit offset, while writes go to the handle's own position, which starts at 0 whatever the
// file's size.
class SimFile : public File {
 public:
  SimFile(std::shared_ptr<SimVolume::State> state, std::shared_ptr<FileNode> node, std::string path,
          bool writable)
      : m_state(std::move(state)), m_node(std::move(node)), m_path(std::move(path)),
        m_writable(writable) {}

  // Clears the open mark if Close was never called.
  ~SimFile() override { Release(); }

  bool Read(void* buffer, size_t len, uint64_t offset, size_t* got, SystemError* err) override {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    ++m_state->calls[SimVolume::Op::kRead];
    *got = 0;
    if (!CheckTransfer(buffer, len, err)) return false;
    // For reads, the offset must be sector-aligned too, not only the buffer and length.
    if (offset % kSector != 0) {
      *err = ErrorFromErrno(EINVAL);
      return false;
    }
    // The unit is offset divided by len: with 4096-byte reads, offset 8192 is unit 2. A zero
    // length counts as unit 0.
    if (auto failure = m_state->TakeFailure(SimVolume::Op::kRead, m_path, len ? offset / len : 0)) {
      *err = *failure;
      return false;
    }
    // Reading at or past the end succeeds with nothing read.
    if (offset >= m_node->size) return true;
    // A read across the end is cut to the file size, so got can be less than len, and the rest of
    // buffer is left untouched.
    const uint64_t count = std::min<uint64_t>(len, m_node->size - offset);
    auto* out = static_cast<unsigned char*>(buffer);
    m_state->Transfer(*m_node, offset, out, nullptr, count);
    // Flips change only the copy handed back, and only bytes inside the returned range.
    for (const Flip& flip : m_node->flips) {
      const uint64_t byte = flip.sector * kSector + flip.byteInSector;
      if (byte >= offset && byte < offset + count) out[byte - offset] ^= flip.mask;
    }
    *got = static_cast<size_t>(count);
    return true;
  }

  bool Write(const void* buffer, size_t len, SystemError* err) override {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    ++m_state->calls[SimVolume::Op::kWrite];
    if (!m_writable) {
      *err = ErrorFromErrno(EBADF);
      return false;
    }
    if (!CheckTransfer(buffer, len, err)) return false;
    // The unit is this handle's count of writes that reached this check; it advances even when the
    // write then fails for space.
    if (auto failure = m_state->TakeFailure(SimVolume::Op::kWrite, m_path, m_writes++)) {
      *err = *failure;
      return false;
    }
    const uint64_t end = m_pos + len;
    // Only the whole sectors added beyond the current size count. A 1000-byte file (2 sectors)
    // written up to 1536 bytes grows by one sector, 512 bytes; overwriting inside it grows by 0.
    const uint64_t growth =
        (SectorsFor(std::max(end, m_node->size)) - SectorsFor(m_node->size)) * kSector;
    const uint64_t used = m_state->UsedBytes();
    // Both limits test the same sum. A refused write stores nothing and leaves the position where
    // it was.
    const bool overCapacity = used + growth > m_state->totalBytes;
    const bool overLimit = m_state->writeLimit && used + growth > *m_state->writeLimit;
    if (overCapacity || overLimit) {
      *err = ErrorFromErrno(ENOSPC);
      return false;
    }
    m_state->StoreAt(*m_node, m_pos, static_cast<const unsigned char*>(buffer), len);
    m_pos = end;
    return true;
  }

  // Nothing is buffered, so a flush only counts and may deliver an injected failure.
  bool Flush(SystemError* err) override {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    ++m_state->calls[SimVolume::Op::kFlush];
    if (auto failure = m_state->TakeFailure(SimVolume::Op::kFlush, m_path, 0)) {
      *err = *failure;
      return false;
    }
    return true;
  }

  bool Close(SystemError* err) override {
    // The fault is taken under the lock, and Release runs after the block ends because it locks
    // the same std::mutex, which is not recursive.
    std::optional<SystemError> failure;
    {
      std::lock_guard<std::mutex> lock(m_state->mutex);
      ++m_state->calls[SimVolume::Op::kClose];
      failure = m_state->TakeFailure(SimVolume::Op::kClose, m_path, 0);
    }
    // A failed close still gives the file up, as close(2) does.
    Release();
    if (failure) {
      *err = *failure;
      return false;
    }
    return true;
  }

  // Reflects CutFile and writes through other handles at once, since the node is shared.
  bool Size(uint64_t* bytes, SystemError* /*err*/) override {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    *bytes = m_node->size;
    return true;
  }

  bool IsDirect() const override { return m_direct; }
  // Called once at open with State::direct.
  void SetDirect(bool direct) { m_direct = direct; }

 private:
  // Unbuffered transfers need sector-aligned memory and lengths.
  static bool CheckTransfer(const void* buffer, size_t len, SystemError* err) {
    // A zero length passes, since 0 % 512 is 0.
    if (reinterpret_cast<uintptr_t>(buffer) % kSector != 0 || len % kSector != 0) {
      *err = ErrorFromErrno(EINVAL);
      return false;
    }
    return true;
  }

  // m_released makes Close followed by the destructor clear the node's open mark only once.
  void Release() {
    if (m_released) return;
    m_released = true;
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_node->openHere = false;
  }

  std::shared_ptr<SimVolume::State> m_state;
  std::shared_ptr<FileNode> m_node;
  std::string m_path;
  bool m_writable;
  bool m_direct = true;
  bool m_released = false;
  uint64_t m_pos = 0;
  // Counts this handle's write calls that reached the failure check; it serves as the write unit.
  uint64_t m_writes = 0;
};

}  // namespace

namespace {

// The calls of a folder, by the path where the folder is now.
std::unique_ptr<File> CreateNewAt(const std::shared_ptr<SimVolume::State>& state,
    const std::string& path, SystemError* err) {
  std::lock_guard<std::mutex> lock(state->mutex);
  ++state->calls[SimVolume::Op::kCreate];
  // Checks run in order: injected fault, missing parent (ENOENT), taken name including a folder
  // (EEXIST), read-only parent (EACCES). A fault therefore wins even where the create would fail
  // anyway.
  if (auto failure = state->TakeFailure(SimVolume::Op::kCreate, path, 0)) {
    *err = *failure;
    return nullptr;
  }
  if (!state->FolderExists(ParentOf(path))) {
    *err = ErrorFromErrno(ENOENT);
    return nullptr;
  }
  if (state->files.count(path) || state->FolderExists(path)) {
    *err = ErrorFromErrno(EEXIST);
    return nullptr;
  }
  if (state->IsReadOnlyFolder(ParentOf(path))) {
    *err = ErrorFromErrno(EACCES);
    return nullptr;
  }
  auto node = std::make_shared<FileNode>();
  // The file is entered before the swaps run, so a swap that moves its folder takes the new file
  // along.
  state->files[path] = node;
  state->SwapAfterCreate(path);
  auto held = state->heldByOthers.find(path);
  if (held != state->heldByOthers.end() && held->second) {
    // As on the real medium when another run opens the new file before this
    // one could lock it: the other run wins, the empty file stays.
    *err = ErrorFromErrno(EWOULDBLOCK);
    return nullptr;
  }
  // Only a successful create marks the node open here.
  node->openHere = true;
  auto file = std::make_unique<SimFile>(state, node, path, true);
  file->SetDirect(state->direct);
  return file;
}

std::unique_ptr<File> OpenExistingAt(const std::shared_ptr<SimVolume::State>& state,
    const std::string& path, bool forUpdate, SystemError* err) {
  std::lock_guard<std::mutex> lock(state->mutex);
  // OpenForUpdate counts and fails as kUpdate, separately from plain opens.
  const SimVolume::Op op = forUpdate ? SimVolume::Op::kUpdate : SimVolume::Op::kOpen;
  ++state->calls[op];
  if (auto failure = state->TakeFailure(op, path, 0)) {
    *err = *failure;
    return nullptr;
  }
  auto it = state->files.find(path);
  if (it == state->files.end()) {
    *err = ErrorFromErrno(state->FolderExists(path) ? EISDIR : ENOENT);
    return nullptr;
  }
  auto held = state->heldByOthers.find(path);
  // Exclusive use: a second open of a file already open through this volume fails like one held by
  // another program.
  if (it->second->openHere || (held != state->heldByOthers.end() && held->second)) {
    *err = ErrorFromErrno(EWOULDBLOCK);
    return nullptr;
  }
  it->second->openHere = true;
  // Only an update open may write; a plain open gets EBADF on Write.
  auto file = std::make_unique<SimFile>(state, it->second, path, forUpdate);
  file->SetDirect(state->direct);
  return file;
}

bool DropCachedDataAt(const std::shared_ptr<SimVolume::State>& state,
    const std::string& path) {
  std::lock_guard<std::mutex> lock(state->mutex);
  ++state->calls[SimVolume::Op::kDropCache];
  // Nothing is cached here; the answer is what the test asked for. A file
  // that cannot be opened cannot have its cache dropped.
  return state->files.count(path) != 0 && state->cacheDropGuaranteed;
}

bool RemoveFileAt(const std::shared_ptr<SimVolume::State>& state,
    const std::string& path, SystemError* err) {
  std::lock_guard<std::mutex> lock(state->mutex);
  ++state->calls[SimVolume::Op::kRemove];
  if (auto failure = state->TakeFailure(SimVolume::Op::kRemove, path, 0)) {
    *err = *failure;
    return false;
  }
  auto it = state->files.find(path);
  if (it == state->files.end()) {
    *err = ErrorFromErrno(ENOENT);
    return false;
  }
  // As unlink(2): an open file keeps its data until closed.
  state->files.erase(it);
  return true;
}

// Looks only at direct children, meaning files whose parent is the folder and subfolders other
// than itself. A missing folder answers false.
bool AnyNameWithExtensionAt(const std::shared_ptr<SimVolume::State>& state,
    const std::string& dir, const std::string& extension) {
  std::lock_guard<std::mutex> lock(state->mutex);
  const std::string folder = NormaliseDir(dir);
  if (!state->FolderExists(folder)) return false;
  for (const auto& [path, node] : state->files) {
    if (ParentOf(path) == folder && HasExtension(LeafOf(path), extension)) return true;
  }
  for (const auto& [sub, id] : state->folders) {
    // sub != folder excludes "/", whose own parent is "/".
    if (sub != folder && ParentOf(sub) == folder && HasExtension(LeafOf(sub), extension)) return true;
  }
  return false;
}

// Same matching as AnyNameWithExtensionAt, returning leaf names: files in path order, then
// folders. It does not first check that the folder exists.
std::vector<std::string> NamesWithExtensionAt(const std::shared_ptr<SimVolume::State>& state,
    const std::string& dir, const std::string& extension) {
  std::lock_guard<std::mutex> lock(state->mutex);
  const std::string folder = NormaliseDir(dir);
  std::vector<std::string> names;
  for (const auto& [path, node] : state->files) {
    if (ParentOf(path) == folder && HasExtension(LeafOf(path), extension)) names.push_back(LeafOf(path));
  }
  for (const auto& [sub, id] : state->folders) {
    if (sub != folder && ParentOf(sub) == folder && HasExtension(LeafOf(sub), extension)) {
      names.push_back(LeafOf(sub));
    }
  }
  return names;
}

bool VolumeSpaceAt(const std::shared_ptr<SimVolume::State>& state,
    const std::string& dir, uint64_t* freeBytes, uint64_t* totalBytes, SystemError* err) {
  std::lock_guard<std::mutex> lock(state->mutex);
  if (state->volumeQueryFails) {
    *err = ErrorFromErrno(EIO);
    return false;
  }
  if (!state->FolderExists(dir)) {
    *err = ErrorFromErrno(ENOENT);
    return false;
  }
  const uint64_t used = state->UsedBytes();
  const uint64_t total = state->totalBytes;
  // Clamped at 0, since PutFile and PutSizedFile can exceed the total; either out pointer may be
  // null.
  if (freeBytes) *freeBytes = used >= total ? 0 : total - used;
  if (totalBytes) *totalBytes = total;
  return true;
}

bool VolumeIdAt(const std::shared_ptr<SimVolume::State>& state,
    const std::string& dir, uint64_t* id, SystemError* err) {
  std::lock_guard<std::mutex> lock(state->mutex);
  if (state->volumeQueryFails) {
    *err = ErrorFromErrno(EIO);
    return false;
  }
  if (!state->FolderExists(dir)) {
    *err = ErrorFromErrno(ENOENT);
    return false;
  }
  // One volume per simulator: its address is its identity.
  *id = reinterpret_cast<uintptr_t>(state.get());
  return true;
}


// Each call finds where the folder is now, by its identity, and goes there.
class SimFolderHold final : public FolderHold {
 public:
  SimFolderHold(std::shared_ptr<SimVolume::State> state, uint64_t id)
      : m_state(std::move(state)), m_id(id) {}
  // Ends the hold for this identity, wherever the folder has moved, so a later HoldForRun can take
  // it.
  ~SimFolderHold() override {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->heldFolders.erase(m_id);
  }

 private:
  std::shared_ptr<SimVolume::State> m_state;
  uint64_t m_id;
};

// Counts itself in openFolders for its whole life, which blocks RemountVolume. It keeps only an
// identity and resolves its path anew on each call.
class SimFolder final : public Folder {
 public:
  SimFolder(std::shared_ptr<SimVolume::State> state, uint64_t id)
      : m_state(std::move(state)), m_id(id) {
    ++m_state->openFolders;
  }
  ~SimFolder() override { --m_state->openFolders; }

  std::unique_ptr<File> CreateNew(const std::string& name, SystemError* err) override {
    const std::optional<std::string> path = PathOf(name, err);
    return path ? CreateNewAt(m_state, *path, err) : nullptr;
  }
  std::unique_ptr<File> OpenExisting(const std::string& name, SystemError* err) override {
    const std::optional<std::string> path = PathOf(name, err);
    return path ? OpenExistingAt(m_state, *path, false, err) : nullptr;
  }
  std::unique_ptr<File> OpenForUpdate(const std::string& name, SystemError* err) override {
    const std::optional<std::string> path = PathOf(name, err);
    return path ? OpenExistingAt(m_state, *path, true, err) : nullptr;
  }
  // The error from PathOf is dropped; any failure to resolve simply answers false.
  bool DropCachedData(const std::string& name) override {
    SystemError err;
    const std::optional<std::string> path = PathOf(name, &err);
    return path && DropCachedDataAt(m_state, *path);
  }
  bool RemoveFile(const std::string& name, SystemError* err) override {
    const std::optional<std::string> path = PathOf(name, err);
    return path && RemoveFileAt(m_state, *path, err);
  }
  bool AnyNameWithExtension(const std::string& extension) override {
    const std::optional<std::string> dir = Dir();
    return dir && AnyNameWithExtensionAt(m_state, *dir, extension);
  }
  std::vector<std::string> NamesWithExtension(const std::string& extension) override {
    const std::optional<std::string> dir = Dir();
    return dir ? NamesWithExtensionAt(m_state, *dir, extension) : std::vector<std::string>();
  }
  bool VolumeSpace(uint64_t* freeBytes, uint64_t* totalBytes, SystemError* err) override {
    const std::optional<std::string> dir = Dir();
    // The error is set before the &&, so a vanished folder reports ENOENT even though
    // VolumeSpaceAt is never reached.
    if (!dir) *err = ErrorFromErrno(ENOENT);
    return dir && VolumeSpaceAt(m_state, *dir, freeBytes, totalBytes, err);
  }
  bool VolumeId(uint64_t* id, SystemError* err) override {
    const std::optional<std::string> dir = Dir();
    if (!dir) *err = ErrorFromErrno(ENOENT);
    return dir && VolumeIdAt(m_state, *dir, id, err);
  }
  // Reading is allowed on any folder that still exists; writing only on one outside the read-only
  // set.
  bool MayUse(bool forWriting) override {
    const std::optional<std::string> dir = Dir();
    if (!dir) return false;
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return !forWriting || !m_state->IsReadOnlyFolder(*dir);
  }
  bool OnSystemVolume() override {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->systemVolume;
  }
  // An identity can be held by one SimFolderHold at a time; a second hold fails with EBUSY until
  // the first is destroyed.
  bool HoldForRun(std::unique_ptr<FolderHold>* hold, SystemError* err) override {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (!m_state->FolderPath(m_id)) {
      *err = ErrorFromErrno(ENOENT);
      return false;
    }
    if (!m_state->heldFolders.insert(m_id).second) {
      *err = ErrorFromErrno(EBUSY);
      return false;
    }
    *hold = std::make_unique<SimFolderHold>(m_state, m_id);
    return true;
  }
  bool HeldForRun() override {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->heldFolders.count(m_id) != 0;
  }

 private:
  // Takes the State mutex itself, so callers call it before taking their own lock.
  std::optional<std::string> Dir() const;

  // Joins the current folder path and a plain name without doubling the slash at the root: "/"
  // with "x" gives "/x", "/a" with "x" gives "/a/x".
  std::optional<std::string> PathOf(const std::string& name, SystemError* err) const {
    const std::optional<std::string> dir = Dir();
    if (!dir) {
      *err = ErrorFromErrno(ENOENT);
      return std::nullopt;
    }
    if (!IsPlainName(name)) {
      *err = ErrorFromErrno(EINVAL);
      return std::nullopt;
    }
    return *dir == "/" ? "/" + name : *dir + "/" + name;
  }

  std::shared_ptr<SimVolume::State> m_state;
  uint64_t m_id;
};

}  // namespace

// A realBytes of 0, or one not below totalBytes, leaves realSectors 0, meaning no wrap. Less than
// one sector still wraps over one sector. For example, 4096 real bytes wrap every 8 sectors.
SimVolume::SimVolume(uint64_t totalBytes, uint64_t realBytes) : m_state(std::make_shared<State>()) {
  m_state->totalBytes = totalBytes;
  if (realBytes != 0 && realBytes < totalBytes) {
    m_state->realSectors = std::max<uint64_t>(1, realBytes / kSector);
  }
}

SimVolume::~SimVolume() = default;

void SimVolume::AddFolder(const std::string& dir) {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  // Parents come along, as with mkdir -p.
  for (std::string folder = NormaliseDir(dir); !m_state->FolderExists(folder);
       folder = ParentOf(folder)) {
    m_state->AddOne(folder);
  }
}

// Skips capacity, folder, fault and swap checks, but not discardWrites. An existing path gets a
// new node, and the old node's medium sectors are not handed out again.
void SimVolume::PutFile(const std::string& path, std::vector<unsigned char> content) {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  auto node = std::make_shared<FileNode>();
  m_state->StoreAt(*node, 0, content.data(), content.size());
  m_state->files[path] = std::move(node);
}

void SimVolume::PutSizedFile(const std::string& path, uint64_t bytes) {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  auto node = std::make_shared<FileNode>();
  // Only allocates, so the content is what those medium sectors already hold: zeros where nothing
  // was written, or earlier data when a fake capacity wraps them onto used sectors.
  m_state->Allocate(*node, bytes);
  node->size = bytes;
  m_state->files[path] = std::move(node);
}

void SimVolume::CutFile(const std::string& path, uint64_t bytes) {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  // A missing path is ignored, and a larger bytes leaves the size unchanged.
  auto it = m_state->files.find(path);
  // The extents beyond the end stay allocated; reads stop at the size.
  if (it != m_state->files.end()) it->second->size = std::min(it->second->size, bytes);
}

// Goes through the same sector mapping as SimFile::Read but skips flips, faults and call counts.
std::optional<std::vector<unsigned char>> SimVolume::FileContent(const std::string& path) const {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  auto it = m_state->files.find(path);
  if (it == m_state->files.end()) return std::nullopt;
  std::vector<unsigned char> content(it->second->size);
  m_state->Transfer(*it->second, 0, content.data(), nullptr, content.size());
  return content;
}

bool SimVolume::Exists(const std::string& path) const {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  return m_state->files.count(path) != 0;
}

// A missing file is ignored; writing past the end grows the file without any capacity check.
void SimVolume::PatchFile(const std::string& path, uint64_t offset,
                          const std::vector<unsigned char>& bytes) {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  auto it = m_state->files.find(path);
  if (it == m_state->files.end()) return;
  m_state->StoreAt(*it->second, offset, bytes.data(), bytes.size());
}

void SimVolume::SetWriteLimit(uint64_t bytes) {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  m_state->writeLimit = bytes;
}

void SimVolume::FlipBits(const std::string& path, uint64_t sector, uint32_t byteInSector,
                         uint8_t mask) {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  auto it = m_state->files.find(path);
  if (it == m_state->files.end()) return;
  // The modulo keeps the byte inside its sector, so 600 becomes 88. A flip past the end is kept,
  // but Read applies it only when a read covers it.
  it->second->flips.push_back(Flip{sector, byteInSector % 512u, mask});
}

// Faults are matched in the order they were added; the unit is stored for every op but compared
// only for reads and writes.
void SimVolume::FailAt(Op op, const std::string& path, uint64_t unit, SystemError err) {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  m_state->failures.push_back(Failure{op, path, unit, err});
}

void SimVolume::HoldOpen(const std::string& path, bool held) {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  // Setting held to false keeps the entry but unblocks the path.
  m_state->heldByOthers[path] = held;
}

void SimVolume::SetVolumeQueryFails(bool failing) {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  m_state->volumeQueryFails = failing;
}

void SimVolume::SetSystemVolume(bool system) {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  m_state->systemVolume = system;
}

void SimVolume::SetReadOnlyFolder(const std::string& dir, bool readOnly) {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  // The mark goes on the folder's identity, so it follows a rename; an unknown folder is ignored.
  const auto found = m_state->folders.find(NormaliseDir(dir));
  if (found == m_state->folders.end()) return;
  if (readOnly) {
    m_state->readOnlyFolders.insert(found->second);
  } else {
    m_state->readOnlyFolders.erase(found->second);
  }
}

void SimVolume::SetDirectIo(bool direct) {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  m_state->direct = direct;
}

std::vector<std::string> SimVolume::FilePaths() const {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  std::vector<std::string> paths;
  // The paths come out sorted, as the map keeps them.
  for (const auto& [path, node] : m_state->files) paths.push_back(path);
  return paths;
}

void SimVolume::SetCacheDropGuaranteed(bool guaranteed) {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  m_state->cacheDropGuaranteed = guaranteed;
}

void SimVolume::SetDiscardWrites(bool discarding) {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  m_state->discardWrites = discarding;
}

uint64_t SimVolume::CallCount(Op op) const {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  auto it = m_state->calls.find(op);
  // An op that was never called answers 0.
  return it == m_state->calls.end() ? 0 : it->second;
}

namespace {

std::optional<std::string> SimFolder::Dir() const {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  return m_state->FolderPath(m_id);
}

}  // namespace

std::unique_ptr<Folder> SimVolume::OpenFolder(const std::string& path, SystemError* err) {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  auto it = m_state->folders.find(NormaliseDir(path));
  if (it == m_state->folders.end()) {
    *err = ErrorFromErrno(m_state->files.count(path) ? ENOTDIR : ENOENT);
    return nullptr;
  }
  return std::make_unique<SimFolder>(m_state, it->second);
}

void SimVolume::OfferRemount(const std::string& mountPoint, const std::string& newMountPoint) {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  // A new offer replaces any earlier one.
  m_state->remount = State::Remount{NormaliseDir(mountPoint), NormaliseDir(newMountPoint)};
}

// Needs an offer covering path (the mount point or something below it), no open Folder and no file
// open through this volume. With from "/m/a" and to "/m/b", path "/m/a/x" yields newPath "/m/b/x".
// The offer then points at the new place, so a further remount starts from there.
bool SimVolume::RemountVolume(const std::string& path, std::string* newPath) {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  ++m_state->calls[Op::kRemount];
  if (!m_state->remount) return false;
  const auto& [from, to] = *m_state->remount;
  const std::string dir = NormaliseDir(path);
  if (dir != from && dir.rfind(from + "/", 0) != 0) return false;
  // A real unmount fails while anything of the volume is open.
  if (m_state->openFolders.load() != 0) return false;
  for (const auto& [name, node] : m_state->files) {
    if (node->openHere) return false;
  }
  // When to equals from nothing moves; otherwise the rename's own checks, such as a free target
  // and a present parent, can still refuse.
  if (to != from && !m_state->Rename(from, to)) return false;
  *newPath = to + dir.substr(from.size());
  m_state->remount->mountPoint = to;
  return true;
}

bool SimVolume::RenameFolder(const std::string& from, const std::string& to) {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  return m_state->Rename(from, to);
}

void SimVolume::SwapFolderAfterCreate(const std::string& trigger, const std::string& from,
                                      const std::string& to) {
  std::lock_guard<std::mutex> lock(m_state->mutex);
  m_state->swaps.push_back(State::Swap{trigger, from, to});
}

// Texts are keyed by errno value; any code not listed, such as EWOULDBLOCK or ENOTDIR, gets its
// number instead.
std::string SimVolume::ErrorText(const SystemError& err) {
  // Fixed texts, so that tests see the same words on every system.
  switch (err.code) {
    case 0: return "Success";
    case ENOENT: return "No such file or directory";
    case EIO: return "Input/output error";
    case EBADF: return "Bad file descriptor";
    case EBUSY: return "Device or resource busy";
    case EACCES: return "Permission denied";
    case EEXIST: return "File exists";
    case EISDIR: return "Is a directory";
    case EINVAL: return "Invalid argument";
    case ENOSPC: return "No space left on device";
    default: return "Unknown error " + std::to_string(err.code);
  }
}

}  // namespace zandrel
