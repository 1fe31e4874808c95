#include "engine/lang.h"

namespace zandrel {

int32_t g_language = 0;

}  // namespace zandrel
