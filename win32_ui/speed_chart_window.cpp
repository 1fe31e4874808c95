/*
 * Draws the write and read speed chart in its own top-level window owned by the progress dialog.
 * Show registers the class, places and creates the window with this object as its creation
 * parameter, and copies the dialog's font. WindowProc recovers the object from GWLP_USERDATA and
 * sends its messages to it. A one-second timer calls Refresh, which rebuilds the chart model from
 * the job's speed snapshot and invalidates the window. WM_PAINT draws through Paint into an
 * off-screen bitmap, and Paint places everything with the report library's layout before drawing
 * it with GDI. Closing only hides the window, and WM_DESTROY clears m_window, so the next Show
 * creates a new one.
 */
#include "win32_ui/speed_chart_window.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/test_job.h"
#include "report/chart_layout.h"
#include "platform/system_services.h"
#include "win32_ui/wide_text.h"

namespace zandrel {

namespace {

constexpr wchar_t kClassName[] = L"ZandrelSpeedChart";
constexpr UINT_PTR kTimerId = 1;
COLORREF ToColorRef(ChartColour colour) { return RGB(colour.red, colour.green, colour.blue); }

RECT ToRect(const ChartBox& box) { return RECT{box.left, box.top, box.right, box.bottom}; }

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
  if (m_font) DeleteObject(m_font);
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
    // At 144 dpi the width is MulDiv(640, 144, 96) = 960, cut down to the work area's width.
    const int width = std::min<int>(MulDiv(640, dpi, 96), work.right - work.left);
    const int height = std::min<int>(MulDiv(360, dpi, 96), work.bottom - work.top);
    // Eight pixels right of the dialog, pulled left so the window still fits: with the dialog's
    // right edge at 1500, a 640 wide window and the work area ending at 1920, left is min(1508,
    // 1280) = 1280.
    const int left = std::max<int>(work.left, std::min<int>(beside.right + 8, work.right - width));
    const int top = std::max<int>(work.top, std::min<int>(beside.top, work.bottom - height));
    // Owned by the progress dialog: above it, and destroyed with it.
    m_window = CreateWindowExW(0, kClassName, L"", WS_OVERLAPPEDWINDOW, left, top, width, height, owner, nullptr,
                               instance, this);
    if (!m_window) return;
    // The dialog's font, at the dialog's DPI.
    const auto dialogFont = reinterpret_cast<HFONT>(SendMessageW(owner, WM_GETFONT, 0, 0));
    if (m_font) DeleteObject(m_font);  // the last window's
    m_font = nullptr;
    // GetObjectW returns the bytes it wrote. A font is made only when a whole LOGFONTW came back,
    // and otherwise Paint falls back to the stock GUI font.
    if (dialogFont && GetObjectW(dialogFont, sizeof(m_logFont), &m_logFont) == sizeof(m_logFont)) {
      // The copied height belongs to the dialog's DPI, which is recorded so that OnDpiChanged can
      // rescale it.
      m_fontDpi = static_cast<UINT>(dpi);
      m_font = CreateFontIndirectW(&m_logFont);
    }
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
  // Messages sent before WM_NCCREATE arrive with no pointer stored yet and get the default
  // handling.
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
    case WM_DPICHANGED:
      self->OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_CLOSE:
      // Hiding rather than destroying keeps m_window, so Show only brings the same window back.
      ShowWindow(window, SW_HIDE);  // opened again from the menu
      return 0;
    case WM_DESTROY:
      KillTimer(window, kTimerId);
      // Cleared because the owner's destruction also destroys this window. The destructor then
      // does not destroy it again, and Show creates a new one.
      self->m_window = nullptr;
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

void CSpeedChartWindow::OnDpiChanged(UINT dpi, const RECT& suggested) {
  if (m_font && dpi != m_fontDpi) {
    // The height scales with the DPI: -12 at 96 dpi becomes MulDiv(-12, 144, 96) = -18 at 144 dpi.
    m_logFont.lfHeight = MulDiv(m_logFont.lfHeight, static_cast<int>(dpi), static_cast<int>(m_fontDpi));
    m_fontDpi = dpi;
    DeleteObject(m_font);
    m_font = CreateFontIndirectW(&m_logFont);
  }
  SetWindowPos(m_window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(m_window, nullptr, FALSE);
}

void CSpeedChartWindow::Refresh() {
  // The title carries the model's title, so it changes along with the data each second.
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
  // The layout needs the selected font's line height and a callback that measures widths with that
  // font, so the font must be selected before this call.
  const ChartLayout layout = LayoutSpeedChart(m_model, area.right, area.bottom, metrics.tmHeight,
                                              [&](const std::string& text) { return TextWidth(dc, text); });
  // With no usable layout only the white background is left. The font is still put back, because
  // the memory DC is reused by WM_PAINT.
  if (!layout.drawable) {
    SelectObject(dc, oldFont);
    return;
  }
  const ChartBox& plot = layout.plot;
  const auto text = [&](const ChartLabel& label, UINT format) { Text(dc, label.text, ToRect(label.box), format); };
  // Chart coordinates are rounded to the nearest pixel rather than cut off.
  const auto x = [&](double mb) { return static_cast<int>(std::lround(layout.X(mb))); };
  const auto y = [&](double rate) { return static_cast<int>(std::lround(layout.Y(rate))); };

  SetTextColor(dc, ToColorRef(kChartTextColour));
  text(layout.title, DT_CENTER);
  text(layout.rateTitle, DT_LEFT);
  text(layout.positionTitle, DT_CENTER);

  const HPEN grid = CreatePen(PS_SOLID, 1, ToColorRef(kChartGridColour));
  HGDIOBJ oldPen = SelectObject(dc, grid);
  for (const int gridY : layout.gridY) Line(dc, plot.left, gridY, plot.right, gridY);
  for (const int gridX : layout.gridX) Line(dc, gridX, plot.top, gridX, plot.bottom);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  // Rectangle leaves out its right and bottom edges, so one is added to reach the plot's own
  // edges.
  Rectangle(dc, plot.left, plot.top, plot.right + 1, plot.bottom + 1);
  for (const ChartLabel& label : layout.rateLabels) text(label, DT_RIGHT | DT_VCENTER);
  for (const ChartLabel& label : layout.positionLabels) text(label, DT_LEFT);

  // Each inner vector is one run of connected points. Separate runs are not joined, so gaps in the
  // data stay visible.
  const auto drawCurve = [&](const std::vector<std::vector<ChartPoint>>& runs, ChartColour colour) {
    const HPEN pen = CreatePen(PS_SOLID, 2, ToColorRef(colour));
    SelectObject(dc, pen);
    for (const auto& run : runs) {
      if (run.empty()) continue;
      MoveToEx(dc, x(run.front().positionMB), y(run.front().rate), nullptr);
      for (const ChartPoint& point : run) LineTo(dc, x(point.positionMB), y(point.rate));
      // A run of one point would draw nothing. It gets a horizontal stroke one bucket wide
      // instead: with bucketMB 64, it runs from 32 MB before the point to 32 MB after it.
      if (run.size() == 1) {
        const double half = m_model.bucketMB / 2;
        MoveToEx(dc, x(run[0].positionMB - half), y(run[0].rate), nullptr);
        LineTo(dc, x(run[0].positionMB + half), y(run[0].rate));
      }
    }
    // The stock pen goes back in first, because a pen still selected into a DC should not be
    // deleted.
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
  };
  drawCurve(m_model.write, kChartWriteColour);
  // The read curve is drawn after the write curve, so it lies on top where the two overlap.
  drawCurve(m_model.read, kChartReadColour);

  // With no data in either curve, the plot shows the model's empty text in the quieter colour.
  if (m_model.write.empty() && m_model.read.empty()) {
    SetTextColor(dc, ToColorRef(kChartQuietTextColour));
    Text(dc, m_model.emptyText, ToRect(plot), DT_CENTER | DT_VCENTER);
    SetTextColor(dc, ToColorRef(kChartTextColour));
  }

  for (const ChartLegendEntry& entry : layout.legend) {
    text(entry.label, DT_LEFT);
    const HPEN pen = CreatePen(PS_SOLID, 3, ToColorRef(entry.colour));
    SelectObject(dc, pen);
    Line(dc, entry.lineLeft, entry.lineY, entry.lineRight, entry.lineY);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
  }
  // The original pen is restored before the grid pen is deleted, for the same reason as in
  // drawCurve.
  SelectObject(dc, oldPen);
  DeleteObject(grid);
  SelectObject(dc, oldFont);
}

}  // namespace zandrel
