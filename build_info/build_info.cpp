/*
 * Gathers the build's facts into one BuildInfo and formats them as the --version text. The
 * compiler's name comes from the compiler's predefined macros, and the kernel name from
 * ActiveKernels at the time of the call.
 */
#include "build_info/build_info.h"

#include "build_info/build_stamp.h"
#include "engine/kernels/pattern_kernels.h"

namespace zandrel {
namespace {

std::string CompilerName() {
#if defined(__clang__)
  // Clang's version macro is already a string literal, so it joins the prefix at compile time; GCC
  // and MSVC give numbers that std::to_string turns into text.
  return "Clang " __clang_version__;
#elif defined(__GNUC__)
  return "GCC " + std::to_string(__GNUC__) + "." + std::to_string(__GNUC_MINOR__) + "." +
         std::to_string(__GNUC_PATCHLEVEL__);
#elif defined(_MSC_VER)
  return "MSVC " + std::to_string(_MSC_VER);
#else
  return "unknown compiler";
#endif
}

}  // namespace

BuildInfo CurrentBuildInfo() {
  return BuildInfo{ZANDREL_VERSION_SHORT, ZANDREL_GIT_DESCRIBE,
                   ZANDREL_BUILD_TYPE,    CompilerName(),
                   ZANDREL_BUILD_TARGET,  kernels::ActiveKernels().name};
}

std::string VersionText(std::string_view program) {
  const BuildInfo info = CurrentBuildInfo();
  std::string text(program);
  // The first line is "PROGRAM VERSION", which the header says scripts read.
  text += " " + info.version + "\n";
  text += "build: " + info.describe + " (" + info.buildType + ", " + info.target + ")\n";
  text += "compiler: " + info.compiler + "\n";
  text += "pattern kernels on this CPU: " + info.kernels + "\n";
  return text;
}

}  // namespace zandrel
