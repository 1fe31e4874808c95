// Reads the units of one test file ahead of the worker, several in flight
// at once, and hands them over in the file's order.
//
// A medium serves a few outstanding requests faster than one at a time, and
// the worker can classify one unit while the next ones are on their way. The
// reads go through the file's transfer queue (platform/transfer_queue.h);
// how many are in flight at once follows the medium's pace
// (in_flight_limit.h), up to one per buffer. Buffer i holds the units i,
// i + buffers, i + 2 * buffers, ...; reads past the end of the file simply
// bring nothing. No read starts once `stopRequested` says so: a stop waits
// only for the reads already on their way.
//
// What the worker sees is what reading the units one after the other would
// give: Next returns unit 0, 1, 2, ... with its data, its count and its
// failure, whatever order the reads finished in. The destructor cancels what
// has not started and waits for the rest, so the file must outlive the
// ReadAhead (declare it first) and no read is left running when a phase
// returns or unwinds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/in_flight_limit.h"
#include "platform/platform.h"
#include "platform/transfer_queue.h"

namespace zandrel {

class ReadAhead {
 public:
  struct Unit {
    unsigned char* data = nullptr;
    size_t got = 0;  // bytes read; 0 at the end of the file
    bool ok = false;
    SystemError err;
    // What the read cost the medium, for the speed series (see
    // in_flight_limit.h): with several reads queued each one takes as long
    // as all of them together; this is the medium's share for it.
    uint64_t ticks = 0;
  };

  // `buffers`: page-aligned, `unitBytes` each, at least one; the ReadAhead
  // uses them until it is destroyed. `stopRequested` is asked before every
  // read that would start. `budgetTicks`: see InFlightLimit.
  ReadAhead(File& file, const std::vector<unsigned char*>& buffers, size_t unitBytes,
            std::function<bool()> stopRequested = [] { return false; },
            uint64_t budgetTicks = InFlightLimit::DefaultBudget());
  ~ReadAhead() = default;
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // Waits for the next unit in file order; valid until Advance.
  const Unit& Next();

  // The worker is done with the unit Next returned: its buffer is free for
  // the unit one round of buffers further on.
  void Advance();

  // Reads in flight at most right now (for tests).
  size_t Allowed() const { return m_limit.Allowed(); }

 private:
  struct Slot {
    Unit unit;
    uint64_t submitted = 0;  // ticks
    bool done = false;
  };

  // Starts reads on free buffers while the limit allows.
  void Fill();
  // Starts the read of the next unit not yet started.
  void Submit();
  // Files one finished read.
  void TakeOne();

  const size_t m_unitBytes;
  const std::function<bool()> m_stopRequested;
  std::vector<Slot> m_slots;
  InFlightLimit m_limit;
  uint64_t m_current = 0;    // unit handed out next
  uint64_t m_submitted = 0;  // units whose read has started
  size_t m_inFlight = 0;
  std::unique_ptr<TransferQueue> m_queue;  // last: destroyed (and drained) first
};

}  // namespace zandrel
