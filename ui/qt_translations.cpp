#include "ui/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace zandrel {

void FollowLanguageInQtTexts(int32_t language) {
  // One translator for the program's life, reloaded at every switch.
  static QTranslator* translator = new QTranslator(QCoreApplication::instance());
  QCoreApplication::removeTranslator(translator);
  // Qt's own texts are English without a translator.
  if (language == 2) return;
  const QString name = language == 1 ? QStringLiteral("qtbase_ru") : QStringLiteral("qtbase_de");
  if (translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(translator);
  }
}

}  // namespace zandrel
