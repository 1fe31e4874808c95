#include "win32_ui/speed_chart_window.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/test_job.h"
#include "platform/system_services.h"
#include "win32_ui/wide_text.h"

namespace zandrel {

namespace {

constexpr wchar_t kClassName[] = L"ZandrelSpeedChart";
constexpr UINT_PTR kTimerId = 1;
constexpr COLORREF kWriteColour = RGB(200, 60, 40);
constexpr COLORREF kReadColour = RGB(40, 90, 200);
constexpr COLORREF kGridColour = RGB(225, 225, 225);

void Text(HDC dc, const std::string& utf8, RECT box, UINT format) {
  const std::wstring text = Wide(utf8);
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, format | DT_SINGLELINE | DT_NOPREFIX);
}

int TextWidth(HDC dc, const std::string& utf8) {
  const std::wstring text = Wide(utf8);
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size.cx;
}

void Line(HDC dc, int x1, int y1, int x2, int y2) {
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
}

}  // namespace

CSpeedChartWindow::~CSpeedChartWindow() {
  if (m_window) DestroyWindow(m_window);
}

void CSpeedChartWindow::Show(HINSTANCE instance, HWND owner) {
  if (!m_window) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.lpszClassName = kClassName;
    RegisterClassExW(&windowClass);  // fails harmlessly once registered
    // Beside the progress dialog, as far as the screen allows.
    RECT beside;
    GetWindowRect(owner, &beside);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& work = monitor.rcWork;
    // 640 x 360 at 96 dpi, larger on a monitor with more.
    const int dpi = static_cast<int>(GetDpiForWindow(owner));
    const int width = std::min<int>(MulDiv(640, dpi, 96), work.right - work.left);
    const int height = std::min<int>(MulDiv(360, dpi, 96), work.bottom - work.top);
    const int left = std::max<int>(work.left, std::min<int>(beside.right + 8, work.right - width));
    const int top = std::max<int>(work.top, std::min<int>(beside.top, work.bottom - height));
    // Owned by the progress dialog: above it, and destroyed with it.
    m_window = CreateWindowExW(0, kClassName, L"", WS_OVERLAPPEDWINDOW, left, top, width, height, owner, nullptr,
                               instance, this);
    if (!m_window) return;
    // The dialog's font, which the system scales with the monitor.
    m_font = reinterpret_cast<HFONT>(SendMessageW(owner, WM_GETFONT, 0, 0));
    SetTimer(m_window, kTimerId, 1000, nullptr);
  }
  Refresh();
  ShowWindow(m_window, SW_SHOWNORMAL);
  SetForegroundWindow(m_window);
}

LRESULT CALLBACK CSpeedChartWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    SetWindowLongPtrW(window, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
  }
  auto* self = reinterpret_cast<CSpeedChartWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_TIMER:
      self->Refresh();
      return 0;
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT fills everything
    case WM_PAINT: {
      PAINTSTRUCT paint;
      const HDC dc = BeginPaint(window, &paint);
      RECT client;
      GetClientRect(window, &client);
      // Drawn off screen first, so the refresh does not flicker.
      const HDC memory = CreateCompatibleDC(dc);
      const HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
      const HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
      self->Paint(memory, client);
      BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
      SelectObject(memory, oldBitmap);
      DeleteObject(bitmap);
      DeleteDC(memory);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_SIZE:
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_CLOSE:
      ShowWindow(window, SW_HIDE);  // opened again from the menu
      return 0;
    case WM_DESTROY:
      KillTimer(window, kTimerId);
      self->m_window = nullptr;
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

void CSpeedChartWindow::Refresh() {
  m_model = BuildSpeedChart(m_job.SpeedSnapshot(), TickFrequency());
  SetWindowTextW(m_window, Wide("Zandrel | " + m_model.title).c_str());
  InvalidateRect(m_window, nullptr, FALSE);
}

void CSpeedChartWindow::Paint(HDC dc, const RECT& area) const {
  FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  const HGDIOBJ oldFont = SelectObject(dc, m_font ? static_cast<HGDIOBJ>(m_font) : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  const int line = metrics.tmHeight;
  const int width = area.right;
  const int height = area.bottom;

  int labelWidth = TextWidth(dc, m_model.rateTitle);
  for (const ChartTick& tick : m_model.rateTicks) labelWidth = std::max(labelWidth, TextWidth(dc, tick.label));
  const RECT plot{labelWidth + 14, line * 2 + 6, width - 16, height - line * 2 - 8};
  if (plot.right - plot.left < 20 || plot.bottom - plot.top < 20) {
    SelectObject(dc, oldFont);
    return;
  }
  const auto x = [&](double mb) {
    return static_cast<int>(plot.left + std::lround(mb / m_model.positionEndMB * (plot.right - plot.left)));
  };
  const auto y = [&](double rate) {
    return static_cast<int>(plot.bottom - std::lround(rate / m_model.rateTop * (plot.bottom - plot.top)));
  };

  SetTextColor(dc, RGB(0, 0, 0));
  Text(dc, m_model.title, RECT{0, 2, width, 2 + line}, DT_CENTER);
  Text(dc, m_model.rateTitle, RECT{2, line + 4, labelWidth + 12, line * 2 + 4}, DT_LEFT);
  Text(dc, m_model.positionTitle, RECT{plot.left, height - line - 2, plot.right, height - 2}, DT_CENTER);

  const HPEN grid = CreatePen(PS_SOLID, 1, kGridColour);
  HGDIOBJ oldPen = SelectObject(dc, grid);
  for (const ChartTick& tick : m_model.rateTicks) Line(dc, plot.left, y(tick.value), plot.right, y(tick.value));
  for (const ChartTick& tick : m_model.positionTicks) Line(dc, x(tick.value), plot.top, x(tick.value), plot.bottom);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, plot.left, plot.top, plot.right + 1, plot.bottom + 1);
  for (const ChartTick& tick : m_model.rateTicks) {
    Text(dc, tick.label, RECT{2, y(tick.value) - line / 2, labelWidth + 10, y(tick.value) + line / 2 + 1},
         DT_RIGHT | DT_VCENTER);
  }
  for (const ChartTick& tick : m_model.positionTicks) {
    const int labelHalf = TextWidth(dc, tick.label) / 2;
    const int left = std::clamp(x(tick.value) - labelHalf, 0, std::max(0, width - 2 * labelHalf));
    Text(dc, tick.label, RECT{left, plot.bottom + 3, left + 2 * labelHalf + 2, plot.bottom + 3 + line}, DT_LEFT);
  }

  const auto drawCurve = [&](const std::vector<std::vector<ChartPoint>>& runs, COLORREF colour) {
    const HPEN pen = CreatePen(PS_SOLID, 2, colour);
    SelectObject(dc, pen);
    for (const auto& run : runs) {
      if (run.empty()) continue;
      MoveToEx(dc, x(run.front().positionMB), y(run.front().rate), nullptr);
      for (const ChartPoint& point : run) LineTo(dc, x(point.positionMB), y(point.rate));
      if (run.size() == 1) Ellipse(dc, x(run[0].positionMB) - 2, y(run[0].rate) - 2, x(run[0].positionMB) + 2, y(run[0].rate) + 2);
    }
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
  };
  drawCurve(m_model.write, kWriteColour);
  drawCurve(m_model.read, kReadColour);

  if (m_model.write.empty() && m_model.read.empty()) {
    SetTextColor(dc, RGB(96, 96, 96));
    Text(dc, m_model.emptyText, plot, DT_CENTER | DT_VCENTER);
    SetTextColor(dc, RGB(0, 0, 0));
  }

  // The legend in the plot's top right corner.
  int legendX = plot.right - 8;
  for (const auto& [label, colour] : {std::pair{m_model.readLegend, kReadColour}, std::pair{m_model.writeLegend, kWriteColour}}) {
    legendX -= TextWidth(dc, label);
    Text(dc, label, RECT{legendX, plot.top + 4, legendX + TextWidth(dc, label) + 2, plot.top + 4 + line}, DT_LEFT);
    const HPEN pen = CreatePen(PS_SOLID, 3, colour);
    SelectObject(dc, pen);
    Line(dc, legendX - 22, plot.top + 4 + line / 2, legendX - 6, plot.top + 4 + line / 2);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
    legendX -= 34;
  }
  SelectObject(dc, oldPen);
  DeleteObject(grid);
  SelectObject(dc, oldFont);
}

}  // namespace zandrel
