// The early warning's text and the speed chart's model: the exact texts in
// both languages, and axes in the report's own size and rate formatting.
#include <gtest/gtest.h>

#include "report/early_warning_text.h"
#include "report/speed_chart.h"
#include "tests/report/language.h"

namespace zandrel {
namespace {

using test::kGerman;
using test::kSecond;
using test::ScopedLanguage;

// The overwritten kind carries an offset, the amount of test data written so far and an upper
// bound for the capacity, and the German text names all three and explains that two places of the
// test data share one storage location.
TEST(EarlyWarningText, SaysWhatWasFoundAndWhatItMeansInBothLanguages) {
  EarlyWarning warning;
  warning.raised = true;
  warning.kind = EarlySignKind::kOverwritten;
  warning.offset = 0x200;
  warning.writtenMB = 2048;
  warning.storesAtMostMB = 984;
  {
    ScopedLanguage scoped(kGerman);
    EXPECT_EQ(BuildEarlyWarningText(warning),
              "Frühwarnung: Eine beim Schreiben zurückgelesene Stichprobe ist von anderen Testdaten "
              "überschrieben, Offset 0x200, nach 2048 MByte geschriebenen Testdaten.\r\n"
              "Der Datenträger speichert weniger, als er angibt: Zwei Stellen der Testdaten teilen "
              "sich einen Speicherplatz. Er fasst höchstens etwa 984 MByte; wie viel wirklich, zeigt "
              "das Prüfen.\r\n");
    // storesAtMostMB is still set, yet the blank kind must print no capacity; "MByte;" occurs only
    // in the capacity sentence, so its absence shows the bound was left out.
    warning.kind = EarlySignKind::kBlank;
    EXPECT_NE(BuildEarlyWarningText(warning).find("ist leer (nur 0x00 oder 0xFF), Offset"), std::string::npos);
    // No capacity where the sample proves none.
    EXPECT_EQ(BuildEarlyWarningText(warning).find("MByte;"), std::string::npos);
    EXPECT_NE(BuildEarlyWarningText(warning).find("Die Daten an dieser Stelle sind verloren"),
              std::string::npos);
    // The dialog advice takes no warning and is the same fixed line whatever kind was found.
    EXPECT_EQ(EarlyWarningDialogAdvice(),
              "\"Abbrechen\" und danach \"Prüfen\" zeigt das vollständige Ergebnis für die bisher "
              "geschriebenen Daten.\r\n");
  }
  ScopedLanguage scoped(kSecond);
  // In the second language the corrupted kind gives one line with the finding and one with its
  // meaning, and no capacity bound.
  warning.kind = EarlySignKind::kCorrupted;
  EXPECT_EQ(BuildEarlyWarningText(warning),
            "Раннее предупреждение: прочитанная при записи выборка искажена, смещение 0x200, "
            "после записи 2048 МБайт тестовых данных.\r\n"
            "Данные в этом месте искажены: диск повреждён.\r\n");
}

TEST(SpeedChart, AxesUseTheReportsSizeAndRateFormats) {
  SpeedSeries series;
  // 3000 MByte written at 10 MByte/s (100 ticks of 1000 per second), the
  // first 1000 read at 20.
  for (uint64_t mb = 0; mb < 3000; ++mb) series.Add(SpeedPhase::kWrite, mb, 100);
  for (uint64_t mb = 0; mb < 1000; ++mb) series.Add(SpeedPhase::kRead, mb, 50);
  ScopedLanguage scoped(kGerman);
  // 3000 MByte become 1500 buckets of 2 MByte, and the first point sits at 1.0, half a bucket in.
  const SpeedChartModel model = BuildSpeedChart(series, 1000);
  EXPECT_EQ(model.positionEndMB, 3000.0);  // 1500 buckets of 2 MByte
  EXPECT_EQ(model.bucketMB, 2.0);
  // Every bucket holds data, so each phase forms a single unbroken curve.
  ASSERT_EQ(model.write.size(), 1u);
  EXPECT_EQ(model.write[0].size(), 1500u);
  EXPECT_DOUBLE_EQ(model.write[0][0].rate, 10.0);
  EXPECT_DOUBLE_EQ(model.write[0][0].positionMB, 1.0);
  ASSERT_EQ(model.read.size(), 1u);
  EXPECT_DOUBLE_EQ(model.read[0].back().rate, 20.0);

  std::vector<std::string> positions;
  for (const ChartTick& tick : model.positionTicks) positions.push_back(tick.label);
  // The position ticks are 512 MByte apart and labelled by the report's size format; the next
  // step, 3072, would lie past the 3000 MByte end, so six ticks remain.
  EXPECT_EQ(positions, (std::vector<std::string>{"0 KByte", "512 MByte", "1 GByte", "1,5 GByte", "2 GByte",
                                                 "2,5 GByte"}));
  ASSERT_FALSE(model.rateTicks.empty());
  // The rate axis must reach the 20 MByte/s peak with no more than 9 ticks, and its labels must
  // match FormatRateMBps.
  EXPECT_GE(model.rateTop, 20.0);
  EXPECT_LE(model.rateTicks.size(), 9u);
  EXPECT_EQ(model.rateTicks[0].label, "0 KByte/s");
  EXPECT_EQ(model.rateTicks[1].label, FormatRateMBps(model.rateTicks[1].value));
  EXPECT_EQ(model.title, "Geschwindigkeit über den Datenträger");

  // 0.5 MByte/s drops to the KByte/s unit as 512, and 2048 MByte/s rises to GByte/s with two
  // decimals.
  EXPECT_EQ(FormatRateMBps(10.0), "10,0 MByte/s");
  EXPECT_EQ(FormatRateMBps(0.5), "512 KByte/s");
  EXPECT_EQ(FormatRateMBps(2048.0), "2,00 GByte/s");
  ScopedLanguage second(kSecond);
  EXPECT_EQ(FormatRateMBps(10.0), "10.0 MByte/s");
  EXPECT_EQ(FormatRateMBps(0.0), "0 KByte/s");
  // The legend is taken from the language that is active when the model is built.
  EXPECT_EQ(BuildSpeedChart(series, 1000).readLegend, "Проверка");
}

// MByte 1 has no read sample, so the empty bucket between 0 and 2 splits the read curve in two; no
// write samples at all leave the write list empty.
TEST(SpeedChart, ABucketWithoutDataSplitsTheCurve) {
  SpeedSeries series;
  series.Add(SpeedPhase::kRead, 0, 100);
  series.Add(SpeedPhase::kRead, 2, 100);
  const SpeedChartModel model = BuildSpeedChart(series, 1000);
  ASSERT_EQ(model.read.size(), 2u);
  EXPECT_TRUE(model.write.empty());
}

}  // namespace
}  // namespace zandrel
