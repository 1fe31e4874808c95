#include <algorithm>
#include <vector>

#include "engine/early_warning.h"
#include "engine/in_flight_limit.h"
#include "engine/kernels/pattern_kernels.h"
#include "engine/running_flag.h"
#include "engine/test_job.h"
#include "engine/unit_buffers.h"
#include "platform/transfer_queue.h"
#include "texts/texts.h"

namespace zandrel {

namespace {

// Units in flight or being filled at once; sixteen fill eight large pages.
// Their memory is given back before the verify, where the set of foreign
// offsets may grow.
constexpr size_t kWriteUnits = 16;

// How far ahead of the next write the file's space is set aside. Setting
// space aside waits for the writes in flight to finish (ext4); in steps of
// the queue's length it drained the queue 64 times a GByte. So each step is
// as long as what the file has set aside so far, from what may be in flight
// up to an eighth of what is still to be written, so that other programs on
// the medium still find theirs. A file starts with a short step, so that
// its first blocks lie where the file system puts a new file's.
uint64_t ReserveStep(uint64_t stillToWrite, uint64_t setAside, size_t slots) {
  const uint64_t eighth = stillToWrite / 8 / UNIT_BYTES * UNIT_BYTES;
  return std::max<uint64_t>(std::min(setAside, eighth), slots * UNIT_BYTES);
}

}  // namespace

void CTestJob::WriteTestFiles(const std::function<void()>& betweenFiles) {
  // Units go to the medium through the file's transfer queue, several in
  // flight while the worker fills the next ones; they are counted in the
  // order of their offsets, each once its write came back. When memory is
  // short, m_buffer alone goes out one unit at a time. The units are made
  // before the write's clock starts: where a virtual machine's host backs
  // memory only when it is first touched, making them took 13 to 39 ms, and
  // the write rate is the medium's.
  PageBuffer block = TryAllocateUnits(kWriteUnits, UNIT_BYTES);
  std::vector<unsigned char*> units;
  for (size_t i = 0; block && i < kWriteUnits; ++i) units.push_back(block.get() + i * UNIT_BYTES);
  if (units.empty()) units.push_back(m_buffer.get());

  m_board.BeginWrite();
  RunningFlag running(m_board.WriteRunningFlag());

  uint64_t dataEnd = RequestedMB() * MBYTE;
  uint64_t offset = 0;  // of the next unit to count; the file holds the units before it
  uint64_t n = 0;
  const size_t slots = units.size();
  InFlightLimit limit(slots);
  EarlySampler sampler(*this);

  while (offset < dataEnd) {
    ++n;
    const std::string fileName = m_files.FileName(n);
    CheckTargetVolume();
    const uint64_t fileStart = offset;

    SystemError err;
    std::unique_ptr<File> file = TargetFolder().CreateNew(TestFileSet::FileLeaf(n), &err);
    if (!file) {
      if (m_useAllSpace && err.condition == ErrorCondition::kDiskFull) {
        AcceptFullMedium();
        return;
      }
      FailJobWithSystemError(err, fileName, LangText(MessageId::kFileCreateFailed), fileName);
    }
    if (!file->IsDirect()) m_withoutDirectIo = true;

    const uint64_t fileEnd = std::min(fileStart + FILE_BYTES, dataEnd);
    struct Slot {
      uint64_t submitted = 0;  // ticks
      uint64_t spent = 0;      // the medium's ticks for it
      bool done = false;
      TransferQueue::Done result;
    };
    std::vector<Slot> inHand(slots);
    uint64_t nextUnit = offset;  // offset of the next unit to submit
    uint64_t reservedEnd = offset;
    size_t inFlight = 0;
    bool stopped = false;
    bool ended = false;  // a unit came back not written: nothing more is counted
    TransferQueue::Done firstNotWritten;
    {
      // Declared after the file: on every way out its writes end first.
      std::unique_ptr<TransferQueue> writes = file->Queue(slots);
      for (;;) {
        while (!stopped && !ended && nextUnit < fileEnd && nextUnit - offset < slots * UNIT_BYTES &&
               inFlight < limit.Allowed()) {
          // Polled before every unit; what is already on its way finishes.
          if (StopRequested()) {
            stopped = true;
            writes->Cancel();
            break;
          }
          // Space for the writes to come, set aside in one piece so that
          // writes in flight together lie in file order.
          if (nextUnit >= reservedEnd) {
            reservedEnd = std::min(
                nextUnit + ReserveStep(dataEnd - nextUnit, reservedEnd - fileStart, slots), fileEnd);
            file->Reserve(reservedEnd - fileStart);
          }
          const size_t index = static_cast<size_t>(nextUnit / UNIT_BYTES % slots);
          kernels::FillPatternWords(reinterpret_cast<uint64_t*>(units[index]), SECTORS_PER_UNIT,
                                    nextUnit);
          inHand[index].submitted = QueryTicks();
          writes->Submit(TransferQueue::Kind::kWrite, units[index], UNIT_BYTES,
                         nextUnit - fileStart, nextUnit / UNIT_BYTES);
          nextUnit += UNIT_BYTES;
          ++inFlight;
        }
        if (inFlight == 0) break;
        const TransferQueue::Done done = writes->WaitOne();
        --inFlight;
        const uint64_t now = QueryTicks();
        Slot& slot = inHand[static_cast<size_t>(done.tag % slots)];
        slot.done = true;
        slot.result = done;
        slot.spent = limit.Finished(slot.submitted, now);
        // Count what came back, in file order.
        while (!ended && offset < nextUnit) {
          Slot& head = inHand[static_cast<size_t>(offset / UNIT_BYTES % slots)];
          if (!head.done) break;
          head.done = false;
          if (!head.result.ok) {
            // The queue cuts the file back to this unit; the rest is let go.
            ended = true;
            firstNotWritten = head.result;
            writes->Cancel();
            break;
          }
          m_board.CountWritten(offset / UNIT_BYTES, head.spent, now);
          offset += UNIT_BYTES;
        }
      }
    }

    if (ended && !firstNotWritten.skipped) {
      err = firstNotWritten.err;
      if (m_useAllSpace && err.condition == ErrorCondition::kDiskFull) {
        AcceptFullMedium();  // or the failure exit, which closes the file
        dataEnd = offset;
      } else {
        file.reset();
        FailJobWithSystemError(err, fileName, LangText(MessageId::kFileWriteFailedWriteOn), fileName,
                               offset - fileStart);
      }
    } else if (stopped || ended) {
      return;  // the file closes without a flush
    }

    if (!file->Flush(&err)) {
      file.reset();
      FailJobWithSystemError(err, fileName, LangText(MessageId::kFileFlushFailed), fileName);
    }
    const bool closed = file->Close(&err);
    file.reset();
    if (!closed) FailJobWithSystemError(err, fileName, LangText(MessageId::kFileCloseFailed), fileName);

    if (sampler.AfterFileClosed(offset / UNIT_BYTES) && m_parameters.stopAtFirstSign && offset < dataEnd) {
      EndWriteAtFirstSign();
      return;
    }
    if (offset < dataEnd && betweenFiles) betweenFiles();
  }
}

void CTestJob::EndWriteAtFirstSign() {
  const uint64_t writtenMB = m_board.WrittenMB();
  SetTestAmount(writtenMB);
  m_board.SetTotalMB(2 * writtenMB);
}

void CTestJob::AcceptFullMedium() {
  const uint64_t requestedMB = RequestedMB();
  const uint64_t writtenMB = m_board.WrittenMB();
  const uint64_t shortfall = requestedMB - writtenMB;
  const uint64_t tolerance = (requestedMB >> 20) + 1;
  if (shortfall > tolerance) {
    FailJob(LangText(MessageId::kMediumFullEarly), static_cast<int64_t>(requestedMB),
            static_cast<int64_t>(writtenMB));
  }
  SetTestAmount(writtenMB);
  m_board.SetTotalMB(2 * writtenMB);
}

}  // namespace zandrel
