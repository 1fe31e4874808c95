#include "report/chart_layout.h"

#include <algorithm>
#include <cmath>

namespace zandrel {

double ChartLayout::X(double positionMB) const {
  return plot.left + positionMB / positionEndMB * plot.Width();
}

double ChartLayout::Y(double rate) const { return plot.bottom - rate / rateTop * plot.Height(); }

ChartLayout LayoutSpeedChart(const SpeedChartModel& model, int width, int height, int lineHeight,
                             const std::function<int(const std::string&)>& textWidth) {
  ChartLayout layout;
  layout.positionEndMB = model.positionEndMB > 0 ? model.positionEndMB : 1.0;
  layout.rateTop = model.rateTop > 0 ? model.rateTop : 1.0;
  const int line = lineHeight;

  int labelWidth = textWidth(model.rateTitle);
  for (const ChartTick& tick : model.rateTicks) labelWidth = std::max(labelWidth, textWidth(tick.label));
  layout.plot = ChartBox{labelWidth + 14, line * 2 + 6, width - 16, height - line * 2 - 8};
  if (layout.plot.Width() < 20 || layout.plot.Height() < 20) return layout;
  layout.drawable = true;
  const ChartBox& plot = layout.plot;

  layout.title = {model.title, ChartBox{0, 2, width, 2 + line}};
  layout.rateTitle = {model.rateTitle, ChartBox{2, line + 4, labelWidth + 12, line * 2 + 4}};
  layout.positionTitle = {model.positionTitle, ChartBox{plot.left, height - line - 2, plot.right, height - 2}};

  // Rate labels beside their grid line; one that would run into the label
  // above it (or the rate title) is left out.
  int freeBelow = layout.rateTitle.box.bottom;
  std::vector<ChartLabel> rateLabels;
  for (auto tick = model.rateTicks.rbegin(); tick != model.rateTicks.rend(); ++tick) {
    const int y = static_cast<int>(std::lround(layout.Y(tick->value)));
    layout.gridY.push_back(y);
    const ChartBox box{2, y - line / 2, labelWidth + 10, y - line / 2 + line};
    if (box.top < freeBelow) continue;
    rateLabels.push_back({tick->label, box});
    freeBelow = box.bottom;
  }
  layout.rateLabels.assign(rateLabels.rbegin(), rateLabels.rend());
  std::reverse(layout.gridY.begin(), layout.gridY.end());

  // Position labels centred under their grid line, kept inside the window;
  // one that would touch its left neighbour is left out.
  int freeRight = 0;
  for (const ChartTick& tick : model.positionTicks) {
    const int x = static_cast<int>(std::lround(layout.X(tick.value)));
    layout.gridX.push_back(x);
    const int labelWidthHere = textWidth(tick.label);
    const int left = std::clamp(x - labelWidthHere / 2, 0, std::max(0, width - labelWidthHere - 2));
    // Two pixels to spare, so that no toolkit clips the last letter.
    const ChartBox box{left, plot.bottom + 3, left + labelWidthHere + 2, plot.bottom + 3 + line};
    if (box.left < freeRight) continue;
    layout.positionLabels.push_back({tick.label, box});
    freeRight = box.right + line / 2;
  }

  // The legend in the plot's top right corner, the read curve outermost.
  int legendRight = plot.right - 8;
  for (const auto& [text, colour] :
       {std::pair{model.readLegend, kChartReadColour}, std::pair{model.writeLegend, kChartWriteColour}}) {
    const int textLeft = legendRight - textWidth(text);
    ChartLegendEntry entry;
    entry.label = {text, ChartBox{textLeft, plot.top + 4, legendRight + 2, plot.top + 4 + line}};
    entry.colour = colour;
    entry.lineLeft = textLeft - 22;
    entry.lineRight = textLeft - 6;
    entry.lineY = plot.top + 4 + line / 2;
    layout.legend.push_back(entry);
    legendRight = textLeft - 34;
  }
  return layout;
}

}  // namespace zandrel
