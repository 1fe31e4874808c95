// What a chart of the speed along the medium shows, without a toolkit: the
// write and read curves over the position, the axis ranges and their tick
// labels in the report's own size and rate formatting, and the captions in
// the current language. A front end only maps it to pixels and draws it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/speed_series.h"

namespace zandrel {

struct ChartTick {
  double value = 0.0;  // MByte (position) or MByte/s (rate)
  std::string label;   // FormatSize or FormatRate text
};

struct ChartPoint {
  double positionMB = 0.0;  // middle of the bucket
  double rate = 0.0;        // MByte/s
};

struct SpeedChartModel {
  double positionEndMB = 1.0;  // right end of the position axis
  double rateTop = 1.0;        // top of the rate axis
  // Width of a bucket: a run of one bucket is drawn as a level line across
  // it (a short or fast run may have only one bucket).
  double bucketMB = 1.0;
  std::vector<ChartTick> positionTicks;
  std::vector<ChartTick> rateTicks;
  // One curve per phase; a bucket without data splits a curve into runs.
  std::vector<std::vector<ChartPoint>> write;
  std::vector<std::vector<ChartPoint>> read;
  std::string title;          // "Geschwindigkeit über den Datenträger"
  std::string positionTitle;  // "Position"
  std::string rateTitle;      // "Datenrate"
  std::string writeLegend;    // "Schreiben"
  std::string readLegend;     // "Prüfen"
  std::string emptyText;      // shown while there is no data yet
};

SpeedChartModel BuildSpeedChart(const SpeedSeries& series, uint64_t frequency);

// "12,5 MByte/s": a rate in MByte/s in the report's rate format; zero is
// "0 KByte/s".
std::string FormatRateMBps(double mbytesPerSecond);

}  // namespace zandrel
