// The target folder as the user typed it, resolved the way the system will
// read it, so that messages show the path that is tested.
#pragma once

#include <string>

namespace zandrel {

// Windows: absolute, with '\' separators and without "." or ".." steps
// (GetFullPathNameW), so "E:/tests/" becomes "E:\tests\". A bare drive "E:"
// would mean that drive's current folder, which no message could show: it
// means the drive's root "E:\". A path in the system's own form ("\\?\...")
// and one the system cannot resolve stay as they are.
// POSIX: `path` unchanged.
std::string ResolvedFolderPath(const std::string& path);

}  // namespace zandrel
