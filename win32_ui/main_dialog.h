// The main dialog (template 102). It draws the dialog logic's state and
// forwards its events to it; the decisions (texts in both languages, the
// target's status, enabled controls, start checks) are the model's.
#pragma once

#include <windows.h>

#include "dialog_logic/main_dialog_model.h"

namespace zandrel {

class CZandrelDlg {
 public:
  // Runs its tests on `job`, which must outlive the dialog.
  CZandrelDlg(HINSTANCE instance, CTestJob& job);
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
  void OnChooseTarget();
  void StartTest(bool write);
  void Draw(const MainDialogState& state);
  // Icons sized for a monitor of `dpi`, set on the window.
  void SetIcons(UINT dpi);
  bool IsChecked(int id) const;

  HINSTANCE m_instance;
  HWND m_window = nullptr;
  HICON m_icon = nullptr;
  HICON m_smallIcon = nullptr;
  CTestJob& m_job;
  MainDialogModel m_model;
  // Set while Draw writes the controls: their change notifications are ours.
  bool m_drawing = false;
};

}  // namespace zandrel
