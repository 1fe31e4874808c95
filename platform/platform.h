// The operating-system services the engine uses: files for unbuffered
// transfers, the folder's volume, the error text of a failed call.
//
// Three backends: PosixPlatform and Win32Platform (the real medium of each
// system, posix_platform.h, win32_platform.h) and SimVolume (an in-memory
// medium with faults of its own, sim_volume.h). FaultInjectingPlatform
// (fault_injecting_platform.h) forwards to any of them and fails chosen
// calls. OS headers appear only in the backends. A contract test suite runs
// against every backend, so the simulated medium cannot drift from the real
// one.
//
// A run reaches files only through a Folder: Platform::OpenFolder is the one
// call that takes a path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zandrel {

class TransferQueue;

// What the engine needs to know about a failed call. The native code and the
// system's text for it are kept for the user; decisions look at `condition`.
enum class ErrorCondition {
  kNone,
  kDiskFull,          // no space left on the medium (also: quota exceeded)
  kFileNotFound,      // the file (or a folder on its path) does not exist
  kFileExists,        // create-new found the name taken
  kAccessDenied,      // permissions, read-only filesystem
  kSharingViolation,  // another run or program holds the file
  kIoError,           // the medium failed the transfer
  kOther,
};

struct SystemError {
  ErrorCondition condition = ErrorCondition::kNone;
  // Native error number (errno on POSIX). Printed as "Code %u".
  uint32_t code = 0;
};

// One open test file. Reads may run on several threads at once; every other
// call needs the file to itself. Destroying an open file closes it without a
// flush.
class File {
 public:
  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  virtual ~File() = default;

  // Transfers `len` bytes (a multiple of the page size); `buffer` must be
  // page-aligned.
  // Read: at `offset` (a multiple of the page size); *got receives the count
  // read, 0 at or past the end of the file, fewer than `len` across the end.
  // Write: at the current position, which then advances; the whole length or
  // a failure.
  virtual bool Read(void* buffer, size_t len, uint64_t offset, size_t* got,
                    SystemError* err) = 0;
  virtual bool Write(const void* buffer, size_t len, SystemError* err) = 0;

  // Puts the file's data on the medium (fsync). After it, a file opened
  // without direct I/O also drops its cached pages, so the next read of it
  // comes from the medium.
  virtual bool Flush(SystemError* err) = 0;

  // Closes the file; later calls other than the destructor are not allowed.
  virtual bool Close(SystemError* err) = 0;

  virtual bool Size(uint64_t* bytes, SystemError* err) = 0;

  // Asks the file system to set aside the space of a new file up to byte
  // `end` for the writes to come, so that writes in flight together still
  // get their blocks in the file's order. The file's length stays as it
  // is, and what was set aside and not written is given back when the file
  // closes. Only a hint: where the file system cannot, nothing changes.
  virtual void Reserve(uint64_t end) { (void)end; }

  // False when the filesystem refused direct I/O and the backend fell back to
  // buffered transfers that drop the file's cached pages around every use.
  virtual bool IsDirect() const = 0;

  // A queue for up to `depth` transfers of this file in flight at once
  // (transfer_queue.h). By default Read and Write run on threads of the
  // queue; a backend with a native queue of the system overrides it.
  virtual std::unique_ptr<TransferQueue> Queue(size_t depth);
};

// A run's claim on its folder (Folder::HoldForRun). Destroying it sets the
// folder free; it may outlive the Folder that granted it.
class FolderHold {
 public:
  FolderHold() = default;
  FolderHold(const FolderHold&) = delete;
  FolderHold& operator=(const FolderHold&) = delete;
  virtual ~FolderHold() = default;
};

// The file through which the real backends hold a folder for a run. Never a
// test file's or a canary's name. It lives only while a run holds the
// folder; one that a killed process left behind holds nothing and is taken
// over by the next run.
inline constexpr const char* kFolderHoldName = "zandrel-run.lock";

// The target folder of a run, opened once by Platform::OpenFolder. Every
// file call takes a plain name directly in the folder (IsPlainName in
// folder_names.h; any other name fails with kOther, and DropCachedData
// answers false) and reaches the folder that was opened, even when its path
// was renamed or replaced by a link to another folder meanwhile: a swapped
// path cannot redirect a run.
//
// Thread safety: used by one thread at a time. Ownership: the caller owns
// the Folder; files it opened may outlive it, and it must not outlive the
// Platform that opened it.
class Folder {
 public:
  Folder() = default;
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  virtual ~Folder() = default;

  // Creates the file `name` for reading and writing with unbuffered
  // transfers. Fails with kFileExists when the name exists (a folder or a
  // symbolic link, even a dangling one, included), never follows a symbolic
  // link, and takes an exclusive lock so that no other run can open the file
  // meanwhile. Returns null on failure, with *err set; the caller owns the
  // file.
  virtual std::unique_ptr<File> CreateNew(const std::string& name, SystemError* err) = 0;

  // Opens the existing regular file `name` for unbuffered reading, with the
  // same exclusive lock. A missing file fails with kFileNotFound; a folder in
  // its place with kAccessDenied; a file that another run holds with
  // kSharingViolation. Returns null on failure, with *err set.
  virtual std::unique_ptr<File> OpenExisting(const std::string& name, SystemError* err) = 0;

  // Opens the existing regular file `name` like OpenExisting, but for
  // reading and writing: Write starts at the file's beginning and writes
  // over its data in place. For a small file of the run's own (the canary)
  // whose blocks must stay where they are. Same failures as OpenExisting.
  virtual std::unique_ptr<File> OpenForUpdate(const std::string& name, SystemError* err) = 0;

  // Makes the next reads of the file `name` come from the medium rather than
  // from a copy that this system keeps in memory: hands what was written to
  // the file to the medium, then drops every cached copy of its data that
  // the backend can reach, also below the file system (a device or image
  // that a user-space file system driver reads through the system's cache,
  // the backing file of a loop device). Files opened afterwards read the
  // medium; a File already open may not.
  // Returns true only when nothing the backend knows of can serve those
  // reads from memory any more. False when that cannot be guaranteed: no
  // permission to drop a device's cache, a file system driver of unknown
  // behaviour, the file cannot be opened. False is no failure: reads work
  // as before, but may return what was written instead of what the medium
  // holds, and the user must be told. A backend whose reads always go to
  // the device (unbuffered files on a local Windows volume) returns true
  // once the file's data is on the medium; on a network share or a
  // user-mode file system it returns false, as their own caches may answer.
  virtual bool DropCachedData(const std::string& name) = 0;

  // Deletes the file `name`. Callers delete only files that they created
  // themselves in this run. A missing file fails with kFileNotFound.
  virtual bool RemoveFile(const std::string& name, SystemError* err) = 0;

  // True when some name directly in the folder has the extension
  // `extension` (HasExtension in folder_names.h). Any failure reads as
  // false.
  virtual bool AnyNameWithExtension(const std::string& extension) = 0;

  // The names directly in the folder that have the extension `extension`
  // (as AnyNameWithExtension matches them), in no particular order. Any
  // failure reads as none.
  virtual std::vector<std::string> NamesWithExtension(const std::string& extension) = 0;

  // Bytes free for the caller and total bytes of the volume that holds the
  // folder. Either pointer may be null when the caller needs only the other
  // figure.
  virtual bool VolumeSpace(uint64_t* freeBytes, uint64_t* totalBytes, SystemError* err) = 0;

  // An identity of the volume that holds the folder (device number on
  // POSIX), so that a run can notice that its folder moved to another
  // volume, as an empty mount point does when the medium is unmounted.
  // Fails with kFileNotFound once the folder was removed.
  virtual bool VolumeId(uint64_t* id, SystemError* err) = 0;

  // Claims the folder for one run, so that no second run, of this process or
  // of another one, starts in it while *hold lives; the claim ends with the
  // hold, also when the process dies. Fails with kSharingViolation while
  // another hold lives. The real backends keep kFolderHoldName open and
  // locked for it; where the folder admits no such file (a read-only medium,
  // no permission to create files), the hold is granted without excluding
  // anyone, since no run can write there either.
  virtual bool HoldForRun(std::unique_ptr<FolderHold>* hold, SystemError* err) = 0;

  // True while a hold of some run lives on the folder. Takes none and
  // creates nothing; a hold taken at the very moment of the look may be
  // refused as though the folder were held.
  virtual bool HeldForRun() = 0;

  // Whether the system's permissions let this process list the folder and
  // reach its files, and with `forWriting` also create files in it. The
  // calls above would read a folder that cannot be listed as one without
  // test files, so front ends ask first (folder_access.h).
  virtual bool MayUse(bool forWriting) = 0;

  // Whether the folder lies on the volume that holds the running system:
  // on POSIX the volume of `/` or of the user's home folder, on Windows the
  // volume of the Windows folder. Told by the volumes' identities, never by
  // the paths, so a link or a mount point cannot hide it. Filling that
  // volume can stop the system, so front ends ask before a write test
  // there. A failed query reads as false.
  virtual bool OnSystemVolume() = 0;
};

// The file system of one backend. Thread-safe: every call may run on any
// thread.
class Platform {
 public:
  Platform() = default;
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;
  virtual ~Platform() = default;

  // Opens the folder `path` (following a symbolic link there: the user chose
  // the path) for the calls of Folder. A missing folder, or a file in its
  // place, fails with kFileNotFound. Holding the folder may keep its volume
  // from being unmounted (or, on Windows, the folder from being renamed or
  // removed), so callers hold it only for one run or one status query.
  // Returns null on failure, with *err set; the caller owns the folder.
  virtual std::unique_ptr<Folder> OpenFolder(const std::string& path, SystemError* err) = 0;

  // The system's description of an error, in the system's language, without
  // a trailing line break.
  virtual std::string ErrorText(const SystemError& err) = 0;

  // Path separator of the platform ('/' on POSIX).
  virtual char Separator() const = 0;

  // Unmounts the file system that holds the folder `path` and mounts it
  // again, by a way that the system offers this user (POSIX: the desktop's
  // disk service, udisks, for a user other than root on a block device
  // that udisks manages), so that no cache of the system holds its data any
  // more: the first read of each file afterwards comes from the medium, even
  // where DropCachedData cannot promise it. For when DropCachedData answers
  // false. No folder or file of the volume may be open (they would keep it
  // busy). On success *newPath is the folder's path now: the mount point may
  // have changed, the path below it stays. False when no such way is
  // offered (the default, and Windows) or a step failed; the file system is
  // then mounted as before, or (when mounting it again failed) not at all.
  // Slow: seconds.
  virtual bool RemountVolume(const std::string& path, std::string* newPath) {
    (void)path;
    (void)newPath;
    return false;
  }
};

// The real file system of this machine. Lives for the whole process.
Platform& SystemPlatform();

}  // namespace zandrel
