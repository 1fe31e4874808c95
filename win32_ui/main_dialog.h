// The main dialog (template 102): language buttons, target folder and its
// status, amount, endless-verify switch and the two start buttons. The
// target, amount and mode live in g_testJob, the language in g_language;
// the dialog keeps only its window.
#pragma once

#include <windows.h>

#include <cstdint>

namespace zandrel {

class CZandrelDlg {
 public:
  explicit CZandrelDlg(HINSTANCE instance);
  ~CZandrelDlg();
  CZandrelDlg(const CZandrelDlg&) = delete;
  CZandrelDlg& operator=(const CZandrelDlg&) = delete;

  // Runs the dialog until it is closed.
  void DoModal();

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnInitDialog();
  void OnCommand(int id, int code);
  bool OnSysCommand(WPARAM command);
  void OnPaintIconic();
  // 0 German, 1 the second language: stores it, relabels the dialog and
  // refreshes the status.
  void SetLanguage(int32_t language);
  // Re-reads the target and sets texts and enabled states to match it.
  void UpdateStatus();
  void OnChooseTarget();
  void OnAmountChanged();
  // Checks target and amount, fills the job and runs the progress dialog.
  void StartTest(bool write);
  void SetStartControlsEnabled(bool write, bool verify);
  void Enable(int id, bool enabled);
  void SetItemText(int id, const char* utf8);
  bool IsChecked(int id) const;
  void SetCheck(int id, bool checked);

  HINSTANCE m_instance;
  HWND m_window = nullptr;
  HICON m_icon = nullptr;
  HICON m_smallIcon = nullptr;
};

}  // namespace zandrel
