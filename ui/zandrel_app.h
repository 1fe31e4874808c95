// The application object: runs the main dialog modally; the program ends
// when it closes. Nothing is read from or stored to any setting.
#pragma once

#include <QApplication>

#include "engine/test_job.h"

namespace zandrel {

class CZandrelApp : public QApplication {
  Q_OBJECT

 public:
  CZandrelApp(int& argc, char** argv);
  ~CZandrelApp() override;

  // Shows the main dialog on `job` and returns the program's exit code when
  // it has been closed.
  int InitInstance(CTestJob& job);
};

}  // namespace zandrel
