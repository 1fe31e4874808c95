/*
 * Allocates the unit block in one piece, turning a std::bad_alloc into a null buffer.
 */
#include "engine/unit_buffers.h"

#include <new>

namespace zandrel {

PageBuffer TryAllocateUnits(size_t count, size_t bytes) {
  try {
    return AllocateTransferBuffer(count * bytes);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace zandrel
