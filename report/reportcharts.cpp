// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "report/reportcharts.h"

#include "charts/chartstyle.h"
#include "charts/recordmarks.h"
#include "record/drugmarks.h"
#include "record/recordclock.h"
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

// The steps of the shortest span that holds the page's.
const TimeAxisSteps& stepsFor(qint64 pageSeconds)
{
    for (const TimeAxisSteps& steps : timeAxisSteps) {
        if (steps.pageSeconds >= pageSeconds)
            return steps;
    }
    return timeAxisSteps[std::size(timeAxisSteps) - 1];
}

constexpr qint64 longestPageSeconds = timeAxisSteps[std::size(timeAxisSteps) - 1].pageSeconds;
// Pages of a longer recording span whole multiples of the grid's five minutes.
constexpr qint64 pageSpanStep = 5 * 60;

constexpr int tickLabelPixels = 10;
constexpr int chartGap = 8;
// Room between the plotting area and the legend at its right.
constexpr int legendGap = 8;

// The y axes' captions: what the curves of each chart measure, in what unit. The monitor's export
// gives ETCO2 without a unit; its values (35 to 45 in a ventilated adult) are millimetres of
// mercury, not kilopascals.
const char* const valueCaptions[] = {"HR /min · SYS, DIA mmHg", "SpO2 % · ETCO2 mmHg"};

// Labels of recording time at fixed steps from the start. Every page span gets a step that puts
// its labels at least 60 pixels apart on the page's axis, so they never overlap. Where the record's
// supplement gives clock times, each label reads the clock time with the recording time beneath.
class RecordingTimeTicker : public QCPAxisTicker
{
public:
    RecordingTimeTicker(const TimeAxisSteps& steps,
                        std::shared_ptr<const RecordSupplement> supplement)
        : steps(steps), supplement(std::move(supplement))
    {}

protected:
    double getTickStep(const QCPRange&) override { return steps.labelSeconds; }
    int getSubTickCount(double) override { return steps.linesBetweenLabels; }
    QString getTickLabel(double tick, const QLocale&, QChar, int) override
    {
        return timeAxisText(supplement.get(), std::llround(tick), false);
    }

private:
    TimeAxisSteps steps;
    std::shared_ptr<const RecordSupplement> supplement;
};

std::unique_ptr<QCustomPlot> makeChart(const TimeAxisSteps& steps, const QString& valueCaption,
                                       const std::shared_ptr<const RecordSupplement>& supplement)
{
    auto chart = std::make_unique<QCustomPlot>();
    styleChart(chart.get());
    const QFont font = reportFont(tickLabelPixels);
    chart->xAxis->setTickLabelFont(font);
    chart->yAxis->setTickLabelFont(font);
    chart->yAxis->setLabelFont(font);
    chart->yAxis->setLabel(valueCaption);
    // The legend stands right of the plotting area, where it covers no curve; entries take the
    // legend's font when their curve is added.
    chart->legend->setVisible(true);
    chart->legend->setFont(font);
    chart->axisRect()->insetLayout()->setInsetPlacement(0, QCPLayoutInset::ipFree);
    chart->xAxis->setTicker(QSharedPointer<RecordingTimeTicker>::create(steps, supplement));
    // A solid grid of recording time, darker at the labels, as on a paper chart.
    chart->xAxis->grid()->setPen(QPen(QColor(170, 170, 170), 0));
    chart->xAxis->grid()->setSubGridPen(QPen(QColor(215, 215, 215), 0));
    chart->xAxis->grid()->setSubGridVisible(true);
    return chart;
}

// The sign's values on its curve and, apart from them, those marked as artefacts on its points,
// which the fit passes over.
void showValues(QCPGraph* curve, const QVector<ArtefactMark>& artefacts, VitalSign sign,
                const QVector<int>& series, int sampleSeconds, ValueRangeFit& fit)
{
    QCPGraph* points =
        hasArtefacts(artefacts, sign) ? addArtefactPoints(curve->parentPlot(), sign) : nullptr;
    const auto marked = [&artefacts, sign](int sample) {
        return isArtefact(artefacts, sign, sample);
    };
    setCurveValues(curve, series, points, marked, sampleSeconds);
    for (auto value = curve->data()->constBegin(); value != curve->data()->constEnd(); ++value)
        fit.include(value->value);
    const QColor colour = printColour(sign);
    if (points) {
        QCPScatterStyle hollow = points->scatterStyle();
        hollow.setPen(QPen(colour, hollow.pen().widthF()));
        points->setScatterStyle(hollow);
    }
    curve->setPen(QPen(colour));
    QCPScatterStyle symbol = curve->scatterStyle();
    // A symbol outlined in a colour of its own keeps that outline.
    if (symbol.pen().color() == symbol.brush().color())
        symbol.setPen(QPen(colour));
    symbol.setBrush(colour);
    curve->setScatterStyle(symbol);
}

} // namespace

qint64 chartPageSeconds(qint64 recordingSeconds)
{
    if (recordingSeconds <= longestPageSeconds)
        return stepsFor(recordingSeconds).pageSeconds;
    const qint64 pages = (recordingSeconds + longestPageSeconds - 1) / longestPageSeconds;
    const qint64 share = (recordingSeconds + pages - 1) / pages;
    return (share + pageSpanStep - 1) / pageSpanStep * pageSpanStep;
}

QColor printColour(VitalSign sign)
{
    const Rgb& print = vitalSign(sign).print;
    return QColor(print.red, print.green, print.blue);
}

ReportCharts::ReportCharts(const Record& shown)
{
    const OperationRecord& record = shown.file;
    const RecordSupplement* supplement = shown.timesKnown ? &shown.facts : nullptr;
    const int period = refreshPeriod(record);
    sampleSeconds = period > 0 ? period : 1;
    samples = record.timeLabels.size();
    spanSeconds = chartPageSeconds(recordingSeconds());
    const TimeAxisSteps& steps = stepsFor(spanSeconds);
    const auto clock = supplement ? std::make_shared<const RecordSupplement>(*supplement) : nullptr;
    for (int i = 0; i < int(charts.size()); ++i)
        charts[i] = makeChart(steps, valueCaptions[i], clock);

    ValueRangeFit ranges[2];
    // The curves first, in the legend's order; the artefact points after them.
    const QVector<ArtefactMark> artefacts =
        supplement ? supplement->artefacts : QVector<ArtefactMark>();
    std::array<QCPGraph*, 5> curves{};
    for (const VitalSignInfo& sign : vitalSigns())
        curves[int(sign.sign)] = addVitalCurve(charts[sign.chart].get(), sign.sign);
    for (const VitalSignInfo& sign : vitalSigns())
        showValues(curves[int(sign.sign)], artefacts, sign.sign, record.*sign.series, sampleSeconds,
                   ranges[sign.chart]);
    // One vertical range for the whole record, with the windows' room so no symbol sits on the
    // frame.
    for (int chart = 0; chart < 2; ++chart) {
        ranges[chart].apply(charts[chart]->yAxis);
        if (supplement) {
            (new FeedFailureBands(charts[chart].get(), sampleSeconds))
                ->show(supplement->feedFailures);
            auto* events = new EventMarkers(charts[chart].get(), 1);
            events->setFont(reportFont(tickLabelPixels));
            events->show(supplement->events);
            for (const RecordingPause& pause : recordingPauses(*supplement))
                markPause(charts[chart].get(), pause, sampleSeconds, 1,
                          reportFont(tickLabelPixels));
        }
    }
    auto* doses = new DrugMarkers(charts[0].get(), 1);
    doses->setFont(reportFont(tickLabelPixels));
    doses->show(drugMarks(shown));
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

// Gives both charts the wider of their left margins and room for the wider legend at their right,
// so their time axes line up on the page. The symbols are thinned for the width the time axis gets
// as every chart's are, at each layout.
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
    int legendWidth = 0;
    for (auto& chart : charts)
        legendWidth = std::max(legendWidth, chart->legend->minimumOuterSizeHint().width());
    for (auto& chart : charts) {
        QCPAxisRect* plot = chart->axisRect();
        QMargins margins = plot->margins();
        margins.setLeft(left);
        margins.setRight(legendGap + legendWidth);
        plot->setMargins(margins);
        plot->setAutoMargins(QCP::msTop | QCP::msBottom);
        chart->plotLayout()->update(QCPLayoutElement::upLayout);
        // The inset layout places the legend in shares of the plotting area's size.
        const QSize legend = chart->legend->minimumOuterSizeHint();
        chart->axisRect()->insetLayout()->setInsetRect(
            0,
            QRectF(1 + double(legendGap) / plot->width(), 0, double(legend.width()) / plot->width(),
                   double(legend.height()) / plot->height()));
    }
    laidOutFor = chartSize;
}
