// Whether the command can use a folder: it exists, is a folder, and the
// process may list it (and, to write, create files in it). The engine's own
// queries would read a missing or unlistable folder as one without test
// files.
#pragma once

#include <string>

namespace zandrel::cli {

bool IsUsableFolder(const std::string& path, bool forWriting);

}  // namespace zandrel::cli
