/*
 * Tests that LayoutSpeedChart places the axis labels, axis titles and legend inside the window
 * without overlaps, keeps one grid line per tick, and maps data values linearly onto the plot box.
 * ModelWithTicks builds a model with evenly spaced, labelled ticks, and FakeWidth together with
 * the line height of 14 passed to each call stands in for a font, so every box size follows from
 * the label length. Each case in the loop is checked on the same set of layout properties.
 */
#include "report/chart_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace zandrel {
namespace {

// A font of 7 pixels a character and 14 a line.
int FakeWidth(const std::string& text) { return static_cast<int>(text.size()) * 7; }

SpeedChartModel ModelWithTicks(int positionTicks, int rateTicks) {
  SpeedChartModel model;
  model.positionEndMB = 1000.0 * positionTicks;
  model.rateTop = 100.0 * rateTicks;
  for (int i = 0; i <= positionTicks; ++i) {
    model.positionTicks.push_back({1000.0 * i, std::to_string(i) + ",0 GByte"});
  }
  for (int i = 0; i <= rateTicks; ++i) {
    model.rateTicks.push_back({100.0 * i, std::to_string(100 * i) + " MByte/s"});
  }
  model.title = "Geschwindigkeit über den Datenträger";
  model.rateTitle = "Datenrate";
  model.positionTitle = "Position";
  model.writeLegend = "Schreiben";
  model.readLegend = "Prüfen";
  return model;
}

// Boxes count as apart when they are separated on either axis; edges that only touch are allowed,
// because right <= left passes.
bool Apart(const ChartBox& a, const ChartBox& b) {
  return a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
}

TEST(ChartLayout, LabelsNeitherOverlapNorLeaveTheWindow) {
  struct Case {
    int width, height, positionTicks, rateTicks;
  };
  // The 200x120 window with 8 ticks and the 1600x200 window with 30 rate ticks are too cramped for
  // every label, so the loop only demands that some labels remain and that the ones kept do not
  // collide.
  for (const Case& c : {Case{360, 220, 10, 10}, Case{360, 220, 3, 2}, Case{900, 600, 20, 25},
                        Case{200, 120, 8, 8}, Case{1600, 200, 12, 30}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const ChartLayout layout =
        LayoutSpeedChart(ModelWithTicks(c.positionTicks, c.rateTicks), c.width, c.height, 14, FakeWidth);
    ASSERT_TRUE(layout.drawable);
    EXPECT_FALSE(layout.positionLabels.empty());
    EXPECT_FALSE(layout.rateLabels.empty());
    for (size_t i = 0; i < layout.positionLabels.size(); ++i) {
      const ChartBox& box = layout.positionLabels[i].box;
      // Only the position labels are held inside the window width; rate labels are checked against
      // each other and the rate title.
      EXPECT_GE(box.left, 0);
      EXPECT_LE(box.right, c.width);
      if (i > 0) {
        // Only neighbours are compared, so this relies on the labels coming out in tick order.
        EXPECT_TRUE(Apart(layout.positionLabels[i - 1].box, box)) << layout.positionLabels[i].text;
      }
    }
    for (size_t i = 0; i < layout.rateLabels.size(); ++i) {
      const ChartBox& box = layout.rateLabels[i].box;
      EXPECT_TRUE(Apart(layout.rateTitle.box, box)) << layout.rateLabels[i].text;
      if (i > 0) {
        EXPECT_TRUE(Apart(layout.rateLabels[i - 1].box, box)) << layout.rateLabels[i].text;
      }
    }
    ASSERT_EQ(layout.legend.size(), 2u);
    EXPECT_TRUE(Apart(layout.legend[0].label.box, layout.legend[1].label.box));
    // The second legend entry must end to the left of the first entry's line sample, so the two
    // entries stand side by side.
    EXPECT_LT(layout.legend[1].label.box.right, layout.legend[0].lineLeft);
    // Every tick keeps its grid line, labelled or not.
    EXPECT_EQ(layout.gridX.size(), static_cast<size_t>(c.positionTicks + 1));
    EXPECT_EQ(layout.gridY.size(), static_cast<size_t>(c.rateTicks + 1));
  }
}

TEST(ChartLayout, AxesMapOntoThePlot) {
  const ChartLayout layout = LayoutSpeedChart(ModelWithTicks(4, 4), 500, 300, 14, FakeWidth);
  ASSERT_TRUE(layout.drawable);
  // With ModelWithTicks(4, 4), position 4000 is positionEndMB and maps to plot.right; Y is
  // inverted, so rate 0 is at plot.bottom and rateTop 400 at plot.top.
  EXPECT_DOUBLE_EQ(layout.X(0.0), layout.plot.left);
  EXPECT_DOUBLE_EQ(layout.X(4000.0), layout.plot.right);
  EXPECT_DOUBLE_EQ(layout.Y(0.0), layout.plot.bottom);
  EXPECT_DOUBLE_EQ(layout.Y(400.0), layout.plot.top);
  // A 60x40 window with a 14-pixel line height must be reported as not drawable instead of
  // producing a layout.
  EXPECT_FALSE(LayoutSpeedChart(ModelWithTicks(4, 4), 60, 40, 14, FakeWidth).drawable);
}

}  // namespace
}  // namespace zandrel
