// A window beside the progress dialog with the chart of the write and read
// speed over the position on the medium, drawn with GDI from the report
// library's chart model and refreshed once a second from the job. Opened
// from the progress dialog's context menu; closed with it.
#pragma once

#include <windows.h>

#include "report/speed_chart.h"

namespace zandrel {

class CTestJob;

class CSpeedChartWindow {
 public:
  // Shows the speed of `job`, which must outlive the window.
  explicit CSpeedChartWindow(const CTestJob& job) : m_job(job) {}
  ~CSpeedChartWindow();
  CSpeedChartWindow(const CSpeedChartWindow&) = delete;
  CSpeedChartWindow& operator=(const CSpeedChartWindow&) = delete;

  // Opens the window beside `owner`, or brings it to the front.
  void Show(HINSTANCE instance, HWND owner);

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void Refresh();
  void Paint(HDC dc, const RECT& area) const;
  // The window moved to a monitor of `dpi`: its font and the rectangle the
  // system suggests for it.
  void OnDpiChanged(UINT dpi, const RECT& suggested);

  const CTestJob& m_job;
  HWND m_window = nullptr;
  // A copy of the progress dialog's font at the window's DPI: the dialog
  // manager replaces (and deletes) the dialog's own when its DPI changes.
  LOGFONTW m_logFont{};
  UINT m_fontDpi = 96;
  HFONT m_font = nullptr;
  SpeedChartModel m_model;
};

}  // namespace zandrel
