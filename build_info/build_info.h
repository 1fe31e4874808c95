// What a bug report needs to know about the program that wrote it: the
// version, the source it was built from, the compiler and the pattern
// kernels this CPU runs. Shared by every front end; no toolkit.
#pragma once

#include <string>
#include <string_view>

namespace zandrel {

struct BuildInfo {
  std::string version;    // "1.4", as the reports' version lines give it
  std::string describe;   // `git describe` of the sources, "unknown" outside a checkout
  std::string buildType;  // CMake build type, e.g. "RelWithDebInfo"
  std::string compiler;   // e.g. "GCC 12.2.0"
  std::string target;     // architecture and system, e.g. "x86_64 Linux"
  std::string kernels;    // the pattern kernels in use on this CPU, e.g. "avx2"
};

BuildInfo CurrentBuildInfo();

// The text of `--version`: "PROGRAM VERSION" on the first line (scripts read
// it), then one line each for the build, the compiler and the kernels.
std::string VersionText(std::string_view program);

}  // namespace zandrel
