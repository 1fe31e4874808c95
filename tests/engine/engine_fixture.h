// Shared pieces of the engine tests: a job on a simulated stick, an end-of-run
// target that counts its messages, a platform that lets a test act between
// transfers, and the interface language for one test.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/test_job.h"
#include "test_job_probe.h"
#include "platform/sim_volume.h"
#include "texts/texts.h"

namespace zandrel {

}  // namespace zandrel

namespace zandrel::testing {

// Counts WM_JOB_DONE; a test thread can wait for it.
class DoneCounter final : public JobDoneTarget {
 public:
  void PostJobDone() override;
  int Count() const;
  // Waits up to `seconds` for the count to reach `count`.
  bool WaitFor(int count, int seconds = 60);

 private:
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  int m_count = 0;
};

// Sets g_language for the life of the object.
class LanguageScope {
 public:
  explicit LanguageScope(int32_t language) : m_saved(g_language) { g_language = language; }
  ~LanguageScope() { g_language = m_saved; }
  LanguageScope(const LanguageScope&) = delete;
  LanguageScope& operator=(const LanguageScope&) = delete;

 private:
  int32_t m_saved;
};

// A SimVolume whose creates, opens and transfers first call a hook with the
// file's path and an index: for a write the n-th write of the volume
// (counted from 0 across all files), for a read the unit of its file that it
// reads. Reads run on the verify's reading threads, several at once, so a
// read hook may set the job's stop flag but must not throw; a write hook may
// also throw.
class HookedVolume : public SimVolume {
 public:
  using Hook = std::function<void(SimVolume::Op op, uint64_t index, const std::string& path)>;
  using SimVolume::SimVolume;

  void SetHook(Hook hook) { m_hook = std::move(hook); }

  std::unique_ptr<Folder> OpenFolder(const std::string& path, SystemError* err) override;

  void CallHook(SimVolume::Op op, const std::string& path, uint64_t index);
  uint64_t NextWriteIndex() { return m_writes++; }

 private:
  Hook m_hook;
  uint64_t m_writes = 0;
};

constexpr const char* kStick = "/stick";

// The folder /stick on a simulated volume of `totalBytes`, and a job on it.
struct SimStick {
  explicit SimStick(uint64_t totalBytes, uint64_t realBytes = 0);
  HookedVolume volume;
  CTestJob job;
  DoneCounter done;

  std::string FileName(uint64_t n) const { return std::string(kStick) + "/" + std::to_string(n) + ".zdl"; }
  // Sets the mode, prepares the job and runs it on this thread; returns the
  // worker's exit code.
  int Run(uint64_t amountMB, bool write, bool verify, bool endless = false, bool stopAtFirstSign = false);
};

// A fresh folder inside `parent` on the real file system, removed with its
// content afterwards.
class TempDir {
 public:
  explicit TempDir(const std::string& parent);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return m_path; }

 private:
  std::string m_path;
};

// `mb` MByte of test data beginning at test data offset `offset`.
std::vector<unsigned char> PatternData(uint64_t offset, uint64_t mb);

}  // namespace zandrel::testing
