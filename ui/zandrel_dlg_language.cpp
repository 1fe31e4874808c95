// The language switch of the main dialog.
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "engine/front/target_status.h"
#include "engine/lang.h"
#include "ui/qt_translations.h"
#include "ui/zandrel_dlg.h"

namespace zandrel {

// Each caption below is picked by LangText from its German and second-language text, then
// converted from UTF-8 into a QString.
void CZandrelDlg::SetLanguage(int32_t language) {
  g_language = language;
  FollowLanguageInQtTexts(language);
  const auto text = [](const char* german, const char* second) { return QString::fromUtf8(LangText(german, second)); };
  m_targetButton->setText(text("Ziel wählen", "Выбрать цель"));
  m_refreshButton->setText(text("Aktualisieren", "Обновить"));
  m_writeButton->setText(text("Schreiben + Prüfen", "Запись + проверка"));
  m_verifyButton->setText(text("Prüfen", "Проверка"));
  m_targetGroup->setTitle(text("Ziel", "Цель"));
  m_amountGroup->setTitle(text("Datenmenge", "Объём данных"));
  m_allSpaceRadio->setText(QString::fromUtf8(PlainFreeSpaceCaption()));
  m_onlyRadio->setText(text("nur", "Только"));
  m_endlessCheck->setText(text("Prüfen als Dauertest", "Бесконечная проверка"));
  // The layout is applied only after every caption is set, so it works from the final texts.
  m_layout.Apply();
  // With a target chosen, UpdateStatus overwrites the plain free-space caption set above. Without
  // a target, that caption stays.
  UpdateStatus();
}

}  // namespace zandrel
