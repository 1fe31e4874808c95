// The blocks of units that a phase keeps in flight on the medium.
#pragma once

#include <cstddef>

#include "platform/system_services.h"

namespace zandrel {

// `count` units of `bytes` in one block for direct transfers, or null when
// memory is short: the phase then works on m_buffer alone, one unit after
// the other.
PageBuffer TryAllocateUnits(size_t count, size_t bytes);

}  // namespace zandrel
