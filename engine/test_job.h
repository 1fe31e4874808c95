// The one record of a test run. The job owns its parts: the run's
// parameters (given once, to PrepareRun), the test-file set, the progress
// board that the worker and the interface share, the sector classifier with
// its set of foreign offsets, and the I/O buffer; the phases of a run are
// its operations.
//
// Each program's entry point makes one on the real file system and hands it
// to what needs it; tests make theirs on a SimVolume.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/failure_detail.h"
#include "engine/job_done_target.h"
#include "engine/progress_board.h"
#include "engine/run_hold.h"
#include "engine/sector_classifier.h"
#include "engine/speed_series.h"
#include "engine/test_file_set.h"
#include "engine/test_progress.h"
#include "engine/text_format.h"
#include "engine/units.h"
#include "platform/platform.h"
#include "platform/system_services.h"

namespace zandrel {

class Canary;

class CTestJob {
 public:
  explicit CTestJob(Platform& platform);
  ~CTestJob();
  CTestJob(const CTestJob&) = delete;
  CTestJob& operator=(const CTestJob&) = delete;

  // ---- Between runs, on the interface thread ----

  // Stores a copy of `dir`, or clears the target with nullptr.
  void SetTargetDir(const char* dir) { m_files.SetTargetDir(dir); }
  const std::optional<std::string>& TargetDir() const { return m_files.TargetDir(); }
  // The system services the job runs on, for checks of the target made
  // before a run.
  Platform& platform() const { return m_platform; }

  // Resets the job before a run with the parameters of the run. The run
  // keeps to the volume in `seen`, and amount 0 becomes the free space in
  // `seen`. The run keeps `hold` on its folder until its end; without one,
  // the worker takes the hold itself.
  void PrepareRun(const RunParameters& parameters, const TargetFacts& seen,
                  std::shared_ptr<RunHold> hold = nullptr);
  // The same with the facts read now; for callers that check and start in
  // one go (tests, benchmarks).
  void PrepareRun(const RunParameters& parameters) { PrepareRun(parameters, QueryTargetFacts()); }
  // The target's volume identity and free space, read now.
  TargetFacts QueryTargetFacts();
  const RunParameters& Parameters() const { return m_parameters; }

  // ---- While a run goes on, on any thread ----

  // The only write of the interface while the worker runs: ask it to stop
  // before its next unit.
  void RequestStop() { m_board.RequestStop(); }
  bool StopRequested() const { return m_board.StopRequested(); }
  // A copy of the progress record, taken under the board's lock.
  TestProgress Snapshot() const { return m_board.Snapshot(); }
  // m_requestedMB and m_noticeText change at most once during a run, on the
  // worker (the full-medium rule).
  uint64_t RequestedMB() const { return m_board.RequestedMB(); }
  std::optional<std::string> NoticeText() const { return m_board.NoticeText(); }
  // A copy of the speed along the medium so far.
  SpeedSeries SpeedSnapshot() const { return m_board.SpeedSnapshot(); }
  // A test file could not be opened for direct I/O and the backend fell back
  // to buffered transfers that drop the cache; the front ends tell the user.
  bool WithoutDirectIo() const { return m_withoutDirectIo; }
  // The backend could not guarantee that a verify read came from the medium
  // rather than from a cache of the system (Platform::DropCachedData).
  bool CacheNotRuledOut() const { return m_cacheNotRuledOut; }
  // Where the caches could not be dropped, the medium was mounted anew
  // before its data were read back (Platform::RemountVolume), so those
  // reads came from it all the same.
  bool Remounted() const { return m_remounted; }
  // The failure text of the last run; read once its end was posted.
  const std::optional<std::string>& ErrorText() const { return m_errorText; }
  // The failed call behind the failure text, when the system reported one.
  const std::optional<FailureDetail>& ErrorDetail() const { return m_errorDetail; }
  void SetErrorText(const std::string& text) { m_errorText = text; }
  void SetNoticeText(const std::string& text) { m_board.SetNotice(text); }

  // ---- Test-file set and capacity ----

  // The target folder of a run or a status query (TargetFolderScope).
  // PrepareRun opens it and the worker closes it before its end event;
  // closing also ends the run's hold on it.
  bool OpenTargetFolder() { return m_files.OpenFolder(); }
  void CloseTargetFolder();
  // The folder of the running job (worker thread; open from PrepareRun on).
  // Ends the run when it could not be opened: with the moved-volume text
  // when it no longer exists, else with the open failure and its cause.
  Folder& TargetFolder();
  // The folder a TargetFolderScope opened; null when it could not be opened.
  Folder* OpenedTargetFolder() const { return m_files.OpenedFolder(); }

  // The path of test file n, for the texts.
  std::string TestFileName(uint64_t n) const { return m_files.FileName(n); }
  bool TestFilesExist() { return m_files.TestFilesExist(); }
  uint64_t GetTestDataMB() { return m_files.GetTestDataMB(); }  // or MBYTES_BADFILES
  bool TestFileHeld() { return m_files.TestFileHeld(); }
  uint64_t GetFreeMB() { return m_files.GetFreeMB(); }          // or MBYTES_UNKNOWN
  uint64_t GetCapacityMB() { return m_files.GetCapacityMB(); }  // or MBYTES_UNKNOWN
  // The amount of the run and the notice when it differs from the capacity.
  // Called on both threads; the interface reads both through the board.
  void SetTestAmount(uint64_t amountMB);

  // ---- Pattern and classification of the I/O buffer ----

  // Fills m_buffer with the 2048 sectors that start at test data offset
  // `offset`.
  void FillPattern(uint64_t offset);
  // Classifies the 2048 sectors of m_buffer as read from `offset`.
  void CheckBuffer(uint64_t offset);
  unsigned char* Buffer() { return m_buffer.get(); }
  const unsigned char* Buffer() const { return m_buffer.get(); }

  // ---- The phases (worker thread) ----

  // Calls `betweenFiles` after each test file that another one follows.
  void WriteTestFiles(const std::function<void()>& betweenFiles = {});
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
  // The same with the system's text and code of `error` as a last line;
  // `path` is what the failed call was made on (ErrorDetail).
  template <typename... Args>
  [[noreturn]] void FailJobWithSystemError(const SystemError& error, const std::string& path,
                                           std::string_view format, const Args&... args) {
    FailWithSystemText(error, path, FormatText(format, args...));
  }
  [[noreturn]] void FailWithText(const std::string& message);
  [[noreturn]] void FailWithSystemText(const SystemError& error, const std::string& path,
                                       const std::string& message);

  // A run over all free space must have something to test: ends a run of
  // 0 MByte with the not-enough-space text and the free space, or with the
  // access-error text when the free space cannot be queried.
  [[noreturn]] void RefuseEmptyRun();
  // The run was prepared for all free space (amount 0).
  bool UseAllSpace() const { return m_useAllSpace; }
  // The free MByte that the start checks saw (PrepareRun), or MBYTES_UNKNOWN.
  uint64_t FreeMBAtStart() const { return m_freeMBAtStart; }
  // The progress total of the run: the amount, twice when a verify follows.
  void SetProgressTotalMB(uint64_t totalMB) { m_board.SetTotalMB(totalMB); }
  // Adds the time spent reading early samples; keeps a raised warning.
  void RecordEarlySamples(uint64_t ticks, const EarlyWarning& sign) { m_board.RecordEarlySamples(ticks, sign); }
  // A read whose cache could not be dropped: the verify may have read the
  // system's cache. Not so for the first reads after the medium was
  // mounted anew: no cache held its data then.
  void NoteCacheNotRuledOut() {
    if (!m_freshMount) m_cacheNotRuledOut = true;
  }
  // The same for a check during the writing (the canary's renewals): told
  // once the writing is over, unless the medium is mounted anew then, as
  // the canary's read back from the fresh mount covers those checks.
  void NoteCacheNotRuledOutWhileWriting() { m_writeCacheNotRuledOut = true; }
  // Before reads that must come from the medium (the canary's last read
  // back, each verify pass): where the caches under the target cannot be
  // dropped, mounts its medium anew (Platform::RemountVolume), closing and
  // reopening the target folder around it and following it when it comes
  // back elsewhere; `canary` (may be null) follows too. Nothing changes
  // where the platform cannot; the run goes on either way. Ends the run as
  // CheckTargetVolume does when the folder cannot be opened again.
  void MountAnewWhereCached(Canary* canary);
  // The reads since the last MountAnewWhereCached are the first ones
  // after a mount; ends with the verify pass.
  void EndFreshMount() { m_freshMount = false; }

 private:
  friend struct TestJobProbe;  // tests look at and set the parts

  // Keeps a second run out of the folder until this one ends: the hold the
  // start checks took, or one taken now. Ends the run with the folder-busy
  // text when another run holds the folder.
  void HoldTargetFolder();
  // Ends the run with a message when the target no longer lies on the
  // volume that PrepareRun recorded (the medium was unmounted and the folder
  // is now an empty mount point on another disk), or could not be opened.
  void CheckTargetVolume();
  // The write phase met a full medium in a run over all free space: accepts
  // the shortfall within the tolerance (the amount becomes what was written)
  // or ends the run with the full-medium text.
  void AcceptFullMedium();
  // `error` with the system's text for it, made on `path`.
  FailureDetail DetailOf(const SystemError& error, const std::string& path);
  // --stop-at-first-sign: the amount becomes what was written.
  void EndWriteAtFirstSign();

  Platform& m_platform;
  RunParameters m_parameters;
  TestFileSet m_files;
  ProgressBoard m_board;
  SectorClassifier m_classifier{m_board};
  PageBuffer m_buffer;  // 1 MByte, page-aligned
  // Written by the worker, read by the interface once the end was posted.
  std::optional<std::string> m_errorText;
  std::optional<FailureDetail> m_errorDetail;
  AtomicFlag m_withoutDirectIo;
  AtomicFlag m_cacheNotRuledOut;
  AtomicFlag m_remounted;
  bool m_freshMount = false;  // worker only
  bool m_writeCacheNotRuledOut = false;  // worker only
  JobDoneTarget* m_hProgressWnd = nullptr;
  // PrepareRun was given amount 0: the run writes all free space.
  bool m_useAllSpace = false;
  // PrepareRun could not query the free space of an all-free-space run.
  bool m_freeSpaceUnknown = false;
  uint64_t m_freeMBAtStart = MBYTES_UNKNOWN;
  // Identity of the target's volume when the run was prepared; nullopt when
  // it could not be read.
  std::optional<uint64_t> m_runVolumeId;
  // The run's hold on its folder, from PrepareRun or the worker's start to
  // the end of the run.
  std::shared_ptr<RunHold> m_runHold;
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
