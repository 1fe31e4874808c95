#include "ui/speed_chart_window.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "engine/test_job.h"

namespace zandrel {

namespace {

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

const QColor kWriteColour(200, 60, 40);
const QColor kReadColour(40, 90, 200);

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
  const int line = metrics.height();

  int labelWidth = metrics.horizontalAdvance(FromUtf8(m_model.rateTitle));
  for (const ChartTick& tick : m_model.rateTicks) {
    labelWidth = std::max(labelWidth, metrics.horizontalAdvance(FromUtf8(tick.label)));
  }
  const QRect plot(labelWidth + 14, line * 2 + 6, width() - labelWidth - 30, height() - line * 4 - 14);
  if (plot.width() < 20 || plot.height() < 20) return;

  const auto x = [&](double mb) { return plot.left() + mb / m_model.positionEndMB * plot.width(); };
  const auto y = [&](double rate) { return plot.bottom() - rate / m_model.rateTop * plot.height(); };

  painter.setPen(Qt::black);
  painter.drawText(QRect(0, 2, width(), line), Qt::AlignHCenter, FromUtf8(m_model.title));
  painter.drawText(QRect(2, line + 4, labelWidth + 10, line), Qt::AlignLeft, FromUtf8(m_model.rateTitle));
  painter.drawText(QRect(plot.left(), height() - line - 2, plot.width(), line), Qt::AlignHCenter,
                   FromUtf8(m_model.positionTitle));

  painter.setPen(QColor(225, 225, 225));
  for (const ChartTick& tick : m_model.rateTicks) painter.drawLine(QPointF(plot.left(), y(tick.value)), QPointF(plot.right(), y(tick.value)));
  for (const ChartTick& tick : m_model.positionTicks) painter.drawLine(QPointF(x(tick.value), plot.top()), QPointF(x(tick.value), plot.bottom()));

  painter.setPen(Qt::black);
  painter.drawRect(plot);
  for (const ChartTick& tick : m_model.rateTicks) {
    painter.drawText(QRectF(2, y(tick.value) - line / 2.0, labelWidth + 8, line), Qt::AlignRight | Qt::AlignVCenter,
                     FromUtf8(tick.label));
  }
  for (const ChartTick& tick : m_model.positionTicks) {
    const QString label = FromUtf8(tick.label);
    const double half = metrics.horizontalAdvance(label) / 2.0;
    const double left = std::clamp(x(tick.value) - half, 0.0, width() - 2 * half);
    painter.drawText(QRectF(left, plot.bottom() + 3, 2 * half + 2, line), Qt::AlignLeft, label);
  }

  const auto drawCurve = [&](const std::vector<std::vector<ChartPoint>>& runs, const QColor& colour) {
    painter.setPen(QPen(colour, 1.6));
    for (const auto& run : runs) {
      QPainterPath path;
      for (size_t i = 0; i < run.size(); ++i) {
        const QPointF point(x(run[i].positionMB), y(run[i].rate));
        if (i == 0) path.moveTo(point); else path.lineTo(point);
      }
      if (run.size() == 1) path.addEllipse(path.currentPosition(), 1.5, 1.5);
      painter.drawPath(path);
    }
  };
  drawCurve(m_model.write, kWriteColour);
  drawCurve(m_model.read, kReadColour);

  if (m_model.write.empty() && m_model.read.empty()) {
    painter.setPen(Qt::darkGray);
    painter.drawText(plot, Qt::AlignCenter, FromUtf8(m_model.emptyText));
  }

  // Legend in the top right corner of the plot.
  int legendX = plot.right() - 8;
  for (const auto& [text, colour] : {std::pair{m_model.readLegend, kReadColour}, std::pair{m_model.writeLegend, kWriteColour}}) {
    const QString label = FromUtf8(text);
    legendX -= metrics.horizontalAdvance(label);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(legendX, plot.top() + line), label);
    painter.setPen(QPen(colour, 3));
    painter.drawLine(QPointF(legendX - 22, plot.top() + line * 0.65), QPointF(legendX - 6, plot.top() + line * 0.65));
    legendX -= 34;
  }
}

CSpeedChartWindow::CSpeedChartWindow(QWidget* beside, const CTestJob& job)
    : QWidget(beside, Qt::Window), m_job(job) {
  setObjectName(QStringLiteral("speedChartWindow"));
  setAttribute(Qt::WA_DeleteOnClose, false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  m_chart = new CSpeedChart(this);
  layout->addWidget(m_chart);
  if (beside) move(beside->frameGeometry().topRight() + QPoint(8, 0));
  m_timer.setInterval(1000);
  connect(&m_timer, &QTimer::timeout, this, &CSpeedChartWindow::Refresh);
  m_timer.start();
  Refresh();
}

void CSpeedChartWindow::Refresh() {
  SpeedChartModel model = BuildSpeedChart(m_job.SpeedSnapshot(), TickFrequency());
  setWindowTitle(QStringLiteral("Zandrel | ") + FromUtf8(model.title));
  m_chart->SetModel(std::move(model));
}

}  // namespace zandrel
