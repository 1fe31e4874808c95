/*
 * Implements the engine tests' shared pieces: a thread-safe count of finished jobs, a SimVolume
 * whose folders and files call a test hook before each create, open, cache drop, read and write, a
 * simulated stick that runs a job on the calling thread, a self-removing temporary folder, and an
 * independent generator of test data. HookedVolume::OpenFolder wraps each folder in a
 * HookedFolder, and that folder wraps each file it creates or opens in a HookedFile that carries
 * the file's full path. The write counter lives in the volume, so write indices run on across
 * files.
 */
#include "tests/engine/engine_fixture.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "platform/forwarding_folder.h"

namespace zandrel::testing {

// Increments under the mutex and wakes every waiter; WaitFor checks its predicate again after each
// wake.
void DoneCounter::PostJobDone() {
  std::lock_guard<std::mutex> lock(m_mutex);
  ++m_count;
  m_changed.notify_all();
}

int DoneCounter::Count() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_count;
}

// Returns true at once if the count is already reached, otherwise when it is reached, and false
// after the timeout; the predicate form absorbs spurious wakeups.
bool DoneCounter::WaitFor(int count, int seconds) {
  std::unique_lock<std::mutex> lock(m_mutex);
  return m_changed.wait_for(lock, std::chrono::seconds(seconds), [&] { return m_count >= count; });
}

namespace {

// Forwards to a file of the simulated volume, calling the hook first.
class HookedFile : public File {
 public:
  HookedFile(HookedVolume& volume, std::unique_ptr<File> inner, std::string path)
      : m_volume(volume), m_inner(std::move(inner)), m_path(std::move(path)) {}

  bool Read(void* buffer, size_t len, uint64_t offset, size_t* got, SystemError* err) override {
    // The index is the unit of the file being read: a 1 MByte read at offset 3 MByte gives 3. A
    // zero length would divide by zero, so it passes 0.
    m_volume.CallHook(SimVolume::Op::kRead, m_path, len ? offset / len : 0);
    return m_inner->Read(buffer, len, offset, got, err);
  }
  bool Write(const void* buffer, size_t len, SystemError* err) override {
    // The write number is taken before the hook runs, so it is used up even if the hook throws;
    // the inner write is then never reached.
    m_volume.CallHook(SimVolume::Op::kWrite, m_path, m_volume.NextWriteIndex());
    return m_inner->Write(buffer, len, err);
  }
  // Flush, close, size and the direct flag go straight to the inner file without a hook.
  bool Flush(SystemError* err) override { return m_inner->Flush(err); }
  bool Close(SystemError* err) override { return m_inner->Close(err); }
  bool Size(uint64_t* bytes, SystemError* err) override { return m_inner->Size(bytes, err); }
  bool IsDirect() const override { return m_inner->IsDirect(); }

 private:
  HookedVolume& m_volume;
  std::unique_ptr<File> m_inner;
  std::string m_path;
};

// Forwards to a folder of the simulated volume, calling the hook with the
// file's path first.
class HookedFolder : public ForwardingFolder {
 public:
  // The root "/" becomes an empty prefix, so PathOf gives "/name" rather than "//name".
  HookedFolder(HookedVolume& volume, std::unique_ptr<Folder> inner, const std::string& dir)
      : ForwardingFolder(std::move(inner)), m_volume(volume), m_dir(dir == "/" ? "" : dir) {}

  std::unique_ptr<File> CreateNew(const std::string& name, SystemError* err) override {
    const std::string path = PathOf(name);
    // The hook runs before the inner create, so a state change it makes, such as SetDiscardWrites,
    // already applies to this file.
    m_volume.CallHook(SimVolume::Op::kCreate, path, 0);
    auto file = Inner().CreateNew(name, err);
    // A failed create returns null with err as the inner folder filled it; only an actual file is
    // wrapped.
    return file ? std::make_unique<HookedFile>(m_volume, std::move(file), path) : nullptr;
  }
  std::unique_ptr<File> OpenExisting(const std::string& name, SystemError* err) override {
    const std::string path = PathOf(name);
    m_volume.CallHook(SimVolume::Op::kOpen, path, 0);
    auto file = Inner().OpenExisting(name, err);
    return file ? std::make_unique<HookedFile>(m_volume, std::move(file), path) : nullptr;
  }
  bool DropCachedData(const std::string& name) override {
    // Drops reach the hook like opens, so tests can check their order against the opens.
    m_volume.CallHook(SimVolume::Op::kDropCache, PathOf(name), 0);
    return Inner().DropCachedData(name);
  }

 private:
  std::string PathOf(const std::string& name) const { return m_dir + "/" + name; }

  HookedVolume& m_volume;
  std::string m_dir;
};

}  // namespace

// Every folder opened through this volume is wrapped, so the hook sees files in any folder the job
// opens.
std::unique_ptr<Folder> HookedVolume::OpenFolder(const std::string& path, SystemError* err) {
  auto folder = SimVolume::OpenFolder(path, err);
  return folder ? std::make_unique<HookedFolder>(*this, std::move(folder), path) : nullptr;
}

void HookedVolume::CallHook(SimVolume::Op op, const std::string& path, uint64_t index) {
  // With no hook set this does nothing; the hook takes (op, index, path), a different order from
  // this method's.
  if (m_hook) m_hook(op, index, path);
}

SimStick::SimStick(uint64_t totalBytes, uint64_t realBytes)
    : volume(totalBytes, realBytes), job(volume) {
  // The folder must exist before the job is pointed at it.
  volume.AddFolder(kStick);
  job.SetTargetDir(kStick);
}

int SimStick::Run(uint64_t amountMB, bool write, bool verify, bool endless, bool stopAtFirstSign) {
  job.PrepareRun({amountMB, write, verify, endless, stopAtFirstSign});
  // Runs the worker synchronously on this thread; done receives its job-done message.
  return WorkerThreadProc(&job, &done);
}

TempDir::TempDir(const std::string& parent) {
  std::string pattern = parent + "/zandrel-engine-XXXXXX";
  // mkdtemp replaces the XXXXXX in place, so on success pattern holds the created folder's path.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a folder in " + parent);
  m_path = pattern;
}

TempDir::~TempDir() {
  // Errors are ignored because a destructor must not throw.
  std::error_code ignored;
  std::filesystem::remove_all(m_path, ignored);
}

std::vector<unsigned char> PatternData(uint64_t offset, uint64_t mb) {
  // The pattern written independently of the engine, word by word.
  std::vector<unsigned char> data(mb * MBYTE);
  for (uint64_t sector = 0; sector < data.size() / 512; ++sector) {
    // Each 512-byte sector holds 64 words, each stored low byte first; the first word is the
    // sector's byte offset in the test data, e.g. 512 for the second sector from offset 0.
    uint64_t x = offset + sector * 512;
    for (int k = 0; k < 64; ++k) {
      // Each further word is the previous one times 0x10000000F plus 17, wrapping modulo 2^64.
      if (k > 0) x = x * 0x10000000FULL + 17;
      for (int b = 0; b < 8; ++b) {
        data[sector * 512 + static_cast<uint64_t>(k) * 8 + static_cast<uint64_t>(b)] =
            static_cast<unsigned char>(x >> (8 * b));
      }
    }
  }
  return data;
}

}  // namespace zandrel::testing
