#include "ui/zandrel_app.h"

#include "ui/app_icon.h"
#include "ui/qt_translations.h"
#include "ui/zandrel_dlg.h"

namespace zandrel {

CZandrelApp::CZandrelApp(int& argc, char** argv) : QApplication(argc, argv) {
  // The application name (the title of every message box) stays the
  // executable's name. The desktop file name lets Wayland compositors find
  // the icon.
  setDesktopFileName(QStringLiteral("org.zandrel.Zandrel"));
  setWindowIcon(AppIcon());
  // Every start is in German, Qt's own texts too.
  FollowLanguageInQtTexts(0);
}

CZandrelApp::~CZandrelApp() = default;

int CZandrelApp::InitInstance(CTestJob& job) {
  CZandrelDlg dialog(job);
  dialog.exec();
  return 0;
}

}  // namespace zandrel
