#include "report/speed_chart.h"

#include <algorithm>
#include <cmath>

#include "engine/units.h"
#include "report/report.h"
#include "texts/texts.h"

namespace zandrel {

namespace {

constexpr size_t kMaxTicks = 8;

// The smallest step of 1, 2 or 5 times a power of ten that keeps the ticks
// up to `top` at kMaxTicks or fewer.
double RateStep(double top) {
  double power = std::pow(10.0, std::floor(std::log10(std::max(top, 1e-3))) - 1);
  for (;;) {
    for (const double mantissa : {1.0, 2.0, 5.0}) {
      if (top / (mantissa * power) <= kMaxTicks) return mantissa * power;
    }
    power *= 10.0;
  }
}

// Steps that read well as sizes: round MByte below 1 GByte, round GByte
// above.
uint64_t PositionStepMB(double endMB) {
  static const uint64_t kSteps[] = {1, 2, 5, 10, 20, 50, 100, 256, 512};
  for (const uint64_t step : kSteps) {
    if (endMB / static_cast<double>(step) <= kMaxTicks) return step;
  }
  for (uint64_t gbytes = 1;; gbytes *= 10) {
    for (const uint64_t mantissa : {1, 2, 5}) {
      const uint64_t step = mantissa * gbytes * 1024;
      if (endMB / static_cast<double>(step) <= kMaxTicks) return step;
    }
  }
}

std::vector<std::vector<ChartPoint>> Curve(const SpeedSeries& series, SpeedPhase phase,
                                           uint64_t frequency, double* top) {
  std::vector<std::vector<ChartPoint>> runs;
  bool open = false;
  const double width = static_cast<double>(series.BucketMB());
  for (size_t i = 0; i < series.Buckets(phase).size(); ++i) {
    const auto rate = series.Rate(phase, i, frequency);
    if (!rate) {
      open = false;
      continue;
    }
    if (!open) runs.emplace_back();
    open = true;
    runs.back().push_back({(static_cast<double>(i) + 0.5) * width, *rate});
    *top = std::max(*top, *rate);
  }
  return runs;
}

}  // namespace

std::string FormatRateMBps(double mbytesPerSecond) {
  // FormatRate takes MByte over ticks: a thousandth of a MByte per tick at
  // 1000 ticks per second is exactly the rate.
  const auto thousandths = static_cast<uint64_t>(std::llround(std::max(mbytesPerSecond, 0.0) * 1000));
  // Zero is whole, as the position axis shows "0 KByte".
  if (thousandths == 0) return "0 KByte/s";
  return FormatRate(thousandths, 0, 1000, 1);
}

SpeedChartModel BuildSpeedChart(const SpeedSeries& measured, uint64_t frequency) {
  const SpeedSeries series = measured.Smoothed(frequency);
  SpeedChartModel model;
  double top = 0.0;
  model.write = Curve(series, SpeedPhase::kWrite, frequency, &top);
  model.read = Curve(series, SpeedPhase::kRead, frequency, &top);

  model.bucketMB = static_cast<double>(series.BucketMB());
  model.positionEndMB = std::max<double>(1.0, static_cast<double>(series.BucketCount() * series.BucketMB()));
  const uint64_t positionStep = PositionStepMB(model.positionEndMB);
  for (uint64_t mb = 0; static_cast<double>(mb) <= model.positionEndMB; mb += positionStep) {
    model.positionTicks.push_back({static_cast<double>(mb), FormatSize(mb * MBYTE)});
  }

  // Steps round in the unit the labels show: KByte/s, MByte/s or GByte/s.
  const double wanted = top > 0.0 ? top * 1.05 : 1.0;
  const double scale = wanted >= 1000.0 ? 1024.0 : (wanted < 1.0 ? 1.0 / 1024.0 : 1.0);
  const double rateStep = RateStep(wanted / scale) * scale;
  model.rateTop = std::max(rateStep, std::ceil(top * 1.05 / rateStep) * rateStep);
  for (int k = 0; k * rateStep <= model.rateTop + rateStep / 2; ++k) {
    model.rateTicks.push_back({k * rateStep, FormatRateMBps(k * rateStep)});
  }

  model.title = LangText(MessageId::kSpeedChartTitle);
  model.positionTitle = LangText(MessageId::kSpeedChartPosition);
  model.rateTitle = LangText(MessageId::kSpeedChartRate);
  model.writeLegend = LangText(MessageId::kWrite);
  model.readLegend = LangText(MessageId::kVerify);
  model.emptyText = LangText(MessageId::kSpeedChartNoData);
  return model;
}

}  // namespace zandrel
