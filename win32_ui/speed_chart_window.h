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

  const CTestJob& m_job;
  HWND m_window = nullptr;
  HFONT m_font = nullptr;  // the progress dialog's; not ours to delete
  SpeedChartModel m_model;
};

}  // namespace zandrel
