// Where the parts of the speed chart go in a window of a given size, and
// in which colours: the plot area, the titles, the tick labels (those that
// would overlap a neighbour or the window's edge are left out) and the
// legend. Both desktop programs draw exactly this; they only measure text
// with their own font and paint.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "report/speed_chart.h"

namespace zandrel {

struct ChartColour {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
};

inline constexpr ChartColour kChartWriteColour{200, 60, 40};
inline constexpr ChartColour kChartReadColour{40, 90, 200};
inline constexpr ChartColour kChartGridColour{225, 225, 225};
inline constexpr ChartColour kChartTextColour{0, 0, 0};
inline constexpr ChartColour kChartQuietTextColour{96, 96, 96};  // the empty-chart text

// A rectangle in pixels; right and bottom lie outside it.
struct ChartBox {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

struct ChartLabel {
  std::string text;
  ChartBox box;
};

struct ChartLegendEntry {
  ChartLabel label;
  ChartColour colour;
  int lineLeft = 0;  // the colour sample, a short line left of the label
  int lineRight = 0;
  int lineY = 0;
};

struct ChartLayout {
  // False when the window is too small for a plot; nothing is drawn then.
  bool drawable = false;
  ChartBox plot;
  ChartLabel title;          // centred
  ChartLabel rateTitle;      // left-aligned
  ChartLabel positionTitle;  // centred under the plot
  std::vector<ChartLabel> rateLabels;      // right-aligned, vertically centred
  std::vector<ChartLabel> positionLabels;  // left-aligned, each box its text's width and 2
  std::vector<int> gridX;  // vertical grid lines at the position ticks
  std::vector<int> gridY;  // horizontal grid lines at the rate ticks
  std::vector<ChartLegendEntry> legend;

  // Pixel coordinates of a position (MByte) and a rate (MByte/s).
  double X(double positionMB) const;
  double Y(double rate) const;

  double positionEndMB = 1.0;
  double rateTop = 1.0;
};

// `textWidth` gives a text's width in pixels, `lineHeight` the font's line
// height, in the view's font.
ChartLayout LayoutSpeedChart(const SpeedChartModel& model, int width, int height, int lineHeight,
                             const std::function<int(const std::string&)>& textWidth);

}  // namespace zandrel
