// The application icon (res/zandrel-*.png, compiled into the program).
#pragma once

#include <QIcon>

namespace zandrel {

QIcon AppIcon();

}  // namespace zandrel
