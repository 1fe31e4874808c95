#include "ui/zandrel_app.h"

int main(int argc, char** argv) {
  zandrel::CZandrelApp app(argc, argv);
  return app.InitInstance();
}
