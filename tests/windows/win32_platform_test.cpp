// What only the Win32 backend can answer: its names, paths and error codes.
// The contract it shares with the simulated medium is in
// platform_contract_test.cpp.
#include <gtest/gtest.h>
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/test_job.h"
#include "platform/folder_path.h"
#include "platform/system_services.h"
#include "platform/transfer_queue.h"
#include "platform/win32_platform.h"
#include "tests/platform/test_backends.h"
#include "tests/platform/path_calls.h"

namespace zandrel::testing {
namespace {

// One mebibyte (1 << 20 = 1,048,576 bytes), the size of each transfer the tests write and read.
constexpr size_t kUnit = size_t{1} << 20;

// Converts through the backend's own WidenUtf8, so these tests build their wide paths the same way
// the backend does. A failed conversion is recorded as a non-fatal test failure naming the text,
// and the test goes on.
std::wstring Wide(const std::string& text) {
  std::wstring wide;
  EXPECT_TRUE(WidenUtf8(text, &wide)) << text;
  return wide;
}

// Creates a folder behind the backend's back, deep paths included.
void MakeFolderW(const std::wstring& path) {
  // The "\\?\" prefix lifts the MAX_PATH limit but takes the path literally, so callers must pass
  // an absolute path with backslashes only. A folder that already exists counts as made, and a
  // failing ASSERT ends only this helper, not the test.
  ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + path).c_str(), nullptr) ||
              GetLastError() == ERROR_ALREADY_EXISTS)
      << GetLastError();
}

// The names directly in `folder`, as the system lists them.
std::vector<std::wstring> NamesIn(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW entry{};
  // Any failure, a missing folder included, yields an empty list, so callers cannot tell a missing
  // folder from an empty one.
  HANDLE find = FindFirstFileW((L"\\\\?\\" + folder + L"\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    // "." and ".." are dropped so results compare directly against exact lists of names.
    if (std::wcscmp(entry.cFileName, L".") != 0 && std::wcscmp(entry.cFileName, L"..") != 0) {
      names.emplace_back(entry.cFileName);
    }
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  return names;
}

// Writes one unit of test data to a new file at `path` and reads it back.
void WriteAndReadBack(Platform& platform, const std::string& path) {
  const auto data = Unit(kUnit, 3);
  // The data is copied into a transfer buffer because the file's Write and Read take that buffer,
  // not the vector.
  auto buffer = AllocateTransferBuffer(kUnit);
  std::memcpy(buffer.get(), data.data(), kUnit);
  SystemError err;
  auto file = CreateNewAt(platform, path, &err);
  ASSERT_NE(file, nullptr) << path << " code " << err.code;
  ASSERT_TRUE(file->Write(buffer.get(), kUnit, &err)) << err.code;
  ASSERT_TRUE(file->Flush(&err)) << err.code;
  ASSERT_TRUE(file->Close(&err)) << err.code;
  file = OpenExistingAt(platform, path, &err);
  ASSERT_NE(file, nullptr) << path << " code " << err.code;
  // Zeroing before the read makes the compare prove the read filled the buffer, not bytes left
  // from the write.
  std::memset(buffer.get(), 0, kUnit);
  size_t got = 0;
  ASSERT_TRUE(file->Read(buffer.get(), kUnit, 0, &got, &err)) << err.code;
  EXPECT_EQ(got, kUnit);
  EXPECT_EQ(std::memcmp(buffer.get(), data.data(), kUnit), 0);
}

// A backslash is added only when the folder does not already end in one: "E:\stick" with 12 gives
// "E:\stick\12.zdl", while "E:\" with 1 gives "E:\1.zdl".
TEST(Win32Platform, TestFileNamesJoinTheFolderWithABackslash) {
  Win32Platform platform;
  CTestJob job(platform);
  struct Case {
    const char* folder;
    uint64_t n;
    const char* expected;
  };
  const Case cases[] = {
      {"E:\\", 1, "E:\\1.zdl"},
      {"E:\\stick", 12, "E:\\stick\\12.zdl"},
      {"E:\\stick/", 2, "E:\\stick/\\2.zdl"},  // '/' is no separator of this system
      {"\\\\server\\share\\", 3, "\\\\server\\share\\3.zdl"},
  };
  for (const Case& c : cases) {
    job.SetTargetDir(c.folder);
    EXPECT_EQ(job.TestFileName(c.n), c.expected) << c.folder;
  }
}

// ResolvedFolderPath turns what a user typed into the folder actually used. For example,
// "E:\tests\..\other" folds the ".." and yields the first file "E:\other\1.zdl", and "E:/tests/"
// loses its slashes and trailing separator before TestFileName adds one back.
TEST(Win32Platform, TypedFoldersResolveToThePathThatIsTested) {
  Win32Platform platform;
  CTestJob job(platform);
  struct Case {
    const char* typed;
    const char* firstFile;
  };
  const Case cases[] = {
      {"E:", "E:\\1.zdl"},  // the root, not the drive's current folder
      {"E:/tests/", "E:\\tests\\1.zdl"},
      {"E:\\tests\\..\\other", "E:\\other\\1.zdl"},
      {"E:\\", "E:\\1.zdl"},
      {"\\\\server\\share", "\\\\server\\share\\1.zdl"},
      {"\\\\?\\E:\\x", "\\\\?\\E:\\x\\1.zdl"},
  };
  for (const Case& c : cases) {
    const std::string resolved = ResolvedFolderPath(c.typed);
    job.SetTargetDir(resolved.c_str());
    EXPECT_EQ(job.TestFileName(1), c.firstFile) << c.typed;
  }
}

// Win32Error keeps the raw code in err.code and maps it to a condition. Several codes share one
// condition, and a code outside the known ones, such as ERROR_INVALID_PARAMETER, falls to kOther.
TEST(Win32Platform, ErrorCodesMapToTheConditionsTheEngineDecidesOn) {
  struct Case {
    uint32_t code;
    ErrorCondition condition;
  };
  const Case cases[] = {
      {ERROR_DISK_FULL, ErrorCondition::kDiskFull},
      {ERROR_HANDLE_DISK_FULL, ErrorCondition::kDiskFull},
      {1295, ErrorCondition::kDiskFull},  // the user's quota exhausted
      {ERROR_FILE_NOT_FOUND, ErrorCondition::kFileNotFound},
      {ERROR_PATH_NOT_FOUND, ErrorCondition::kFileNotFound},
      {ERROR_FILE_EXISTS, ErrorCondition::kFileExists},
      {ERROR_ALREADY_EXISTS, ErrorCondition::kFileExists},
      {ERROR_ACCESS_DENIED, ErrorCondition::kAccessDenied},
      {ERROR_WRITE_PROTECT, ErrorCondition::kAccessDenied},
      {ERROR_SHARING_VIOLATION, ErrorCondition::kSharingViolation},
      {ERROR_CRC, ErrorCondition::kIoError},
      {ERROR_DEVICE_NOT_CONNECTED, ErrorCondition::kIoError},
      {ERROR_INVALID_PARAMETER, ErrorCondition::kOther},
  };
  for (const Case& c : cases) {
    const SystemError err = Win32Error(c.code);
    EXPECT_EQ(err.condition, c.condition) << c.code;
    EXPECT_EQ(err.code, c.code);
  }
}

// Two different codes must give two different texts, so a single fixed message for every code
// would fail the last check.
TEST(Win32Platform, ErrorTextIsTheSystemsOneLineText) {
  Win32Platform platform;
  const std::string missing = platform.ErrorText(Win32Error(ERROR_FILE_NOT_FOUND));
  const std::string full = platform.ErrorText(Win32Error(ERROR_DISK_FULL));
  for (const std::string& text : {missing, full}) {
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
    EXPECT_NE(text.back(), ' ') << text;
  }
  EXPECT_NE(missing, full);
}

TEST(Win32Platform, Utf8FolderNamesReachTheSystemAsTheirCharacters) {
  TempFolder temp;
  // The name mixes accented Latin, Cyrillic and a character outside the Basic Multilingual Plane,
  // which needs a surrogate pair in UTF-16.
  const std::string name = "Prüfung-тест-😀";
  MakeFolderW(Wide(temp.path() + "\\" + name));
  Win32Platform platform;
  const std::string folder = temp.path() + "\\" + name;
  WriteAndReadBack(platform, folder + "\\1.zdl");
  EXPECT_TRUE(AnyNameWithExtensionIn(platform, folder, "zdl"));
  uint64_t freeBytes = 0;
  SystemError err;
  EXPECT_TRUE(VolumeSpaceOf(platform, folder, &freeBytes, nullptr, &err)) << err.code;
  uint64_t id = 0;
  EXPECT_TRUE(VolumeIdOf(platform, folder, &id, &err)) << err.code;
  // The folder holds exactly this one name, so any lossy conversion on the way to the system would
  // appear here as a different name.
  EXPECT_EQ(NamesIn(Wide(temp.path())), std::vector<std::wstring>{L"Prüfung-тест-😀"});
  EXPECT_EQ(NamesIn(Wide(folder)), std::vector<std::wstring>{L"1.zdl"});
}

TEST(Win32Platform, FoldersBeyondMaxPathAndWithSlashesWork) {
  TempFolder temp;
  std::string deep = temp.path();
  // Four levels of 90 characters add 364 characters to the temp path, which puts the path past
  // MAX_PATH (260) however short the temp path is.
  for (int level = 0; level < 4; ++level) {
    deep += "\\" + std::string(90, static_cast<char>('a' + level));
    MakeFolderW(Wide(deep));
  }
  ASSERT_GT(deep.size(), size_t{MAX_PATH});
  Win32Platform platform;
  WriteAndReadBack(platform, deep + "\\1.zdl");
  EXPECT_TRUE(AnyNameWithExtensionIn(platform, deep, "zdl"));

  // '/' as separator and a ".." step, as a user may type them.
  std::string slashed = temp.path() + "/" + std::string(90, 'a') + "/../" + std::string(90, 'a');
  // The slashed path resolves to temp\aaa…, the first deep level. That folder then holds the
  // "bbb…" subfolder and 2.zdl, which makes the count of two.
  WriteAndReadBack(platform, slashed + "/2.zdl");
  EXPECT_EQ(NamesIn(Wide(temp.path() + "\\" + std::string(90, 'a'))).size(), 2u);
}

TEST(Win32Platform, BytesThatAreNotUtf8FailWithAClearCode) {
  TempFolder temp;
  Win32Platform platform;
  SystemError err;
  // The bytes are not valid UTF-8, so creation fails before any file exists, with
  // ERROR_NO_UNICODE_TRANSLATION as the code. ErrorText still has text for it.
  EXPECT_EQ(CreateNewAt(platform, temp.path() + "\\\xff\xfe.zdl", &err), nullptr);
  EXPECT_EQ(err.code, uint32_t{ERROR_NO_UNICODE_TRANSLATION});
  EXPECT_FALSE(platform.ErrorText(err).empty());
  EXPECT_TRUE(NamesIn(Wide(temp.path())).empty());
}

TEST(Win32Platform, NoOtherProgramOpensAFileWhileARunHoldsIt) {
  TempFolder temp;
  Win32Platform platform;
  const std::string path = temp.path() + "\\1.zdl";
  SystemError err;
  auto file = CreateNewAt(platform, path, &err);
  ASSERT_NE(file, nullptr);
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  // The open asks to share everything and still fails, so the run's handle itself must share
  // nothing while it is open.
  HANDLE other = CreateFileW(Wide(path).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_EQ(other, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), DWORD{ERROR_SHARING_VIOLATION});
  // Closes the handle if the open wrongly succeeded, so later steps and the folder cleanup are not
  // blocked by it.
  if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
  ASSERT_TRUE(file->Close(&err));
  other = CreateFileW(Wide(path).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                      FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(other, INVALID_HANDLE_VALUE);
  CloseHandle(other);
}

// A virus scanner holds a just-written file for a moment; one that keeps it
// still makes the open fail with the system's code.
TEST(Win32Platform, AVerifyOpenWaitsBrieflyForAnotherProgramsHandle) {
  TempFolder temp;
  Win32Platform platform;
  const std::string path = temp.path() + "\\1.zdl";
  SystemError err;
  auto file = CreateNewAt(platform, path, &err);
  ASSERT_NE(file, nullptr) << err.code;
  ASSERT_TRUE(file->Close(&err)) << err.code;
  // Opens with share mode 0, which locks out every other open, and returns a thread that releases
  // the handle after `ms` milliseconds.
  const auto holdFor = [&](DWORD ms) {
    HANDLE other = CreateFileW(Wide(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(other, INVALID_HANDLE_VALUE);
    return std::thread([other, ms] {
      Sleep(ms);
      CloseHandle(other);
    });
  };
  std::thread scanner = holdFor(300);
  // A hold of 300 ms must be outlasted, so OpenExistingAt keeps retrying at least that long.
  file = OpenExistingAt(platform, path, &err);
  EXPECT_NE(file, nullptr) << err.code;
  scanner.join();
  // Our own handle must be gone before holdFor, or its exclusive open would fail against it.
  file.reset();

  scanner = holdFor(3000);
  // A hold of 3000 ms must make the open give up before the hold ends, with the system's sharing
  // code and condition.
  file = OpenExistingAt(platform, path, &err);
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(err.code, uint32_t{ERROR_SHARING_VIOLATION});
  EXPECT_EQ(err.condition, ErrorCondition::kSharingViolation);
  // Joined in both cases, because destroying a joinable std::thread calls std::terminate.
  scanner.join();
}

// How many handles this process holds. Wine answers GetProcessHandleCount
// with 0; there every handle number in use is asked for instead.
DWORD HandlesHeld() {
  DWORD count = 0;
  if (GetProcessHandleCount(GetCurrentProcess(), &count) && count > 0) return count;
  // Handle values are multiples of 4, so 4095 values below 16384 are tried. GetHandleInformation
  // succeeds only for handles in use.
  for (uintptr_t number = 4; number < (uintptr_t{1} << 14); number += 4) {
    DWORD flags = 0;
    if (GetHandleInformation(reinterpret_cast<HANDLE>(number), &flags)) ++count;
  }
  return count;
}

// A verify reads every file through a queue of its own, whose threads live
// for that file only: whatever a transfer takes from the system must be
// given back by the thread's end, or a long verify runs out of handles.
TEST(Win32Platform, QueuedTransfersGiveBackEveryHandle) {
  TempFolder temp;
  Win32Platform platform;
  const std::string path = temp.path() + "\\1.zdl";
  constexpr size_t kUnits = 4;
  // Four units, 4 MiB in all, from the zeroed buffer. The reads check only sizes, not contents.
  auto buffers = AllocateTransferBuffer(kUnit * kUnits);
  SystemError err;
  {
    auto file = CreateNewAt(platform, path, &err);
    ASSERT_NE(file, nullptr) << err.code;
    ASSERT_TRUE(file->Write(buffers.get(), kUnit * kUnits, &err)) << err.code;
    ASSERT_TRUE(file->Close(&err)) << err.code;
  }
  const auto verifyOnce = [&] {
    auto file = OpenExistingAt(platform, path, &err);
    ASSERT_NE(file, nullptr) << err.code;
    auto queue = file->Queue(4);
    for (size_t i = 0; i < kUnits; ++i) {
      // Each read goes into its own slice of the buffer at the matching file offset, tagged with
      // its index, and WaitOne is then called once per submission.
      queue->Submit(TransferQueue::Kind::kRead, buffers.get() + i * kUnit, kUnit, i * kUnit, i);
    }
    for (size_t i = 0; i < kUnits; ++i) {
      const TransferQueue::Done done = queue->WaitOne();
      EXPECT_TRUE(done.ok) << done.err.code;
      EXPECT_EQ(done.got, kUnit);
    }
  };
  verifyOnce();  // whatever the system sets up once per process
  const DWORD before = HandlesHeld();
  for (int file = 0; file < 50; ++file) verifyOnce();
  const DWORD after = HandlesHeld();
  // 50 files on 4 threads each: a handle kept per thread would be 200.
  EXPECT_LE(after, before + 10) << "before " << before << ", after " << after;
}

TEST(Win32SystemServices, TransferBuffersArePageAlignedAndZeroedAndTheClockRuns) {
  // A request one byte past a whole number of pages forces rounding up. With 4096-byte pages,
  // 1,048,577 bytes become 1,052,672.
  auto buffer = AllocateTransferBuffer(kUnit + 1);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.get()) % PageSize(), 0u);
  EXPECT_EQ(buffer.get_deleter().bytes % PageSize(), 0u);
  EXPECT_GE(buffer.get_deleter().bytes, kUnit + 1);
  // One byte is sampled per 4096, enough to catch a block that was never zeroed.
  for (size_t i = 0; i < kUnit + 1; i += 4096) EXPECT_EQ(buffer[i], 0) << i;
  EXPECT_GT(TickFrequency(), 0u);
  const uint64_t before = QueryTicks();
  Sleep(20);
  EXPECT_GT(QueryTicks(), before);
}

TEST(Win32SystemServices, OnlyTheWorkerRunsTimeCritical) {
  int worker = 0;
  int transfers = 0;
  // Each raise runs on a thread of its own and is read back there, so the test thread's priority
  // stays as it was.
  std::thread([&] {
    RaiseThreadPriority();
    worker = GetThreadPriority(GetCurrentThread());
  }).join();
  std::thread([&] {
    RaiseTransferThreadPriority();
    transfers = GetThreadPriority(GetCurrentThread());
  }).join();
  EXPECT_EQ(worker, THREAD_PRIORITY_TIME_CRITICAL);
  EXPECT_EQ(transfers, THREAD_PRIORITY_HIGHEST);
}

// SetThreadExecutionState answers the state before the call, so each
// question sets a state too: the last one leaves none behind.
TEST(Win32SystemServices, ASleepBlockKeepsTheSystemAwakeUntilItEnds) {
  constexpr EXECUTION_STATE kAwake = ES_CONTINUOUS | ES_SYSTEM_REQUIRED;
  {
    const SleepBlock awake;
    // The answer is the state in effect before this call, which must already include kAwake from
    // the SleepBlock.
    EXPECT_EQ(SetThreadExecutionState(kAwake) & kAwake, kAwake);
  }
  // The state before this call must lack ES_SYSTEM_REQUIRED once the block has ended, and passing
  // ES_CONTINUOUS alone clears the thread's state.
  EXPECT_EQ(SetThreadExecutionState(ES_CONTINUOUS) & ES_SYSTEM_REQUIRED, 0u);
}

}  // namespace
}  // namespace zandrel::testing
