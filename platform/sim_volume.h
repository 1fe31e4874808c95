// An in-memory medium for tests: one volume holding files in folders, with
// faults to inject. It implements the same contract as the real backend
// (platform.h): create-new, open-existing, exclusive use, volume space,
// extension search, error texts, folders held for a run (kept in the volume,
// without a file).
//
// Faults:
//  - a real capacity: writes beyond it fail with kDiskFull (a write that does
//    not fit transfers nothing);
//  - a fake capacity: the volume reports `reportedBytes` as its size and
//    accepts data up to it, but stores only `realBytes`: every byte is kept
//    at (position on the medium) mod realBytes, so data written beyond the
//    real size overwrite earlier data, as on a counterfeit stick. The medium
//    position of a file's byte is the order in which bytes were allocated;
//  - flipped bits in chosen sectors of a chosen file, applied on read;
//  - chosen failures of create, open, read, write, flush or close at a given
//    file name and unit index (for a write the n-th Write call on that file,
//    for a read the unit its offset falls in, offset / length; counted from
//    0), with a given error;
//  - a file held open by another program;
//  - a cache that cannot be dropped (DropCachedData answers false), and a
//    remount that a run may ask for instead (OfferRemount);
//  - a medium that acknowledges every write and stores nothing;
//  - folders the user may only read.
//
// Thread-safe: a test thread may inject faults while a worker transfers.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace zandrel {

class SimVolume : public Platform {
 public:
  // kUpdate: OpenForUpdate (kOpen counts OpenExisting alone); kRemount:
  // RemountVolume.
  enum class Op { kCreate, kOpen, kRead, kWrite, kFlush, kClose, kDropCache, kRemove, kUpdate, kRemount };

  // totalBytes: what the volume reports as its size; realBytes: what it
  // stores (0 = same as totalBytes). Free space = totalBytes minus the bytes
  // of all files (rounded up to whole 512-byte sectors).
  explicit SimVolume(uint64_t totalBytes, uint64_t realBytes = 0);
  ~SimVolume() override;

  // Folders must exist for files to be created in them. "/" exists. Each
  // folder has an identity of its own, kept when it is renamed.
  void AddFolder(const std::string& dir);

  // Moves the folder `from`, with all it holds, to the free path `to`, as
  // rename(2). An open Folder follows it. False when `from` is missing (or
  // "/"), `to` is taken or its parent is missing.
  bool RenameFolder(const std::string& from, const std::string& to);

  // Once a file whose path begins with `trigger` has been created: renames
  // the folder `from` to `to` and puts a new empty folder at `from`, as a
  // user who swaps the path of a running test. One-shot. Faults stay with
  // their paths.
  void SwapFolderAfterCreate(const std::string& trigger, const std::string& from,
                             const std::string& to);

  // Puts a file straight onto the volume, bypassing faults.
  void PutFile(const std::string& path, std::vector<unsigned char> content);
  // The same for a file of `bytes` bytes that takes its space but writes
  // nothing: it holds what the medium held there (zeros on a fresh one), and
  // a large file costs no memory.
  void PutSizedFile(const std::string& path, uint64_t bytes);
  // A copy of a file's content as the medium holds it (aliasing applied,
  // bit flips not applied); nullopt when missing.
  std::optional<std::vector<unsigned char>> FileContent(const std::string& path) const;
  bool Exists(const std::string& path) const;
  // The paths of all files, in order.
  std::vector<std::string> FilePaths() const;
  // Shortens a stored file to `bytes` in place, also while a File has it
  // open, as another program's truncate does; bypasses faults.
  void CutFile(const std::string& path, uint64_t bytes);
  // Changes bytes of a stored file (for example to corrupt a sector).
  void PatchFile(const std::string& path, uint64_t offset, const std::vector<unsigned char>& bytes);

  // Makes writes fail with kDiskFull once the volume's stored data would
  // exceed `bytes` (independent of the reported size).
  void SetWriteLimit(uint64_t bytes);

  // Flips `mask` into byte `byteInSector` of sector `sector` of `path` on
  // every read.
  void FlipBits(const std::string& path, uint64_t sector, uint32_t byteInSector, uint8_t mask);

  // The next time `op` reaches file `path` at unit `unit` (ignored for
  // create, open, flush, close), it fails with `err`. One-shot.
  void FailAt(Op op, const std::string& path, uint64_t unit, SystemError err);

  // Marks `path` as held open by another program: opening it fails with
  // kSharingViolation until released; creating it (when the name is free)
  // makes the empty file and then fails the same way, as the real medium
  // does when another run opens a new file before its creator locked it.
  void HoldOpen(const std::string& path, bool held);

  // Makes VolumeSpace and VolumeId fail (the medium is gone) when `failing`.
  void SetVolumeQueryFails(bool failing);

  // While `system`, every folder of the volume reports OnSystemVolume(), as
  // the disk that holds the running system. Default: false.
  void SetSystemVolume(bool system);

  // Takes away (or gives back) the permission to create files in the folder
  // `dir`: MayUse(true) answers false for it and creating a file there fails
  // with kAccessDenied, as in a folder the user may only read.
  void SetReadOnlyFolder(const std::string& dir, bool readOnly);

  // Files opened or created from now on report IsDirect() == `direct`, as on
  // a filesystem that refuses direct I/O. Default: true.
  void SetDirectIo(bool direct);

  // DropCachedData answers `guaranteed` from now on. Default: true.
  void SetCacheDropGuaranteed(bool guaranteed);

  // Offers RemountVolume for the folders under `mountPoint`, as the disk
  // service of a desktop does for its user: it moves them to
  // `newMountPoint` (equal to `mountPoint` for a mount in the same place;
  // the parent must exist), as a medium mounted again elsewhere. Like a real
  // unmount, it fails while a folder or file of the volume is open. Nothing
  // is cached here, so there is nothing else to drop. Off by default.
  void OfferRemount(const std::string& mountPoint, const std::string& newMountPoint);

  // While `discarding`, writes succeed (files grow, space is taken) but the
  // medium keeps its old content, as a worn card that turned read-only
  // without saying so.
  void SetDiscardWrites(bool discarding);

  // Counts of calls, for tests that check what the engine did.
  uint64_t CallCount(Op op) const;

  // Platform. A Folder of this volume must not outlive it.
  std::unique_ptr<Folder> OpenFolder(const std::string& path, SystemError* err) override;
  std::string ErrorText(const SystemError& err) override;
  char Separator() const override { return '/'; }
  bool RemountVolume(const std::string& path, std::string* newPath) override;

  struct State;  // shared with the open files

 private:
  std::shared_ptr<State> m_state;
};

}  // namespace zandrel
