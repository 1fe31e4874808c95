#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/system_services.h"
#include "platform/transfer_queue.h"

namespace zandrel {

namespace {

class ThreadedQueue final : public TransferQueue {
 public:
  ThreadedQueue(File& file, size_t depth) : m_file(file), m_depth(depth ? depth : 1) {
    try {
      for (size_t i = 0; i < m_depth; ++i) m_threads.emplace_back([this] { Serve(); });
    } catch (const std::system_error&) {
      if (m_threads.empty()) m_inline = true;  // fewer threads still work
    }
  }

  ~ThreadedQueue() override {
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      CancelLocked();
      m_quit = true;
    }
    m_changed.notify_all();
    for (std::thread& thread : m_threads) thread.join();
  }

  size_t Depth() const override { return m_depth; }

  void Submit(Kind kind, void* buffer, size_t len, uint64_t offset, uint64_t tag) override {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (kind == Kind::kWrite && m_writesFailed) {
      // Its turn could never come: the turns of skipped writes are not run.
      Skip(Job{kind, buffer, len, offset, tag, 0});
      lock.unlock();
      m_changed.notify_all();
      return;
    }
    const Job job{kind, buffer, len, offset, tag, kind == Kind::kWrite ? m_writesSubmitted++ : 0};
    if (m_inline) {
      Run(job, lock);
      return;
    }
    m_pending.push_back(job);
    lock.unlock();
    m_changed.notify_all();
  }

  Done WaitOne() override {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_finished.empty(); });
    Finished finished = m_finished.front();
    m_finished.pop_front();
    // What the transfer threw reaches the caller as if it had done the
    // transfer itself.
    if (finished.thrown) std::rethrow_exception(finished.thrown);
    return finished.done;
  }

  void Cancel() override {
    std::lock_guard<std::mutex> lock(m_mutex);
    CancelLocked();
  }

  const char* Mechanism() const override { return "threads"; }

 private:
  struct Job {
    Kind kind;
    void* buffer;
    size_t len;
    uint64_t offset;
    uint64_t tag;
    uint64_t writeTurn;  // writes run in the order they were submitted
  };

  // Writes still waiting are skipped, also those that a thread has taken and
  // that wait for their turn; a write on its way finishes. The pending jobs
  // hold the latest turns, so the turns before them all come.
  void CancelLocked() {
    m_writesFailed = true;
    for (const Job& job : m_pending) Skip(job);
    m_pending.clear();
    m_changed.notify_all();
  }

  void Skip(const Job& job) {
    Done done;
    done.tag = job.tag;
    done.skipped = true;
    m_finished.push_back({done, nullptr});
  }

  // Called with the lock held; drops it for the transfer itself.
  void Run(const Job& job, std::unique_lock<std::mutex>& lock) {
    if (job.kind == Kind::kWrite) {
      // Several threads may hold writes; each waits for its turn.
      m_changed.wait(lock, [&] { return m_writesDone == job.writeTurn; });
      if (m_writesFailed) {
        Skip(job);
        ++m_writesDone;
        m_changed.notify_all();
        return;
      }
    }
    Done done;
    done.tag = job.tag;
    std::exception_ptr thrown;
    lock.unlock();
    try {
      if (job.kind == Kind::kRead) {
        done.ok = m_file.Read(job.buffer, job.len, job.offset, &done.got, &done.err);
      } else {
        done.ok = m_file.Write(job.buffer, job.len, &done.err);
        if (done.ok) done.got = job.len;
      }
    } catch (...) {
      thrown = std::current_exception();
      done.ok = false;
    }
    lock.lock();
    if (job.kind == Kind::kWrite) {
      if (!done.ok) m_writesFailed = true;
      ++m_writesDone;
    }
    m_finished.push_back({done, thrown});
    m_changed.notify_all();
  }

  void Serve() {
    // The transfers are the worker's: above the desktop, yet not time-critical.
    RaiseTransferThreadPriority();
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
      m_changed.wait(lock, [this] { return m_quit || !m_pending.empty(); });
      if (m_pending.empty()) return;  // quitting with nothing left
      const Job job = m_pending.front();
      m_pending.pop_front();
      Run(job, lock);
    }
  }

  File& m_file;
  const size_t m_depth;
  bool m_inline = false;
  std::vector<std::thread> m_threads;

  std::mutex m_mutex;  // guards everything below
  std::condition_variable m_changed;
  std::deque<Job> m_pending;
  struct Finished {
    Done done;
    std::exception_ptr thrown;
  };
  std::deque<Finished> m_finished;
  uint64_t m_writesSubmitted = 0;
  uint64_t m_writesDone = 0;     // turns taken (run, or skipped in turn)
  bool m_writesFailed = false;  // failed or cancelled: every later write is skipped
  bool m_quit = false;
};

}  // namespace

std::unique_ptr<TransferQueue> MakeThreadedQueue(File& file, size_t depth) {
  return std::make_unique<ThreadedQueue>(file, depth);
}

std::unique_ptr<TransferQueue> File::Queue(size_t depth) { return MakeThreadedQueue(*this, depth); }

}  // namespace zandrel
