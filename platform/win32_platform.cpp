#include "platform/win32_platform.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

#include "platform/folder_names.h"
#include "platform/windows_volume_class.h"

namespace zandrel {
namespace {

// The storage quota of the user is exhausted; MinGW-w64's headers lack it.
constexpr DWORD kErrorDiskQuotaExceeded = 1295;

bool Fail(SystemError* err, DWORD code) {
  *err = Win32Error(code);
  return false;
}

// Taken right after the failing call, before any clean-up call can replace it.
bool FailWithLastError(SystemError* err) { return Fail(err, GetLastError()); }

class Handle {
 public:
  explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : m_h(h) {}
  ~Handle() { Reset(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return m_h; }
  bool valid() const { return m_h != INVALID_HANDLE_VALUE && m_h != nullptr; }
  HANDLE release() { return std::exchange(m_h, INVALID_HANDLE_VALUE); }
  void Reset(HANDLE h = INVALID_HANDLE_VALUE) {
    if (valid()) CloseHandle(m_h);
    m_h = h;
  }

 private:
  HANDLE m_h;
};

// One transfer at `offset`, waited for; ERROR_SUCCESS or the system's code.
// Overlapped handles take the offset from the OVERLAPPED record, so
// concurrent calls need no shared position. Each transfer waits on an event
// of its own, closed before it returns: the queue's threads are short-lived,
// and MinGW-w64 does not reliably run the destructors of their thread_local
// objects, so an event kept per thread leaked or was closed twice.
DWORD Transfer(HANDLE file, bool write, void* buffer, DWORD len, uint64_t offset, DWORD* done) {
  Handle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!event.valid()) return GetLastError();
  OVERLAPPED ov{};
  ov.Offset = static_cast<DWORD>(offset);
  ov.OffsetHigh = static_cast<DWORD>(offset >> 32);
  ov.hEvent = event.get();
  const BOOL ok = write ? WriteFile(file, buffer, len, nullptr, &ov)
                        : ReadFile(file, buffer, len, nullptr, &ov);
  if (!ok && GetLastError() != ERROR_IO_PENDING) return GetLastError();
  if (!GetOverlappedResult(file, &ov, done, TRUE)) return GetLastError();
  return ERROR_SUCCESS;
}

class Win32File final : public File {
 public:
  Win32File(HANDLE handle, bool writable) : m_handle(handle), m_writable(writable) {}

  bool Read(void* buffer, size_t len, uint64_t offset, size_t* got, SystemError* err) override {
    auto* bytes = static_cast<unsigned char*>(buffer);
    size_t total = 0;
    while (total < len) {
      const DWORD chunk = static_cast<DWORD>(std::min<size_t>(len - total, kMaxChunk));
      DWORD n = 0;
      const DWORD code = Transfer(m_handle.get(), false, bytes + total, chunk, offset + total, &n);
      if (code != ERROR_SUCCESS) {
        if (code == ERROR_HANDLE_EOF) break;  // at or past the end
        return Fail(err, code);
      }
      total += n;
      if (n < chunk) break;  // the file's tail
    }
    *got = total;
    return true;
  }

  bool Write(const void* buffer, size_t len, SystemError* err) override {
    auto* bytes = static_cast<unsigned char*>(const_cast<void*>(buffer));
    size_t done = 0;
    while (done < len) {
      const DWORD chunk = static_cast<DWORD>(std::min<size_t>(len - done, kMaxChunk));
      DWORD n = 0;
      DWORD code = Transfer(m_handle.get(), true, bytes + done, chunk, m_position + done, &n);
      // A write that moved nothing without an error is a full medium.
      if (code == ERROR_SUCCESS && n == 0) code = ERROR_DISK_FULL;
      if (code != ERROR_SUCCESS) {
        if (done > 0) UndoPartialWrite();
        return Fail(err, code);
      }
      done += n;
    }
    m_position += len;
    return true;
  }

  bool Flush(SystemError* err) override {
    if (!FlushFileBuffers(m_handle.get())) return FailWithLastError(err);
    return true;
  }

  bool Close(SystemError* err) override {
    if (!CloseHandle(m_handle.release())) return FailWithLastError(err);
    return true;
  }

  bool Size(uint64_t* bytes, SystemError* err) override {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(m_handle.get(), &size)) return FailWithLastError(err);
    *bytes = static_cast<uint64_t>(size.QuadPart);
    return true;
  }

  bool IsDirect() const override { return true; }

 private:
  // ReadFile and WriteFile count in 32 bits; stay well below, in whole MByte.
  static constexpr size_t kMaxChunk = size_t{1} << 30;

  // A failed write leaves the file as long as before the call. Only files
  // this run created are writable, so only they are ever cut.
  void UndoPartialWrite() {
    if (!m_writable) return;
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(m_position);
    SetFileInformationByHandle(m_handle.get(), FileEndOfFileInfo, &end, sizeof end);
  }

  Handle m_handle;
  bool m_writable;
  uint64_t m_position = 0;
};

// FNV-1a over a volume's GUID path.
uint64_t HashText(const std::wstring& text) {
  uint64_t hash = 0xcbf29ce484222325ULL;
  for (wchar_t c : text) {
    hash ^= static_cast<uint16_t>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

// A folder path with one trailing backslash, as the volume queries want it.
std::wstring WithTrailingBackslash(std::wstring path) {
  if (path.empty() || path.back() != L'\\') path.push_back(L'\\');
  return path;
}

// The path the system resolves an open handle to, on the volume's device
// ("\\Device\\HarddiskVolume3\\tests"): exact per volume, and it needs no
// drive letter nor the mount manager (volumes of some image mounters are not
// registered with it). Empty when it cannot, with GetLastError set.
// ERROR_MORE_DATA: the system cannot tell paths this long (Wine's answer
// beyond MAX_PATH; Windows takes the buffer below).
std::wstring FinalPathOf(HANDLE handle, DWORD nameFlag) {
  std::wstring path(32768, L'\0');
  const DWORD n = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                            nameFlag | VOLUME_NAME_NT);
  if (n == 0 || n >= path.size()) return std::wstring();
  path.resize(n);
  return path;
}

bool SamePathNoCase(const std::wstring& a, const std::wstring& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
           return std::towlower(x) == std::towlower(y);
         });
}

// How long an open of an existing file waits for another program's handle.
constexpr int kSharingRetries = 20;
constexpr DWORD kSharingRetryMs = 50;

// `expectedParent`: the final path of the folder the file must lie in, told
// with `nameFlag`; empty for a file opened by its path alone.
enum class OpenMode { kCreate, kRead, kUpdate };

std::unique_ptr<File> OpenWide(const std::wstring& wide, OpenMode mode,
                               const std::wstring& expectedParent, DWORD nameFlag,
                               SystemError* err) {
  const bool create = mode == OpenMode::kCreate;
  // DELETE: a new file that turns out to lie elsewhere is taken back.
  const DWORD access = create                      ? GENERIC_READ | GENERIC_WRITE | DELETE
                       : mode == OpenMode::kUpdate ? GENERIC_READ | GENERIC_WRITE
                                                   : GENERIC_READ;
  const DWORD disposition = create ? CREATE_NEW : OPEN_EXISTING;
  const DWORD flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_NO_BUFFERING | FILE_FLAG_OVERLAPPED;
  Handle handle(CreateFileW(wide.c_str(), access, 0, nullptr, disposition, flags, nullptr));
  // Virus scanners and sync tools open a file that was just closed for a
  // moment; a verify waits for them rather than failing.
  for (int retry = 0; !create && !handle.valid() && retry < kSharingRetries; ++retry) {
    if (GetLastError() != ERROR_SHARING_VIOLATION) break;
    Sleep(kSharingRetryMs);
    handle.Reset(CreateFileW(wide.c_str(), access, 0, nullptr, disposition, flags, nullptr));
  }
  if (!handle.valid()) {
    FailWithLastError(err);
    return nullptr;
  }
  if (GetFileType(handle.get()) != FILE_TYPE_DISK) {
    Fail(err, ERROR_BAD_FILE_TYPE);
    return nullptr;
  }
  if (!expectedParent.empty()) {
    // A junction swapped in on the path leads elsewhere than the folder
    // that the run holds.
    // Where the system cannot tell a path this long, nothing can be compared.
    const std::wstring final = FinalPathOf(handle.get(), nameFlag);
    const DWORD code = final.empty() ? GetLastError() : ERROR_SUCCESS;
    const size_t slash = final.rfind(L'\\');
    const bool elsewhere =
        code == ERROR_SUCCESS &&
        (slash == std::wstring::npos || !SamePathNoCase(final.substr(0, slash), expectedParent));
    if (elsewhere || (code != ERROR_SUCCESS && code != ERROR_MORE_DATA)) {
      // A new file that cannot be placed in the folder is taken back; the
      // user sees why the system could not tell its path.
      if (create) {
        FILE_DISPOSITION_INFO dispose{};
        dispose.DeleteFile = TRUE;
        SetFileInformationByHandle(handle.get(), FileDispositionInfo, &dispose, sizeof dispose);
      }
      Fail(err, elsewhere ? ERROR_CANT_ACCESS_FILE : code);
      return nullptr;
    }
  }
  return std::make_unique<Win32File>(handle.release(), create);
}

// The root of the volume that holds `path` (a "\\?\" path) in the form
// the volume queries take: "E:\", "\\server\share\", a folder mount point
// or a volume GUID path, with a trailing backslash. Empty when the system
// cannot tell.
std::wstring VolumeRootOf(const std::wstring& path) {
  std::wstring root(path.size() + 2, L'\0');
  if (!GetVolumePathNameW(path.c_str(), root.data(), static_cast<DWORD>(root.size()))) return {};
  root.resize(wcslen(root.c_str()));
  if (root.rfind(L"\\\\?\\UNC\\", 0) == 0) {
    root = L"\\\\" + root.substr(8);
  } else if (root.rfind(L"\\\\?\\", 0) == 0 && root.size() > 5 && root[5] == L':') {
    root.erase(0, 4);
  }
  return root.empty() ? root : WithTrailingBackslash(root);
}

// Whether unbuffered reads of the open file `handle` at `path` go to the
// medium rather than to a cache beyond this PC (windows_volume_class.h).
bool ReadsReachMedium(HANDLE handle, const std::wstring& path) {
  wchar_t fileSystem[MAX_PATH + 1] = {};
  if (!GetVolumeInformationByHandleW(handle, nullptr, 0, nullptr, nullptr, nullptr, fileSystem,
                                     static_cast<DWORD>(std::size(fileSystem)))) {
    return false;
  }
  const std::wstring root = VolumeRootOf(path);
  return !root.empty() &&
         UnbufferedReadsReachMedium(NarrowToUtf8(fileSystem), GetDriveTypeW(root.c_str()));
}

bool FlushWide(const std::wstring& wide) {
  // Test files are read with FILE_FLAG_NO_BUFFERING, which bypasses this
  // PC's cache: data still on its way to the medium matters, and whether
  // something beyond this PC may answer the reads.
  Handle writable(CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (writable.valid()) {
    return FlushFileBuffers(writable.get()) != 0 && ReadsReachMedium(writable.get(), wide);
  }
  // A write-protected medium holds nothing that waits to be written.
  const DWORD code = GetLastError();
  if (code != ERROR_ACCESS_DENIED && code != ERROR_WRITE_PROTECT) return false;
  Handle readable(CreateFileW(wide.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  return readable.valid() && ReadsReachMedium(readable.get(), wide);
}

bool AnyNameIn(const std::wstring& folder, const std::string& extension) {
  // Every name is looked at: a pattern "*.zdl" would also match the short
  // 8.3 name of, say, "a.zdlx".
  WIN32_FIND_DATAW entry{};
  HANDLE find = FindFirstFileW((WithTrailingBackslash(folder) + L"*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return false;
  bool found = false;
  do {
    if (HasExtension(NarrowToUtf8(entry.cFileName), extension)) {
      found = true;
      break;
    }
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  return found;
}

std::vector<std::string> NamesIn(const std::wstring& folder, const std::string& extension) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW entry{};
  HANDLE find = FindFirstFileW((WithTrailingBackslash(folder) + L"*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    std::string name = NarrowToUtf8(entry.cFileName);
    if (HasExtension(name, extension)) names.push_back(std::move(name));
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  return names;
}

bool SpaceOf(const std::wstring& folder, uint64_t* freeBytes, uint64_t* totalBytes,
             SystemError* err) {
  ULARGE_INTEGER available{};
  ULARGE_INTEGER total{};
  if (!GetDiskFreeSpaceExW(WithTrailingBackslash(folder).c_str(), &available, &total, nullptr)) {
    return FailWithLastError(err);
  }
  if (freeBytes != nullptr) *freeBytes = available.QuadPart;
  if (totalBytes != nullptr) *totalBytes = total.QuadPart;
  return true;
}

// The serial number of the volume that holds the open folder: a drive letter
// given to another medium, or a pulled stick, changes or fails it.
bool VolumeIdOf(HANDLE handle, const std::wstring& folder, uint64_t* id, SystemError* err) {
  DWORD serial = 0;
  if (!GetVolumeInformationByHandleW(handle, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0)) {
    return FailWithLastError(err);
  }
  // Two media may share a serial number (copied images); the volume's GUID
  // path tells them apart where the system has one (not for network shares).
  uint64_t guidHash = 0;
  const std::wstring mountPoint = VolumeRootOf(folder);
  wchar_t guidPath[64] = {};
  if (!mountPoint.empty() &&
      GetVolumeNameForVolumeMountPointW(mountPoint.c_str(), guidPath,
                                        static_cast<DWORD>(std::size(guidPath)))) {
    guidHash = HashText(guidPath);
  }
  *id = (guidHash << 32) ^ serial;
  return true;
}

// The serial number and the device of the volume that holds an open file or
// folder, as one text; nothing when either cannot be read.
std::optional<std::wstring> VolumeKeyOf(HANDLE handle) {
  DWORD serial = 0;
  if (!GetVolumeInformationByHandleW(handle, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0)) {
    return std::nullopt;
  }
  const std::wstring full = FinalPathOf(handle, FILE_NAME_NORMALIZED);
  if (full.empty()) return std::nullopt;
  // "\\Device\\HarddiskVolume3\\Windows": the device is up to the third
  // backslash.
  size_t end = full.find(L'\\', 1);
  if (end != std::wstring::npos) end = full.find(L'\\', end + 1);
  return std::to_wstring(serial) + L"|" + full.substr(0, end);
}

// The folder held through kFolderHoldName, opened without sharing: every
// other open of it fails with ERROR_SHARING_VIOLATION. The system deletes
// the file once the handle is closed, also when the process dies.
class Win32FolderHold final : public FolderHold {
 public:
  explicit Win32FolderHold(HANDLE handle) : m_handle(handle) {}

 private:
  Handle m_handle;
};

bool HoldFolderAt(const std::wstring& path, std::unique_ptr<FolderHold>* hold, SystemError* err) {
  // Only a file this run creates is deleted on close; one that was there
  // already (left by a run that was killed on a system that could not
  // delete it) is held as it is and stays.
  Handle handle(CreateFileW(path.c_str(), GENERIC_READ | DELETE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  if (!handle.valid() && GetLastError() == ERROR_FILE_EXISTS) {
    handle.Reset(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
  }
  if (!handle.valid()) {
    const DWORD code = GetLastError();
    // A write-protected medium or a folder without the right to add files:
    // no run can write there either. Access is also denied for a file
    // whose last holder is closing it.
    if (code == ERROR_WRITE_PROTECT || code == ERROR_ACCESS_DENIED) {
      *hold = std::make_unique<Win32FolderHold>(INVALID_HANDLE_VALUE);
      return true;
    }
    return Fail(err, code);
  }
  *hold = std::make_unique<Win32FolderHold>(handle.release());
  return true;
}

bool FolderHeldAt(const std::wstring& path) {
  // Asking for read access meets the holder's share mode; every sharing is
  // offered, so only a hold refuses it.
  Handle handle(CreateFileW(path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  return !handle.valid() && GetLastError() == ERROR_SHARING_VIOLATION;
}

// The folder handle is shared for reading and writing but not for deletion:
// while a run holds it, the folder can be neither renamed nor removed, so
// its path keeps leading to it. Files are opened by that path and checked
// against the folder after the open.
class Win32Folder final : public Folder {
 public:
  Win32Folder(HANDLE handle, std::wstring path, std::wstring finalPath, DWORD nameFlag)
      : m_handle(handle),
        m_path(std::move(path)),
        m_finalPath(std::move(finalPath)),
        m_nameFlag(nameFlag) {}

  std::unique_ptr<File> CreateNew(const std::string& name, SystemError* err) override {
    std::wstring wide;
    if (!PathOf(name, &wide, err)) return nullptr;
    return OpenWide(wide, OpenMode::kCreate, m_finalPath, m_nameFlag, err);
  }
  std::unique_ptr<File> OpenExisting(const std::string& name, SystemError* err) override {
    std::wstring wide;
    if (!PathOf(name, &wide, err)) return nullptr;
    return OpenWide(wide, OpenMode::kRead, m_finalPath, m_nameFlag, err);
  }
  std::unique_ptr<File> OpenForUpdate(const std::string& name, SystemError* err) override {
    std::wstring wide;
    if (!PathOf(name, &wide, err)) return nullptr;
    return OpenWide(wide, OpenMode::kUpdate, m_finalPath, m_nameFlag, err);
  }
  bool DropCachedData(const std::string& name) override {
    std::wstring wide;
    SystemError err;
    return PathOf(name, &wide, &err) && FlushWide(wide);
  }
  bool RemoveFile(const std::string& name, SystemError* err) override {
    std::wstring wide;
    if (!PathOf(name, &wide, err)) return false;
    if (!DeleteFileW(wide.c_str())) return FailWithLastError(err);
    return true;
  }
  bool AnyNameWithExtension(const std::string& extension) override {
    return AnyNameIn(m_path, extension);
  }
  std::vector<std::string> NamesWithExtension(const std::string& extension) override {
    return NamesIn(m_path, extension);
  }
  bool VolumeSpace(uint64_t* freeBytes, uint64_t* totalBytes, SystemError* err) override {
    return SpaceOf(m_path, freeBytes, totalBytes, err);
  }
  bool VolumeId(uint64_t* id, SystemError* err) override {
    return VolumeIdOf(m_handle.get(), m_path, id, err);
  }
  bool HoldForRun(std::unique_ptr<FolderHold>* hold, SystemError* err) override {
    std::wstring wide;
    return PathOf(kFolderHoldName, &wide, err) && HoldFolderAt(wide, hold, err);
  }
  bool HeldForRun() override {
    std::wstring wide;
    SystemError err;
    return PathOf(kFolderHoldName, &wide, &err) && FolderHeldAt(wide);
  }
  // Opening the folder once more for the rights asked for lets the system
  // check them against its security settings.
  bool MayUse(bool forWriting) override {
    const DWORD access = FILE_LIST_DIRECTORY | (forWriting ? FILE_ADD_FILE : 0);
    Handle handle(CreateFileW(m_path.c_str(), access,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return handle.valid();
  }
  // The volume of the Windows folder, told by the volume's serial number
  // and its device in the system's namespace ("\\Device\\HarddiskVolume3"),
  // both read through the open handles: a second drive letter (subst), a
  // mount point or a link cannot hide it.
  bool OnSystemVolume() override {
    wchar_t windows[MAX_PATH] = {};
    const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return false;
    Handle system(CreateFileW(windows, FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!system.valid()) return false;
    const std::optional<std::wstring> systemKey = VolumeKeyOf(system.get());
    return systemKey && VolumeKeyOf(m_handle.get()) == systemKey;
  }

 private:
  bool PathOf(const std::string& name, std::wstring* wide, SystemError* err) const {
    std::wstring wideName;
    if (!IsPlainName(name)) return Fail(err, ERROR_INVALID_NAME);
    if (!WidenUtf8(name, &wideName)) return Fail(err, ERROR_NO_UNICODE_TRANSLATION);
    *wide = WithTrailingBackslash(m_path) + wideName;
    return true;
  }

  Handle m_handle;
  std::wstring m_path;
  std::wstring m_finalPath;
  DWORD m_nameFlag;  // how m_finalPath was told; its files are told the same way
};

}  // namespace

SystemError Win32Error(uint32_t code) {
  SystemError err;
  err.code = code;
  switch (code) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case kErrorDiskQuotaExceeded:
      err.condition = ErrorCondition::kDiskFull;
      break;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      err.condition = ErrorCondition::kFileNotFound;
      break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      err.condition = ErrorCondition::kFileExists;
      break;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_PRIVILEGE_NOT_HELD:
      err.condition = ErrorCondition::kAccessDenied;
      break;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      err.condition = ErrorCondition::kSharingViolation;
      break;
    case ERROR_CRC:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_NOT_READY:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_IO_DEVICE:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_DEVICE_REMOVED:
      err.condition = ErrorCondition::kIoError;
      break;
    default:
      err.condition = ErrorCondition::kOther;
      break;
  }
  return err;
}

bool WidenUtf8(const std::string& text, std::wstring* wide) {
  wide->clear();
  if (text.empty()) return true;
  const int size = static_cast<int>(text.size());
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  if (n <= 0) return false;
  wide->resize(static_cast<size_t>(n));
  return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide->data(), n) == n;
}

std::string NarrowToUtf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string text(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), n, nullptr, nullptr);
  return text;
}

bool SystemPath(const std::string& path, std::wstring* result, SystemError* err) {
  std::wstring wide;
  if (path.empty()) return Fail(err, ERROR_PATH_NOT_FOUND);
  if (!WidenUtf8(path, &wide)) return Fail(err, ERROR_NO_UNICODE_TRANSLATION);
  // Already in the system's own form: taken as it is.
  if (wide.rfind(L"\\\\?\\", 0) == 0 || wide.rfind(L"\\\\.\\", 0) == 0) {
    *result = std::move(wide);
    return true;
  }
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(),
                                     nullptr);
    if (n == 0) return FailWithLastError(err);
    if (n < full.size()) {
      full.resize(n);
      break;
    }
    full.resize(n);
  }
  // "\\server\share\..." becomes "\\?\UNC\server\share\...".
  if (full.rfind(L"\\\\", 0) == 0) {
    *result = L"\\\\?\\UNC\\" + full.substr(2);
  } else {
    *result = L"\\\\?\\" + full;
  }
  // The prefixed form reaches 32767 characters; beyond that no call takes it.
  if (result->size() >= 32767) return Fail(err, ERROR_FILENAME_EXCED_RANGE);
  return true;
}

std::unique_ptr<Folder> Win32Platform::OpenFolder(const std::string& path, SystemError* err) {
  std::wstring wide;
  if (!SystemPath(path, &wide, err)) return nullptr;
  Handle handle(CreateFileW(wide.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle.valid()) {
    FailWithLastError(err);
    return nullptr;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle.get(), &info)) {
    FailWithLastError(err);
    return nullptr;
  }
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    Fail(err, ERROR_PATH_NOT_FOUND);  // as a file on the way to a name
    return nullptr;
  }
  // A file server answers the normalised name only when every folder on the
  // share's path may be listed (else ERROR_ACCESS_DENIED); the name as
  // opened still shows where a junction led.
  DWORD nameFlag = FILE_NAME_NORMALIZED;
  std::wstring finalPath = FinalPathOf(handle.get(), nameFlag);
  if (finalPath.empty() && GetLastError() == ERROR_ACCESS_DENIED) {
    nameFlag = FILE_NAME_OPENED;
    finalPath = FinalPathOf(handle.get(), nameFlag);
  }
  if (finalPath.empty() && GetLastError() == ERROR_MORE_DATA) finalPath = wide;
  while (finalPath.size() > 1 && finalPath.back() == L'\\') finalPath.pop_back();
  if (finalPath.empty()) {
    FailWithLastError(err);
    return nullptr;
  }
  return std::make_unique<Win32Folder>(handle.release(), std::move(wide), std::move(finalPath),
                                       nameFlag);
}

std::string Win32Platform::ErrorText(const SystemError& err) {
  wchar_t buffer[1000] = {};
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, err.code, 0, buffer,
                                 static_cast<DWORD>(std::size(buffer)), nullptr);
  std::wstring text(buffer, n);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
    text.pop_back();
  }
  return NarrowToUtf8(text);
}

Platform& SystemPlatform() {
  static Win32Platform platform;
  return platform;
}

}  // namespace zandrel
