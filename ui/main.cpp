#include <cstdio>
#include <string_view>

#include "build_info/build_info.h"
#include "engine/test_job.h"
#include "platform/platform.h"
#include "ui/zandrel_app.h"

int main(int argc, char** argv) {
  // Answered before Qt starts, so that it works without a display (a bug
  // report from a server or an SSH session).
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--version") {
      std::fputs(zandrel::VersionText("zandrel").c_str(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
  }
  zandrel::CZandrelApp app(argc, argv);
  // The program's one test job, on the real file system; it outlives every
  // dialog that runs a test on it.
  zandrel::CTestJob job(zandrel::SystemPlatform());
  return app.InitInstance(job);
}
