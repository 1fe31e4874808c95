#include "platform/folder_path.h"

namespace zandrel {

// A relative path means the same folder to every call of the process.
std::string ResolvedFolderPath(const std::string& path) { return path; }

}  // namespace zandrel
