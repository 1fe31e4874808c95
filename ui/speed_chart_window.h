// A window beside the progress dialog with the chart of the write and read
// speed over the position on the medium, refreshed once a second from the
// job while the run goes on. Opened from the progress dialog's context menu;
// the dialog's own controls stay as they are.
#pragma once

#include <QTimer>
#include <QWidget>

#include "report/speed_chart.h"

namespace zandrel {
class CTestJob;
}  // namespace zandrel

namespace zandrel {

// Paints one SpeedChartModel.
class CSpeedChart : public QWidget {
  Q_OBJECT

 public:
  explicit CSpeedChart(QWidget* parent);
  void SetModel(SpeedChartModel model);
  const SpeedChartModel& Model() const { return m_model; }
  QSize sizeHint() const override { return {560, 320}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  SpeedChartModel m_model;
};

class CSpeedChartWindow : public QWidget {
  Q_OBJECT

 public:
  // `beside`: the window opens to the right of it. Shows the speed of
  // `job`, which must outlive the window.
  CSpeedChartWindow(QWidget* beside, const CTestJob& job);
  // Rebuilds the chart from the job's series.
  void Refresh();
  CSpeedChart* Chart() const { return m_chart; }

 private:
  CSpeedChart* m_chart = nullptr;
  const CTestJob& m_job;
  QTimer m_timer;
};

}  // namespace zandrel
