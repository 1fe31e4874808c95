// The one record of a test run: parameters, I/O buffer, texts, lock,
// progress record and the set of foreign offsets, with the operations of
// every engine phase as members.
//
// The program has one instance, g_testJob (global_job.h), on the real file
// system. Tests construct their own on a SimVolume.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "engine/early_warning.h"
#include "engine/foreign_offset_set.h"
#include "engine/job_done_target.h"
#include "engine/speed_series.h"
#include "engine/text_format.h"
#include "engine/units.h"
#include "platform/platform.h"
#include "platform/system_services.h"

namespace zandrel {

// A bool flag that one thread writes while another reads it without the
// lock, and that still copies by value with the record it belongs to.
class AtomicFlag {
 public:
  AtomicFlag(bool value = false) : m_value(value) {}  // NOLINT: implicit by design
  AtomicFlag(const AtomicFlag& other) : m_value(other.load()) {}
  AtomicFlag& operator=(const AtomicFlag& other) {
    store(other.load());
    return *this;
  }
  AtomicFlag& operator=(bool value) {
    store(value);
    return *this;
  }
  operator bool() const { return load(); }  // NOLINT: implicit by design
  bool load() const { return m_value.load(std::memory_order_acquire); }
  void store(bool value) { m_value.store(value, std::memory_order_release); }

 private:
  std::atomic<bool> m_value;
};

// Progress and result record; the interface copies it whole under m_lock.
struct TestProgress {
  TestProgress() : m_perfFrequency(TickFrequency()) {}

  uint64_t m_perfFrequency = 0;
  AtomicFlag m_abort;
  bool m_writeStarted = false;
  AtomicFlag m_writeRunning;
  uint64_t m_writtenMB = 0;
  uint64_t m_writeStartTicks = 0;
  uint64_t m_writeEndTicks = 0;
  bool m_verifyStarted = false;
  AtomicFlag m_verifyRunning;
  uint64_t m_verifiedMB = 0;
  uint64_t m_verifyStartTicks = 0;
  uint64_t m_verifyEndTicks = 0;
  uint64_t m_totalMB = 0;
  uint64_t m_sectorsOk = 0;
  uint64_t m_sectorsOverwritten = 0;
  uint64_t m_sectorsSlightlyChanged = 0;
  uint64_t m_sectorsCorrupted = 0;
  uint64_t m_sectorsAliased = 0;
  bool m_errorFound = false;
  uint64_t m_firstErrorOffset = 0;
  uint64_t m_firstErrorExpected = 0;
  uint64_t m_firstErrorFound = 0;
  // A sample read back during the write phase was damaged (early_warning.h).
  // Never part of the counters or texts of the report.
  EarlyWarning m_earlyWarning;
  // Time the write phase spent reading those samples back (its cost).
  uint64_t m_earlySampleTicks = 0;
  // Number of the current (or last) verify pass of this run, from 1; 0
  // before the first. Endless mode counts on.
  uint64_t m_verifyPass = 0;
};

// What the start checks saw of the target folder, handed to PrepareRun with
// their decision, so that the run goes where the checks looked even when the
// medium was unmounted meanwhile (a message box can stay open for minutes).
struct TargetFacts {
  // Identity of the folder's volume; nullopt when it could not be read.
  std::optional<uint64_t> volumeId;
  // Free MByte for the caller, or MBYTES_UNKNOWN.
  uint64_t freeMB = MBYTES_UNKNOWN;
};

class CTestJob {
 public:
  explicit CTestJob(Platform& platform);
  ~CTestJob();
  CTestJob(const CTestJob&) = delete;
  CTestJob& operator=(const CTestJob&) = delete;

  // ---- Parameters and texts (set on the interface thread between runs) ----

  // Stores a copy of `dir`, or clears the target with nullptr.
  void SetTargetDir(const char* dir);
  void SetErrorText(const std::string& text);
  void SetNoticeText(const std::string& text);

  // Resets the job before a run. The run keeps to the volume in `seen`, and
  // amount 0 becomes the free space in `seen`.
  void PrepareRun(const TargetFacts& seen);
  // The same with the facts read now; for callers that check and start in
  // one go (tests, benchmarks).
  void PrepareRun() { PrepareRun(QueryTargetFacts()); }
  // The target's volume identity and free space, read now.
  TargetFacts QueryTargetFacts();

  // The only write of the interface while the worker runs: ask it to stop
  // before its next unit.
  void RequestStop() { m_progress.m_abort = true; }
  bool StopRequested() const { return m_progress.m_abort; }

  // The progress total of the run: the amount, twice when a verify follows.
  void SetProgressTotalMB(uint64_t totalMB);
  // Adds the time spent reading early samples; keeps a raised warning.
  void RecordEarlySamples(uint64_t ticks, const EarlyWarning& sign);

  void Lock() { m_lock.lock(); }
  void Unlock() { m_lock.unlock(); }
  // A copy of m_progress taken under m_lock.
  TestProgress Snapshot() const;

  // m_requestedMB and m_noticeText change at most once during a run, on the
  // worker (the full-medium rule). Both sides take m_lock for them, so the
  // interface reads them through these two.
  uint64_t RequestedMB() const;
  std::optional<std::string> NoticeText() const;
  // A copy of the speed along the medium so far, taken under m_lock.
  SpeedSeries SpeedSnapshot() const;

  // ---- Test-file set and capacity ----

  // The target folder, opened once for a run or a status query: every test
  // file (and the canary) is made, opened, listed and removed in the folder
  // that was opened, even when its path is renamed or swapped for a link
  // meanwhile. PrepareRun opens it and the worker closes it before its end
  // event; a status query holds it through TargetFolderScope. Holding it
  // keeps the medium busy, so it is never kept between runs.
  bool OpenTargetFolder();
  void CloseTargetFolder();
  // The folder of the running job (worker thread; open from PrepareRun on).
  // Ends the run with the moved-volume text when it could not be opened.
  Folder& TargetFolder();

  // The name of test file n in m_fileName (the path, for texts) and
  // m_fileLeaf (the name in the folder).
  void FormatTestFileName(uint64_t n);
  // The target's path with a separator at its end, for the texts.
  std::string FolderPrefix() const;
  bool TestFilesExist();
  uint64_t GetTestDataMB();  // or MBYTES_BADFILES
  // True when the first test file that cannot be opened (in the order of
  // the numbers) is held by another run.
  bool TestFileHeld();
  uint64_t GetFreeMB();      // or MBYTES_UNKNOWN
  uint64_t GetCapacityMB();  // or MBYTES_UNKNOWN
  void SetTestAmount(uint64_t amountMB);

  // ---- Pattern ----

  // Fills m_buffer with the 2048 sectors that start at test data offset
  // `offset`.
  void FillPattern(uint64_t offset);

  // ---- Write phase, classification, verify phase, job control ----

  void WriteTestFiles();
  void CheckBuffer(uint64_t offset);
  // Classifies the 2048 sectors of `unit` (1 MByte at test data offset
  // `offset`) exactly as CheckBuffer does for m_buffer: intact sectors are
  // found by the vector kernels and counted in runs, every other sector goes
  // through ClassifySector in order.
  void CheckUnit(const unsigned char* unit, uint64_t offset);
  void ClassifySector(const uint64_t* sector, uint64_t expectedOffset);
  int CountWrongBits(const uint64_t* sector, uint64_t position, uint64_t start);
  void RecordFirstError(uint64_t offset, uint64_t expected, uint64_t found);
  void VerifyPass();
  // Runs the phases the parameters ask for and posts WM_JOB_DONE to
  // `window`. A failure inside a phase leaves through FailJob instead.
  void RunJob(JobDoneTarget* window);

  // ---- Failure exit (worker thread only) ----

  // Stores the formatted message in m_errorText and unwinds to the worker's
  // entry, which posts WM_JOB_DONE once every file is closed.
  template <typename... Args>
  [[noreturn]] void FailJob(std::string_view format, const Args&... args) {
    FailWithText(FormatText(format, args...));
  }
  template <typename... Args>
  [[noreturn]] void FailJobWithSystemError(const SystemError& error, std::string_view format,
                                           const Args&... args) {
    FailWithSystemText(error, FormatText(format, args...));
  }
  [[noreturn]] void FailWithText(const std::string& message);
  [[noreturn]] void FailWithSystemText(const SystemError& error, const std::string& message);

  Platform& platform() { return m_platform; }

  // A run over all free space must have something to test: ends a run of
  // 0 MByte with the not-enough-space text and the free space, or with the
  // access-error text when the free space cannot be queried.
  [[noreturn]] void RefuseEmptyRun();

  // ---- State (reached directly by every subsystem) ----

  uint64_t m_requestedMB = 0;
  bool m_useAllSpace = false;
  std::optional<std::string> m_targetDir;
  std::string m_fileName;
  std::string m_fileLeaf;
  PageBuffer m_buffer;  // 1 MByte, page-aligned
  std::optional<std::string> m_errorText;
  std::optional<std::string> m_noticeText;
  bool m_write = false;
  bool m_verify = false;
  bool m_endless = false;
  // End the write phase at the first damaged sample and verify what was
  // written, as after a full medium (the command line's
  // --stop-at-first-sign).
  bool m_stopAtFirstSign = false;
  ForeignOffsetSet m_foreignOffsets;
  JobDoneTarget* m_hProgressWnd = nullptr;
  // Time of every MByte written and read, by position; guarded by m_lock.
  SpeedSeries m_speed;

  // Set during a run when a test file could not be opened for direct I/O and
  // the backend fell back to buffered transfers that drop the cache; the
  // front ends tell the user.
  AtomicFlag m_withoutDirectIo;

  // Set during a run when the backend could not guarantee that a verify
  // read came from the medium rather than from a cache of the system
  // (Platform::DropCachedData); the front ends tell the user what to do.
  AtomicFlag m_cacheNotRuledOut;

 private:
  friend struct TestJobProbe;  // tests look at and set the progress record

  // The one lock. It guards m_progress (but for its atomic flags, which
  // are read without it), m_requestedMB and m_noticeText.
  mutable std::mutex m_lock;
  TestProgress m_progress;

  // Ends the run with a message when the target no longer lies on the
  // volume that PrepareRun recorded (the medium was unmounted and the folder
  // is now an empty mount point on another disk).
  void CheckTargetVolume();
  // The write phase met a full medium in a run over all free space: accepts
  // the shortfall within the tolerance (the amount becomes what was written)
  // or ends the run with the full-medium text.
  void AcceptFullMedium();
  // --stop-at-first-sign: the amount becomes what was written.
  void EndWriteAtFirstSign();

  // The open target folder, or one opened for this call alone; null with
  // *err when neither can be had.
  Folder* UseFolder(std::unique_ptr<Folder>* ownFolder, SystemError* err);

  Platform& m_platform;
  std::unique_ptr<Folder> m_folder;
  // PrepareRun could not query the free space of an all-free-space run.
  bool m_freeSpaceUnknown = false;
  // Identity of the target's volume when the run was prepared; nullopt when
  // it could not be read.
  std::optional<uint64_t> m_runVolumeId;
};

// Holds the job's target folder open while a status query or the start
// checks look at it, so that all their looks go to one folder. Between runs
// only: the folder of a prepared or running job belongs to its worker.
class TargetFolderScope {
 public:
  explicit TargetFolderScope(CTestJob& job) : m_job(job) { m_job.OpenTargetFolder(); }
  ~TargetFolderScope() { m_job.CloseTargetFolder(); }
  TargetFolderScope(const TargetFolderScope&) = delete;
  TargetFolderScope& operator=(const TargetFolderScope&) = delete;

 private:
  CTestJob& m_job;
};

// The thread that runs one test: raises its own priority, runs the job and
// ends. Returns the exit code: 0 after a normal end or a stop, 1 after the
// failure exit.
int WorkerThreadProc(CTestJob* job, JobDoneTarget* window);


}  // namespace zandrel
