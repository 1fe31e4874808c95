#include "platform/posix_uring_queue.h"

#if defined(ZANDREL_HAVE_LIBURING)

#include <liburing.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <exception>
#include <vector>

#include "platform/error_conditions.h"
#include "platform/posix_retry.h"
#include "platform/system_services.h"

namespace zandrel {

namespace {

// user_data of the cancel requests, whose own completions carry no transfer.
constexpr uint64_t kCancelRequest = ~uint64_t{0};

class UringQueue final : public TransferQueue {
 public:
  UringQueue(int fd, size_t depth, bool lengthenFirst)
      : m_fd(fd), m_slots(depth), m_lengthenFirst(lengthenFirst) {
    // Room for a cancel request beside a full queue. Completions are taken
    // in only when this thread waits for one (Linux 6.1 on): a completing
    // transfer neither interrupts the fill or the check on this thread nor
    // sends its processor an interrupt to say so. Older kernels refuse the
    // flags: cooperative task work (5.19 on) still spares the interrupt;
    // before that, a completion interrupts as it always did.
    const unsigned entries = static_cast<unsigned>(depth + 1);
    for (const unsigned flags : {IORING_SETUP_SINGLE_ISSUER | IORING_SETUP_DEFER_TASKRUN,
                                 unsigned{IORING_SETUP_COOP_TASKRUN}, 0u}) {
      m_ready = io_uring_queue_init(entries, &m_ring, flags) == 0;
      if (m_ready) break;
    }
    for (size_t i = 0; i < depth; ++i) m_free.push_back(i);
  }

  bool Ready() const { return m_ready; }

  ~UringQueue() override {
    if (!m_ready) return;
    Cancel();
    while (m_inFlight > 0) Reap();
    io_uring_queue_exit(&m_ring);
  }

  size_t Depth() const override { return m_slots.size(); }

  void Submit(Kind kind, void* buffer, size_t len, uint64_t offset, uint64_t tag) override {
    if (kind == Kind::kWrite && (m_cancelled || m_cutAt != kNoCut)) {
      Done done;
      done.tag = tag;
      done.skipped = true;
      m_done.push_back(done);
      return;
    }
    if (kind == Kind::kWrite) LengthenFor(offset + len);
    const size_t index = m_free.back();
    Slot& slot = m_slots[index];
    slot = Slot{kind, buffer, len, offset, tag};
    io_uring_sqe* sqe = io_uring_get_sqe(&m_ring);
    if (sqe != nullptr) {
      if (kind == Kind::kRead) {
        io_uring_prep_read(sqe, m_fd, buffer, static_cast<unsigned>(len), offset);
      } else {
        io_uring_prep_write(sqe, m_fd, buffer, static_cast<unsigned>(len), offset);
      }
      io_uring_sqe_set_data64(sqe, index);
    }
    if (sqe == nullptr || io_uring_submit(&m_ring) < 1) {
      // The ring refused it (out of kernel memory): do it here, at once.
      m_done.push_back(Finish(slot, SyncTransfer(slot, 0)));
      return;
    }
    m_free.pop_back();
    ++m_inFlight;
    if (kind == Kind::kWrite) ++m_writesInFlight;
  }

  Done WaitOne() override {
    while (m_done.empty()) Reap();
    Done done = m_done.front();
    m_done.pop_front();
    return done;
  }

  void Cancel() override {
    m_cancelled = true;
    if (m_inFlight == 0) return;
    io_uring_sqe* sqe = io_uring_get_sqe(&m_ring);
    if (sqe == nullptr) return;  // what is in flight simply finishes
    io_uring_prep_cancel_fd(sqe, m_fd, IORING_ASYNC_CANCEL_ALL);
    io_uring_sqe_set_data64(sqe, kCancelRequest);
    ++m_cancelsInFlight;
    if (io_uring_submit(&m_ring) < 1) --m_cancelsInFlight;
  }

  const char* Mechanism() const override { return "io_uring"; }

 private:
  static constexpr uint64_t kNoCut = ~uint64_t{0};
  static constexpr uint64_t kUnknownLength = ~uint64_t{0};

  struct Slot {
    Kind kind = Kind::kRead;
    void* buffer = nullptr;
    size_t len = 0;
    uint64_t offset = 0;
    uint64_t tag = 0;
  };

  // Takes one completion off the ring (waiting for it) and files it.
  void Reap() {
    io_uring_cqe* cqe = nullptr;
    const int rc = RetryOnInterrupt([&] {
      const int waited = io_uring_wait_cqe(&m_ring, &cqe);
      if (waited >= 0) return waited;
      errno = -waited;
      return -1;
    });
    if (rc < 0) {
      // The ring itself broke; what is in flight cannot be accounted for
      // any more. Should not happen with a ring of our own.
      std::terminate();
    }
    const uint64_t data = io_uring_cqe_get_data64(cqe);
    const int res = cqe->res;
    io_uring_cqe_seen(&m_ring, cqe);
    if (data == kCancelRequest) {
      --m_cancelsInFlight;
      return;
    }
    Slot& slot = m_slots[data];
    --m_inFlight;
    if (slot.kind == Kind::kWrite) --m_writesInFlight;
    m_free.push_back(static_cast<size_t>(data));
    long result = res;
    // A transfer that stopped short of its length: the rest goes the slow
    // way, as File::Read and File::Write would have done it.
    if (res > 0 && static_cast<size_t>(res) < slot.len &&
        (slot.kind == Kind::kWrite || static_cast<size_t>(res) % PageSize() == 0)) {
      result = SyncTransfer(slot, static_cast<size_t>(res));
    }
    m_done.push_back(Finish(slot, result));
    CutBackWhenQuiet();
  }

  // The transfer's end from `done` bytes on, with pread/pwrite: the bytes
  // transferred in all, or -errno.
  long SyncTransfer(const Slot& slot, size_t done) {
    auto* bytes = static_cast<unsigned char*>(slot.buffer);
    while (done < slot.len) {
      const ssize_t n = RetryOnInterrupt([&] {
        return slot.kind == Kind::kRead
                   ? pread(m_fd, bytes + done, slot.len - done,
                           static_cast<off_t>(slot.offset + done))
                   : pwrite(m_fd, bytes + done, slot.len - done,
                            static_cast<off_t>(slot.offset + done));
      });
      if (n < 0) return -errno;
      if (n == 0) {
        if (slot.kind == Kind::kWrite) return -ENOSPC;
        break;
      }
      done += static_cast<size_t>(n);
      if (slot.kind == Kind::kRead && static_cast<size_t>(n) % PageSize() != 0) break;
    }
    return static_cast<long>(done);
  }

  Done Finish(const Slot& slot, long result) {
    Done done;
    done.tag = slot.tag;
    if (slot.kind == Kind::kRead) {
      if (result == -ECANCELED) {
        done.skipped = true;
      } else if (result < 0) {
        done.err = ErrorFromErrno(static_cast<int>(-result));
      } else {
        done.ok = true;
        done.got = static_cast<size_t>(result);
      }
      return done;
    }
    if (result < 0 || slot.offset >= m_cutAt) {
      // This write, and every one behind it, is cut off the file.
      if (slot.offset < m_cutAt) m_cutAt = slot.offset;
      if (result < 0 && result != -ECANCELED && slot.offset == m_cutAt) {
        done.err = ErrorFromErrno(static_cast<int>(-result));
      } else {
        done.skipped = true;
      }
      return done;
    }
    done.ok = true;
    done.got = static_cast<size_t>(result);
    return done;
  }

  // The file ends at `end` or later before a write up to there starts. A
  // write that fails or is cancelled cuts the file back as before
  // (CutBackWhenQuiet), so the file still holds only writes that came back;
  // if lengthening fails, the write extends the file itself, only slower.
  void LengthenFor(uint64_t end) {
    if (!m_lengthenFirst) return;
    if (m_length == kUnknownLength) {
      struct stat st {};
      if (fstat(m_fd, &st) != 0) {
        m_lengthenFirst = false;
        return;
      }
      m_length = static_cast<uint64_t>(st.st_size);
    }
    if (end <= m_length) return;
    if (RetryOnInterrupt([&] { return ftruncate(m_fd, static_cast<off_t>(end)); }) == 0) m_length = end;
  }

  // Once no write is in flight, a file with a failed write is cut back to
  // where that write began.
  void CutBackWhenQuiet() {
    if (m_cutAt == kNoCut || m_writesInFlight > 0 || m_cutDone == m_cutAt) return;
    RetryOnInterrupt([&] { return ftruncate(m_fd, static_cast<off_t>(m_cutAt)); });
    m_cutDone = m_cutAt;
    m_length = m_cutAt;
  }

  const int m_fd;
  io_uring m_ring{};
  std::vector<Slot> m_slots;
  std::vector<size_t> m_free;
  bool m_ready = false;
  std::deque<Done> m_done;  // finished, not yet handed out
  size_t m_inFlight = 0;
  size_t m_writesInFlight = 0;
  size_t m_cancelsInFlight = 0;
  bool m_cancelled = false;
  uint64_t m_cutAt = kNoCut;
  uint64_t m_cutDone = kNoCut;
  bool m_lengthenFirst;
  uint64_t m_length = kUnknownLength;  // as lengthened by this queue
};

}  // namespace

std::unique_ptr<TransferQueue> MakeUringQueue(int fd, size_t depth, bool lengthenFirst) {
  if (depth == 0) depth = 1;
  auto queue = std::make_unique<UringQueue>(fd, depth, lengthenFirst);
  if (!queue->Ready()) return nullptr;
  return queue;
}

}  // namespace zandrel

#else

namespace zandrel {

std::unique_ptr<TransferQueue> MakeUringQueue(int, size_t, bool) { return nullptr; }

}  // namespace zandrel

#endif
