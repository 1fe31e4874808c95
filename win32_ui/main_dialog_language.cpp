// The language switch of the main dialog.
#include "engine/front/target_status.h"
#include "engine/lang.h"
#include "win32_ui/control_ids.h"
#include "win32_ui/main_dialog.h"
#include "win32_ui/wide_text.h"

namespace zandrel {

// Converts the UTF-8 text for the wide API and sets it on the control with that id.
void CZandrelDlg::SetItemText(int id, const char* utf8) { SetDlgItemTextW(m_window, id, Wide(utf8).c_str()); }

void CZandrelDlg::SetLanguage(int32_t language) {
  // Stored before any caption below is fetched.
  g_language = language;
  SetItemText(IDC_TARGET_BUTTON, LangText("Ziel wählen", "Выбрать цель"));
  SetItemText(IDC_REFRESH, LangText("Aktualisieren", "Обновить"));
  SetItemText(IDC_WRITE_VERIFY, LangText("Schreiben + Prüfen", "Запись + проверка"));
  SetItemText(IDC_VERIFY, LangText("Prüfen", "Проверка"));
  SetItemText(IDC_TARGET_GROUP, LangText("Ziel", "Цель"));
  SetItemText(IDC_AMOUNT_GROUP, LangText("Datenmenge", "Объём данных"));
  // Starts as the plain caption. UpdateStatus replaces it with the free-space caption when a
  // target is set.
  SetItemText(IDC_ALL_SPACE, PlainFreeSpaceCaption());
  SetItemText(IDC_ONLY, LangText("nur", "Только"));
  SetItemText(IDC_ENDLESS, LangText("Prüfen als Dauertest", "Бесконечная проверка"));
  // Rewrites the target label and status line, and enables the start controls for the current
  // target.
  UpdateStatus();
}

}  // namespace zandrel
