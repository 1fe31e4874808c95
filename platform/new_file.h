// A new file of the program's own output (reports such as --speed-csv):
// created only when its name is free, so no file of the user is ever
// overwritten, and never through a symbolic link.
#pragma once

#include <cstdio>
#include <string>

namespace zandrel {

// Opens `path` (UTF-8) as a new file for writing. Null on failure, with
// *errnum an errno value (EEXIST when the name is taken).
std::FILE* CreateNewFile(const std::string& path, int* errnum);

}  // namespace zandrel
