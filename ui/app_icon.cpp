/*
 * Gathers the 16, 32, 48 and 256 pixel images from resources into one icon, so Qt picks the
 * closest size.
 */
#include "ui/app_icon.h"

namespace zandrel {

QIcon AppIcon() {
  QIcon icon;
  for (const int size : {16, 32, 48, 256}) {
    icon.addFile(QStringLiteral(":/icons/zandrel-%1.png").arg(size), QSize(size, size));
  }
  return icon;
}

}  // namespace zandrel
