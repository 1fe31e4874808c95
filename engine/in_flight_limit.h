// How many units a phase keeps in flight on the medium.
//
// More in flight keeps a fast medium busy, but a stop waits for what is in
// flight (a transfer on its way cannot be called back). So the limit is as
// many units as the medium finishes within a stop budget, at least one: on
// a slow medium one unit at a time, and a stop ends within that unit's
// transfer; on a fast one up to the buffers there are.
//
// The medium's time per unit is measured as completions arrive: from the
// later of the unit's submission and the previous completion to its own, so
// units that wait in a queue are not counted twice. The same figure goes
// into the speed series.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/system_services.h"

namespace zandrel {

class InFlightLimit {
 public:
  // A stop waits for about this long at most on a medium that finishes a
  // unit faster; on a slower one for the one unit in flight.
  static constexpr uint64_t kStopBudgetMs = 50;

  static uint64_t DefaultBudget() { return TickFrequency() * kStopBudgetMs / 1000; }

  explicit InFlightLimit(size_t most, uint64_t budgetTicks = DefaultBudget())
      : m_most(std::max<size_t>(most, 1)), m_budget(budgetTicks) {}

  size_t Allowed() const { return m_allowed; }

  // A unit submitted at `submitted` came back at `now`. Returns the ticks
  // the medium spent on it.
  uint64_t Finished(uint64_t submitted, uint64_t now) {
    const uint64_t from = std::max(submitted, m_lastFinish);
    const uint64_t spent = now > from ? now - from : 0;
    m_lastFinish = std::max(m_lastFinish, now);
    // A short memory: a medium that slows down (a card cleaning up) shrinks
    // the window within a few units.
    m_average = m_samples++ == 0 ? spent : (3 * m_average + spent) / 4;
    const uint64_t fits = m_budget / std::max<uint64_t>(m_average, 1);
    m_allowed = static_cast<size_t>(std::clamp<uint64_t>(fits, 1, m_most));
    return spent;
  }

 private:
  const size_t m_most;
  const uint64_t m_budget;
  size_t m_allowed = 1;  // until the medium has shown its pace
  uint64_t m_lastFinish = 0;
  uint64_t m_average = 0;
  uint64_t m_samples = 0;
};

}  // namespace zandrel
