#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "build_info/build_info.h"
#include "engine/test_job.h"
#include "platform/platform.h"
#include "ui/zandrel_app.h"

namespace {

constexpr char kUsage[] =
    "Usage: zandrel [--version | --help]\n"
    "\n"
    "Opens the desktop program of the Zandrel medium test: choose a folder on\n"
    "a USB stick, memory card or disk, write test data and verify it.\n"
    "\n"
    "  --version  print the version and the build, then exit\n"
    "  --help     print this help, then exit\n"
    "\n"
    "Needs a graphical display. zandrel-cli runs the same test in a terminal;\n"
    "see zandrel(1) and zandrel-cli(1).\n";

// Qt ends the program with abort() when it finds no display to open; say
// what is missing and end with a plain failure instead of a crash.
void NoDisplayHandler(QtMsgType type, const QMessageLogContext&, const QString& message) {
  std::fprintf(stderr, "zandrel: %s\n", qPrintable(message));
  if (type == QtFatalMsg) {
    std::fputs("zandrel: cannot open a window: this program needs a graphical display "
               "(X11 or Wayland). zandrel-cli runs the same test in a terminal.\n",
               stderr);
    std::_Exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Answered before Qt starts, so that they work without a display (a bug
  // report from a server or an SSH session).
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg(argv[i]);
    if (arg == "--version") {
      std::fputs(zandrel::VersionText("zandrel").c_str(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
  }
  const QtMessageHandler previous = qInstallMessageHandler(NoDisplayHandler);
  zandrel::CZandrelApp app(argc, argv);
  qInstallMessageHandler(previous);
  // The program's one test job, on the real file system; it outlives every
  // dialog that runs a test on it.
  zandrel::CTestJob job(zandrel::SystemPlatform());
  return app.InitInstance(job);
}
