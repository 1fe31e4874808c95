/*
 * Builds the backends that the platform tests run against: this system's own platform over a real
 * temporary folder, and a simulated volume held in memory. Each backend hands out its Platform and
 * also sets up and reads files directly, outside that Platform. At compile time the system backend
 * becomes Win32Platform or PosixPlatform. On POSIX it can cap file size with RLIMIT_FSIZE and puts
 * the old limit back in its destructor. The factory lists name the backends and build a fresh one
 * per test. QueueBackends adds POSIX variants with other queue options.
 */
#include "tests/platform/test_backends.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/sim_volume.h"
#ifdef _WIN32
#include "platform/win32_platform.h"
#else
#include <sys/resource.h>

#include <csignal>

#include "platform/posix_platform.h"
#endif

namespace zandrel::testing {
namespace {

#ifdef _WIN32
using SystemBackendPlatform = Win32Platform;
constexpr const char* kSystemBackendName = "Win32";
#else
using SystemBackendPlatform = PosixPlatform;
constexpr const char* kSystemBackendName = "Posix";
#endif

// This system's backend on a temporary folder of the real file system.
class SystemBackend final : public TestBackend {
 public:
  SystemBackend() = default;
#ifndef _WIN32
  // QueueBackends uses this to build the threaded and lengthen-first variants.
  explicit SystemBackend(PosixPlatform::Options options) : m_platform(options) {}

  ~SystemBackend() override {
    // The limit holds for the whole process, so later tests would inherit it if it were not
    // restored here.
    if (m_limited) setrlimit(RLIMIT_FSIZE, &m_oldLimit);
  }

  // RLIMIT_FSIZE: a write past it fails with EFBIG (SIGXFSZ ignored).
  bool LimitFileSize(uint64_t bytes) override {
    // The old limit is saved only on the first call, so a second call never records the lowered
    // limit as the one to restore.
    if (!m_limited && getrlimit(RLIMIT_FSIZE, &m_oldLimit) != 0) return false;
    // By default SIGXFSZ ends the process. Ignoring it turns an over-limit write into a plain
    // EFBIG failure.
    std::signal(SIGXFSZ, SIG_IGN);
    // Copying the old limit keeps rlim_max, so only the soft limit is lowered.
    rlimit limit = m_oldLimit;
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
    m_limited = true;
    return true;
  }
#endif

  Platform& platform() override { return m_platform; }
  std::string Folder() const override { return m_folder.path(); }
#ifdef _WIN32
  bool CodesAreErrno() const override { return false; }
  bool HeldFolderCanMove() const override { return false; }
#endif

  bool MoveFolder(const std::string& from, const std::string& to) override {
    std::error_code failed;
    std::filesystem::rename(from, to, failed);
    return !failed;
  }

  void MakeFile(const std::string& path, const std::vector<unsigned char>& content) override {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(content.data()),
              static_cast<std::streamsize>(content.size()));
    // The stream state covers both a failed open and a failed write.
    if (!out) throw std::runtime_error("cannot write " + path);
  }

  void MakeFolder(const std::string& path) override { std::filesystem::create_directory(path); }

  std::optional<std::vector<unsigned char>> Content(const std::string& path) const override {
    std::ifstream in(path, std::ios::binary);
    // A file that is missing or unreadable gives nullopt, while an existing empty file gives an
    // empty vector.
    if (!in) return std::nullopt;
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
  }

 private:
  SystemBackendPlatform m_platform;
  TempFolder m_folder;
#ifndef _WIN32
  bool m_limited = false;
  rlimit m_oldLimit{};
#endif
};

class SimBackend final : public TestBackend {
 public:
  // 256 << 20 is 268435456 bytes, the simulated volume's capacity.
  SimBackend() : m_volume(uint64_t{256} << 20) { m_volume.AddFolder(kFolder); }
  Platform& platform() override { return m_volume; }
  std::string Folder() const override { return kFolder; }
  void MakeFile(const std::string& path, const std::vector<unsigned char>& content) override {
    m_volume.PutFile(path, content);
  }
  void MakeFolder(const std::string& path) override { m_volume.AddFolder(path); }
  bool MoveFolder(const std::string& from, const std::string& to) override {
    return m_volume.RenameFolder(from, to);
  }
  std::optional<std::vector<unsigned char>> Content(const std::string& path) const override {
    return m_volume.FileContent(path);
  }
  // The folder is the volume's only content.
  bool LimitFileSize(uint64_t bytes) override {
    m_volume.SetWriteLimit(bytes);
    return true;
  }

 private:
  static constexpr const char* kFolder = "/media/stick";
  SimVolume m_volume;
};

}  // namespace

std::vector<BackendFactory> AllBackends() {
  return {
      {kSystemBackendName, [] { return std::make_unique<SystemBackend>(); }},
      {"SimVolume", [] { return std::make_unique<SimBackend>(); }},
  };
}

std::vector<BackendFactory> QueueBackends() {
  std::vector<BackendFactory> backends = AllBackends();
#ifndef _WIN32
  // These variants are added only on POSIX, under names like "PosixThreaded".
  backends.push_back({std::string(kSystemBackendName) + "Threaded", [] {
                        PosixPlatform::Options options;
                        options.threadedQueue = true;
                        return std::make_unique<SystemBackend>(options);
                      }});
  backends.push_back({std::string(kSystemBackendName) + "LengthenFirst", [] {
                        PosixPlatform::Options options;
                        options.lengthenBeforeWrites = true;
                        return std::make_unique<SystemBackend>(options);
                      }});
#endif
  return backends;
}

std::vector<unsigned char> Unit(size_t bytes, uint64_t index) {
  std::vector<unsigned char> data(bytes);
  // Only whole 8-byte words are filled, so a tail shorter than 8 bytes stays zero.
  for (size_t i = 0; i + 8 <= bytes; i += 8) {
    // Each word is its offset across equal-sized consecutive units, plus 1. For bytes = 1048576
    // and index 2, the word at i = 8 is 2097161. The +1 keeps unit 0's first word from being zero.
    const uint64_t word = index * bytes + i + 1;
    std::memcpy(data.data() + i, &word, 8);
  }
  return data;
}

TempFolder::TempFolder() {
  // mkdtemp replaces the trailing XXXXXX in place, which needs the string's own writable buffer.
  std::string pattern = (std::filesystem::temp_directory_path() / "zandrel-platform-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  m_path = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing, and any failure is dropped.
  std::filesystem::remove_all(m_path, ignored);
}

}  // namespace zandrel::testing
