// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "charts/chartstyle.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>
#include <limits>

namespace {

// The diameter of a curve's circle symbols, in pixels; every sign draws the same.
const double symbolSize = vitalSigns()[0].symbolSize;

QColor colour(const Rgb& rgb)
{
    return QColor(rgb.red, rgb.green, rgb.blue);
}

// Room kept between two drawn labels, as a share of a label's width.
constexpr double labelGap = 0.1;

// The smallest of 1, 2, 5, 10, 20, 50, … not below the step, so labels fall on round indexes.
double roundStep(double step)
{
    const double magnitude = std::pow(10.0, std::floor(std::log10(step)));
    for (const double mantissa : {1.0, 2.0, 5.0}) {
        if (mantissa * magnitude >= step)
            return mantissa * magnitude;
    }
    return 10.0 * magnitude;
}

// A legend of 75 × 30 that grows to fit its entries, as three names do not fit in 30 pixels.
class SizedLegend : public QCPLegend
{
public:
    QSize minimumOuterSizeHint() const override
    {
        return QCPLegend::minimumOuterSizeHint().expandedTo(QSize(75, 30));
    }
};

} // namespace

void styleChart(QCustomPlot* chart)
{
    chart->setBackground(Qt::white);
    chart->setStyleSheet("border:1px solid");
    chart->xAxis->grid()->setVisible(true);
    chart->yAxis->grid()->setVisible(true);
    chart->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    // The vertical range follows the data, so only the time axis moves under the mouse.
    chart->axisRect()->setRangeDrag(Qt::Horizontal);
    chart->axisRect()->setRangeZoom(Qt::Horizontal);
    // After the layout the plotting area's width is known and nothing is drawn yet.
    QObject::connect(chart, &QCustomPlot::afterLayout, chart,
                     [chart] { keepSymbolsSparse(chart); });
}

void addLegend(QCustomPlot* chart)
{
    QCPLayoutInset* insets = chart->axisRect()->insetLayout();
    insets->remove(chart->legend);
    chart->legend = new SizedLegend;
    // The inset layout's margins give the offset; the legend sits in its top-left corner.
    insets->setAutoMargins(QCP::msNone);
    insets->setMargins(QMargins(20, 25, 0, 0));
    insets->addElement(chart->legend, Qt::AlignLeft | Qt::AlignTop);
    chart->legend->setLayer("legend");
}

QCPGraph* addVitalCurve(QCustomPlot* chart, VitalSign sign)
{
    const VitalSignInfo& style = vitalSign(sign);
    QCPGraph* curve = chart->addGraph();
    curve->setName(style.caption);
    curve->setPen(QPen(colour(style.line)));
    curve->setAdaptiveSampling(true);
    curve->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle,
                                           QPen(colour(style.symbolOutline)),
                                           QBrush(colour(style.symbolFill)), style.symbolSize));
    return curve;
}

double curveValue(int recorded)
{
    return recorded == 0 ? std::numeric_limits<double>::quiet_NaN() : double(recorded);
}

namespace {
// Names the graphs that hold artefact points.
const char* const artefactPointsProperty = "velmoraArtefactPoints";
} // namespace

QCPGraph* addArtefactPoints(QCustomPlot* chart, VitalSign sign)
{
    const VitalSignInfo& style = vitalSign(sign);
    QCPGraph* points = chart->addGraph();
    points->setProperty(artefactPointsProperty, true);
    points->setName(QString(style.caption) + " – artefakt");
    points->removeFromLegend();
    points->setLineStyle(QCPGraph::lsNone);
    points->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle,
                                            QPen(colour(style.symbolOutline), 1.5), Qt::NoBrush,
                                            style.symbolSize + 2));
    return points;
}

bool isArtefactPoints(const QCPAbstractPlottable* plottable)
{
    return plottable->property(artefactPointsProperty).toBool();
}

// The samples go in as one sorted container, which the curve takes over without copying.
void setCurveValues(QCPGraph* curve, const QVector<int>& values, QCPGraph* artefactPoints,
                    const std::function<bool(int)>& marked, double keysPerSample)
{
    const double missing = std::numeric_limits<double>::quiet_NaN();
    QVector<QCPGraphData> samples;
    QVector<QCPGraphData> artefacts;
    samples.reserve(values.size());
    for (int i = 0; i < values.size(); ++i) {
        const double key = i * keysPerSample;
        const bool artefact = marked && marked(i);
        samples.append(QCPGraphData(key, artefact ? missing : curveValue(values[i])));
        if (artefactPoints)
            artefacts.append(QCPGraphData(key, artefact ? curveValue(values[i]) : missing));
    }
    curve->data()->set(samples, true);
    if (artefactPoints)
        artefactPoints->data()->set(artefacts, true);
}

void fitValueRange(QCPAxis* valueAxis)
{
    QCPRange values;
    bool found = false;
    for (QCPAbstractPlottable* plottable : valueAxis->plottables()) {
        bool has = false;
        const QCPRange range = plottable->getValueRange(has);
        if (!has || isArtefactPoints(plottable))
            continue;
        if (found)
            values.expand(range);
        else
            values = range;
        found = true;
    }
    if (!found)
        return;
    // A flat series keeps the axis' span, centred on the one value.
    if (QCPRange::validRange(values))
        valueAxis->setRange(values);
    else
        valueAxis->setRange(values.center(), valueAxis->range().size(), Qt::AlignCenter);
}

void keepSymbolsSparse(QCustomPlot* chart)
{
    const double width = chart->axisRect()->width();
    const double span = chart->xAxis->range().size();
    for (int i = 0; i < chart->graphCount(); ++i) {
        QCPGraph* curve = chart->graph(i);
        const QSharedPointer<QCPGraphDataContainer> data = curve->data();
        // Samples stand one apart on the windows' index axis, a refresh period apart on the
        // printed record's axis of seconds.
        const double spacing =
            data->size() < 2
                ? 1.0
                : ((data->constEnd() - 1)->key - data->constBegin()->key) / (data->size() - 1);
        int skip = 0;
        if (width > 0 && span > 0 && spacing > 0) {
            const double samplesPerSymbol = span / spacing * symbolSize / width;
            // Skipping k samples leaves every (k + 1)-th marked; a range zoomed out beyond any
            // recording must not overflow the count.
            skip = int(std::min(std::ceil(samplesPerSymbol) - 1, double(INT_MAX / 2)));
        }
        curve->setScatterSkip(std::max(skip, 0));
    }
}

FittingTextTicker::FittingTextTicker(QCPAxis* measuredAxis) : measuredAxis(measuredAxis) {}

void FittingTextTicker::setLabels(std::function<QString(double)> labels)
{
    labelAt = std::move(labels);
}

QString FittingTextTicker::getTickLabel(double tick, const QLocale& locale, QChar formatChar,
                                        int precision)
{
    return labelAt ? labelAt(tick)
                   : QCPAxisTickerText::getTickLabel(tick, locale, formatChar, precision);
}

// The lookups go through a const view: QCPAxisTickerText's own detach a map the history window
// shares between its axes, copying tens of thousands of labels on each axis's first redraw.
QVector<double> FittingTextTicker::createTickVector(double, const QCPRange& range)
{
    const QMap<double, QString>& ticks = mTicks;
    const auto first = ticks.lowerBound(range.lower);
    const auto last = ticks.upperBound(range.upper);
    double step = 0;
    if (measuredAxis && first != last) {
        const QFontMetricsF metrics(measuredAxis->tickLabelFont());
        double widest = 0;
        for (const QString& line : getTickLabel(first.key(), QLocale(), QChar(), 0).split('\n'))
            widest = std::max(widest, metrics.horizontalAdvance(line));
        const double labelWidth = widest * (1 + labelGap);
        const double fitting = std::max(1.0, measuredAxis->axisRect()->width() / labelWidth);
        // Counting the ticks in range would cost as much as drawing them; the range's width in
        // positions is the count when ticks stand one apart, as samples do.
        step = range.size() / fitting;
    }
    QVector<double> drawn;
    if (step <= 1) {
        // All fit: every tick in range and one beyond each end, as the plain text ticker gives.
        const auto from = first == ticks.cbegin() ? first : std::prev(first);
        const auto to = last == ticks.cend() ? last : std::next(last);
        for (auto tick = from; tick != to; ++tick)
            drawn.append(tick.key());
        return drawn;
    }
    const double spacing = roundStep(step);
    for (double slot = std::floor(range.lower / spacing) * spacing; slot <= range.upper;
         slot += spacing) {
        const auto tick = ticks.lowerBound(slot);
        if (tick == ticks.cend())
            break;
        if (tick.key() < slot + spacing)
            drawn.append(tick.key());
    }
    return drawn;
}

void keepValueMargins(QCPAxis* valueAxis)
{
    const QCPRange range = valueAxis->range();
    const double margin = range.size() * valueMargin;
    valueAxis->setRange(range.lower - margin, range.upper + margin);
}

void ValueRangeFit::include(double value)
{
    if (std::isnan(value))
        return;
    lowest = empty ? value : std::min(lowest, value);
    highest = empty ? value : std::max(highest, value);
    empty = false;
}

void ValueRangeFit::apply(QCPAxis* valueAxis) const
{
    if (empty)
        return;
    if (lowest < highest) {
        valueAxis->setRange(lowest, highest);
        keepValueMargins(valueAxis);
        return;
    }
    // A flat series keeps the axis' span, centred on the one value.
    valueAxis->setRange(lowest, valueAxis->range().size(), Qt::AlignCenter);
}
