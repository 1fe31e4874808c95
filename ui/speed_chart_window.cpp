/*
 * Paints the speed chart and keeps it current. CSpeedChartWindow's one-second timer calls Refresh,
 * which builds a SpeedChartModel from the job's speed snapshot and passes it to
 * CSpeedChart::SetModel, which schedules a repaint. paintEvent asks LayoutSpeedChart for boxes,
 * grid lines and the X and Y scales for the widget's current size and font. It then draws titles,
 * grid, frame, axis labels, the write and read curves and the legend in that order, so later items
 * lie over earlier ones.
 */
#include "ui/speed_chart_window.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "engine/test_job.h"
#include "report/chart_layout.h"

namespace zandrel {

namespace {

// The size is passed, so any zero bytes inside the text are kept.
QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QColor ToColor(ChartColour colour) { return QColor(colour.red, colour.green, colour.blue); }

QRect ToRect(const ChartBox& box) { return QRect(box.left, box.top, box.Width(), box.Height()); }

}  // namespace

CSpeedChart::CSpeedChart(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("speedChart"));
  setMinimumSize(360, 220);
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::white);
  setPalette(palette);
}

void CSpeedChart::SetModel(SpeedChartModel model) {
  m_model = std::move(model);
  update();
}

void CSpeedChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QFontMetrics metrics(font());
  // The layout measures text through this callback, so label boxes follow the font in use; size
  // and font are read on every paint.
  const ChartLayout layout = LayoutSpeedChart(
      m_model, width(), height(), metrics.height(),
      [&](const std::string& text) { return metrics.horizontalAdvance(FromUtf8(text)); });
  // When the layout reports the chart as not drawable, nothing is painted and only the white
  // background shows.
  if (!layout.drawable) return;
  const QRect plot = ToRect(layout.plot);
  const auto text = [&](const ChartLabel& label, Qt::Alignment alignment) {
    painter.drawText(ToRect(label.box), alignment, FromUtf8(label.text));
  };

  painter.setPen(ToColor(kChartTextColour));
  text(layout.title, Qt::AlignHCenter);
  text(layout.rateTitle, Qt::AlignLeft);
  text(layout.positionTitle, Qt::AlignHCenter);

  painter.setPen(ToColor(kChartGridColour));
  // Lines run to left()+width() because QRect::right() stops one pixel short of that edge.
  for (const int y : layout.gridY) painter.drawLine(plot.left(), y, plot.left() + plot.width(), y);
  for (const int x : layout.gridX) painter.drawLine(x, plot.top(), x, plot.top() + plot.height());

  painter.setPen(ToColor(kChartTextColour));
  painter.drawRect(plot);
  for (const ChartLabel& label : layout.rateLabels) text(label, Qt::AlignRight | Qt::AlignVCenter);
  for (const ChartLabel& label : layout.positionLabels) text(label, Qt::AlignLeft);

  // Each inner vector is one unbroken stretch, drawn as its own path, so no line joins two
  // stretches across a gap.
  const auto drawCurve = [&](const std::vector<std::vector<ChartPoint>>& runs, ChartColour colour) {
    painter.setPen(QPen(ToColor(colour), 1.6));
    for (const auto& run : runs) {
      QPainterPath path;
      for (size_t i = 0; i < run.size(); ++i) {
        const QPointF point(layout.X(run[i].positionMB), layout.Y(run[i].rate));
        if (i == 0) path.moveTo(point); else path.lineTo(point);
      }
      // A run of one point would give a path of no length. It becomes a horizontal stroke one
      // bucket wide, centred on the point: with bucketMB 64 at position 256 it spans 224 to 288
      // MB.
      if (run.size() == 1) {
        const double half = m_model.bucketMB / 2;
        path.moveTo(layout.X(run[0].positionMB - half), layout.Y(run[0].rate));
        path.lineTo(layout.X(run[0].positionMB + half), layout.Y(run[0].rate));
      }
      painter.drawPath(path);
    }
  };
  drawCurve(m_model.write, kChartWriteColour);
  drawCurve(m_model.read, kChartReadColour);

  // With neither curve present, the model's empty text is centred in the plot box.
  if (m_model.write.empty() && m_model.read.empty()) {
    painter.setPen(ToColor(kChartQuietTextColour));
    painter.drawText(plot, Qt::AlignCenter, FromUtf8(m_model.emptyText));
  }

  for (const ChartLegendEntry& entry : layout.legend) {
    painter.setPen(ToColor(kChartTextColour));
    text(entry.label, Qt::AlignLeft);
    painter.setPen(QPen(ToColor(entry.colour), 3));
    painter.drawLine(entry.lineLeft, entry.lineY, entry.lineRight, entry.lineY);
  }
}

CSpeedChartWindow::CSpeedChartWindow(QWidget* beside, const CTestJob& job)
    : QWidget(beside, Qt::Window), m_job(job) {
  setObjectName(QStringLiteral("speedChartWindow"));
  // Closing only hides the window; the object and its running timer stay until the parent deletes
  // it.
  setAttribute(Qt::WA_DeleteOnClose, false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  m_chart = new CSpeedChart(this);
  layout->addWidget(m_chart);
  // Placed 8 pixels to the right of the parent's frame, with top edges aligned.
  if (beside) move(beside->frameGeometry().topRight() + QPoint(8, 0));
  m_timer.setInterval(1000);
  connect(&m_timer, &QTimer::timeout, this, &CSpeedChartWindow::Refresh);
  m_timer.start();
  // Filled at once, so the first paint has data instead of waiting one second for the timer.
  Refresh();
}

void CSpeedChartWindow::Refresh() {
  SpeedChartModel model = BuildSpeedChart(m_job.SpeedSnapshot(), TickFrequency());
  setWindowTitle(QStringLiteral("Zandrel | ") + FromUtf8(model.title));
  m_chart->SetModel(std::move(model));
}

}  // namespace zandrel
