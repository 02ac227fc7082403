// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "report/reportcharts.h"

#include "charts/chartstyle.h"
#include "charts/recordmarks.h"
#include "record/recordsummary.h"
#include "report/reportfont.h"

#include <qcustomplot.h>

#include <algorithm>

namespace {

// The page spans a recording can get, with the step of their time labels and the grid lines
// between two labels.
struct TimeAxisSteps
{
    qint64 pageSeconds;
    int labelSeconds;
    int linesBetweenLabels;
};

constexpr TimeAxisSteps timeAxisSteps[] = {
    {5 * 60, 60, 1},      // a label every minute, a grid line every half minute
    {15 * 60, 60, 0},     // a label and a grid line every minute
    {30 * 60, 5 * 60, 4}, // a label every five minutes, a grid line every minute
    {60 * 60, 5 * 60, 4},
    {120 * 60, 15 * 60, 2}, // a label every quarter hour, a grid line every five minutes
};

const TimeAxisSteps& stepsFor(qint64 pageSeconds)
{
    for (const TimeAxisSteps& steps : timeAxisSteps) {
        if (steps.pageSeconds == pageSeconds)
            return steps;
    }
    return timeAxisSteps[std::size(timeAxisSteps) - 1];
}

constexpr int tickLabelPixels = 10;
constexpr int chartGap = 8;

// Labels of recording time at fixed steps from the start. Every page span gets a step that puts
// its labels at least 60 pixels apart on the page's axis, so they never overlap.
class RecordingTimeTicker : public QCPAxisTicker
{
public:
    explicit RecordingTimeTicker(const TimeAxisSteps& steps) : steps(steps) {}

protected:
    double getTickStep(const QCPRange&) override { return steps.labelSeconds; }
    int getSubTickCount(double) override { return steps.linesBetweenLabels; }
    QString getTickLabel(double tick, const QLocale&, QChar, int) override
    {
        return recordingTimeText(std::llround(tick));
    }

private:
    TimeAxisSteps steps;
};

std::unique_ptr<QCustomPlot> makeChart(const TimeAxisSteps& steps)
{
    auto chart = std::make_unique<QCustomPlot>();
    styleChart(chart.get());
    addLegend(chart.get());
    const QFont font = reportFont(tickLabelPixels);
    chart->xAxis->setTickLabelFont(font);
    chart->yAxis->setTickLabelFont(font);
    // Legend entries take the legend's font when their curve is added.
    chart->legend->setFont(font);
    chart->xAxis->setTicker(QSharedPointer<RecordingTimeTicker>::create(steps));
    // A solid grid of recording time, darker at the labels, as on a paper chart.
    chart->xAxis->grid()->setPen(QPen(QColor(170, 170, 170), 0));
    chart->xAxis->grid()->setSubGridPen(QPen(QColor(215, 215, 215), 0));
    chart->xAxis->grid()->setSubGridVisible(true);
    return chart;
}

void addCurve(QCustomPlot* chart, VitalSign sign, const QVector<int>& series, int sampleSeconds,
              ValueRangeFit& fit)
{
    QVector<QCPGraphData> samples;
    samples.reserve(series.size());
    for (int i = 0; i < series.size(); ++i) {
        const double value = curveValue(series[i]);
        samples.append(QCPGraphData(double(i) * sampleSeconds, value));
        fit.include(value);
    }
    QCPGraph* curve = addVitalCurve(chart, sign);
    curve->data()->set(samples, true);
}

} // namespace

qint64 chartPageSeconds(qint64 recordingSeconds)
{
    for (const TimeAxisSteps& steps : timeAxisSteps) {
        if (recordingSeconds <= steps.pageSeconds)
            return steps.pageSeconds;
    }
    return timeAxisSteps[std::size(timeAxisSteps) - 1].pageSeconds;
}

QString recordingTimeText(qint64 seconds)
{
    return QString("%1:%2").arg(seconds / 3600).arg(seconds / 60 % 60, 2, 10, QChar('0'));
}

ReportCharts::ReportCharts(const OperationRecord& record, const RecordSupplement* supplement)
{
    const int period = refreshPeriod(record);
    sampleSeconds = period > 0 ? period : 1;
    samples = record.timeLabels.size();
    spanSeconds = chartPageSeconds(recordingSeconds());
    const TimeAxisSteps& steps = stepsFor(spanSeconds);
    for (auto& chart : charts)
        chart = makeChart(steps);

    ValueRangeFit ranges[2];
    for (const VitalSignInfo& sign : vitalSigns())
        addCurve(charts[sign.chart].get(), sign.sign, record.*sign.series, sampleSeconds,
                 ranges[sign.chart]);
    // One vertical range for the whole record, with a little room so no symbol sits on the frame.
    for (int chart = 0; chart < 2; ++chart) {
        ranges[chart].apply(charts[chart]->yAxis);
        charts[chart]->yAxis->scaleRange(1.1);
        if (supplement) {
            (new FeedFailureBands(charts[chart].get(), sampleSeconds))
                ->show(supplement->feedFailures);
            EventMarkers(charts[chart].get(), 1).show(supplement->events);
        }
    }
}

ReportCharts::~ReportCharts() = default;

qint64 ReportCharts::recordingSeconds() const
{
    return qint64(samples) * sampleSeconds;
}

int ReportCharts::pageCount() const
{
    return std::max<qint64>(1, (recordingSeconds() + spanSeconds - 1) / spanSeconds);
}

QString ReportCharts::pageSpanText(int page) const
{
    return recordingTimeText(page * spanSeconds) + " – " +
           recordingTimeText((page + 1) * spanSeconds);
}

void ReportCharts::draw(QCPPainter& painter, int page, const QRect& area)
{
    const QSize chartSize(area.width(), (area.height() - chartGap) / 2);
    fitLayout(chartSize);
    for (int i = 0; i < int(charts.size()); ++i) {
        QCustomPlot* chart = charts[i].get();
        chart->xAxis->setRange(page * spanSeconds, (page + 1) * spanSeconds);
        painter.save();
        painter.translate(area.left(), area.top() + i * (chartSize.height() + chartGap));
        chart->toPainter(&painter, chartSize.width(), chartSize.height());
        painter.restore();
    }
}

// Gives both charts the wider of their left margins, so their time axes line up on the page. The
// symbols are thinned for the width the time axis gets as every chart's are, at each layout.
void ReportCharts::fitLayout(const QSize& chartSize)
{
    if (chartSize == laidOutFor)
        return;
    int left = 0;
    for (auto& chart : charts) {
        chart->axisRect()->setAutoMargins(QCP::msAll);
        chart->xAxis->setRange(0, spanSeconds);
        chart->setViewport(QRect(QPoint(), chartSize));
        for (const auto phase : {QCPLayoutElement::upPreparation, QCPLayoutElement::upMargins,
                                 QCPLayoutElement::upLayout})
            chart->plotLayout()->update(phase);
        left = std::max(left, chart->axisRect()->margins().left());
    }
    for (auto& chart : charts) {
        QMargins margins = chart->axisRect()->margins();
        margins.setLeft(left);
        chart->axisRect()->setMargins(margins);
        chart->axisRect()->setAutoMargins(QCP::msTop | QCP::msRight | QCP::msBottom);
    }
    laidOutFor = chartSize;
}
