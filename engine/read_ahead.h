// Reads the units of one test file ahead of the worker, several at once, and
// hands them over in the file's order.
//
// A medium serves a few outstanding requests faster than one at a time, and
// the worker can classify one unit while the next ones are on their way. Each
// buffer has a reading thread of its own (a ComputeLane): the constructor
// starts buffer i on unit i, and when the worker is done with a unit its
// buffer goes on to the unit that lies as many units further on as there are
// buffers. Reads past the end of the file simply bring nothing.
//
// What the worker sees is what reading the units one after the other would
// give: Next returns unit 0, 1, 2, ... with its data, its count and its
// failure, whatever order the reads finished in. The destructor waits for
// the reads in hand, so the file must outlive the ReadAhead (declare it
// first) and no read is left running when a phase returns or unwinds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/compute_lane.h"
#include "platform/platform.h"

namespace zandrel {

class ReadAhead {
 public:
  struct Unit {
    unsigned char* data = nullptr;
    size_t got = 0;  // bytes read; 0 at the end of the file
    bool ok = false;
    SystemError err;
    // What the read cost the medium, for the speed series: its duration
    // shared among the reads that were in flight when it started (itself
    // included). With several reads queued each one takes as long as all
    // of them together; its share is what the medium spent on it.
    uint64_t ticks = 0;
  };

  // `buffers`: page-aligned, `unitBytes` each, at least one; the ReadAhead
  // uses them until it is destroyed.
  ReadAhead(File& file, const std::vector<unsigned char*>& buffers, size_t unitBytes);
  ~ReadAhead() = default;
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // Waits for the next unit in file order; valid until Advance.
  const Unit& Next();

  // The worker is done with the unit Next returned: its buffer starts on the
  // unit that lies one round of buffers further on.
  void Advance();

 private:
  struct Slot {
    Unit unit;
    std::unique_ptr<ComputeLane> lane;  // last: destroyed (and waited for) first
  };

  void StartRead(Slot& slot);

  File& m_file;
  const size_t m_unitBytes;
  uint64_t m_nextOffset = 0;  // of the next unit to start reading
  size_t m_current = 0;       // slot of the next unit in file order
  // Before the slots: the lanes use them until the slots are destroyed.
  std::mutex m_clockLock;  // guards m_inFlight, which the lanes share
  uint64_t m_inFlight = 0;  // reads started and not yet finished
  std::vector<std::unique_ptr<Slot>> m_slots;
};

}  // namespace zandrel
