// Whether a front end can use a folder for a test: it exists, is a folder,
// and the process may list it (and, to write, create files in it). The one
// check that the command line and the dialogs make before a status query or
// a start, so that both accept the same folders.
#pragma once

#include <string>

#include "platform/platform.h"

namespace zandrel {

bool IsUsableFolder(Platform& platform, const std::string& path, bool forWriting);

}  // namespace zandrel
