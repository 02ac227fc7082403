// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "charts/recordmarks.h"

#include "record/recordclock.h"

#include <QHelpEvent>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// Under the grid and the curves, over the chart's white background.
const char* const bandLayer = "feedFailures";
const QColor bandColour(128, 128, 128, 60);
// Over the curves, under the axes and the legend.
const char* const eventLayer = "events";
const QColor eventColour(120, 0, 120);
const QColor eventBackground(255, 255, 255, 200);
// Room around an event's label inside its box, in pixels.
const QSizeF eventPadding(2, 1);
constexpr double lineWidth = 1.5;
// Over the legend, the last layer QCustomPlot makes.
const char* const drugMarkLayer = "drugMarks";
// Apart from every curve's colour and the events' purple.
const QColor drugColour(0, 105, 115);
const QColor infusionColour(150, 65, 0);
const QColor markBackground(255, 255, 255, 225);
// Room inside a mark's box, and between two marks in a row, in pixels.
constexpr double markPadding = 2;
constexpr double markGap = 3;
// How near a click must be to an event's line, in pixels.
constexpr double eventGrip = 4;

QCPLayer* layerBelowGrid(QCustomPlot* chart, const char* name)
{
    if (!chart->layer(name))
        chart->addLayer(name, chart->layer("grid"), QCustomPlot::limBelow);
    return chart->layer(name);
}

} // namespace

QString feedStateText(FeedState state)
{
    switch (state) {
    case FeedState::Missing:
        return "Soubor monitoru chyběl – zaznamenány nuly";
    case FeedState::Unreadable:
        return "Soubor monitoru nešel číst – zaznamenány nuly";
    case FeedState::HeaderOnly:
        return "Monitor neposlal žádná data – zaznamenány nuly";
    case FeedState::LineNotReadable:
        return "Poslední řádek monitoru nešel přečíst";
    case FeedState::Stale:
        return "Monitor neposílal nová data – opakuje se poslední hodnota";
    }
    return QString();
}

FeedFailureBands::FeedFailureBands(QCustomPlot* chart, double keysPerSample)
    : QObject(chart), chart(chart), keysPerSample(keysPerSample)
{
    layerBelowGrid(chart, bandLayer);
    chart->installEventFilter(this);
}

void FeedFailureBands::show(const QVector<FeedFailure>& ranges)
{
    const bool extends = ranges.size() >= shown.size() &&
                         (shown.isEmpty() || ranges[shown.size() - 1].first == shown.last().first);
    if (!extends) {
        for (QCPItemRect* band : bands)
            chart->removeItem(band);
        bands.clear();
        shown.clear();
    }
    const int from = std::max(0, int(shown.size()) - 1);
    for (int i = from; i < ranges.size(); ++i) {
        if (i == bands.size()) {
            auto* band = new QCPItemRect(chart);
            band->setLayer(bandLayer);
            band->setPen(Qt::NoPen);
            band->setBrush(bandColour);
            band->setSelectable(false);
            band->topLeft->setTypeY(QCPItemPosition::ptAxisRectRatio);
            band->bottomRight->setTypeY(QCPItemPosition::ptAxisRectRatio);
            bands.append(band);
            shown.append(ranges[i]);
        }
        shown[i] = ranges[i];
        place(bands[i], ranges[i]);
    }
}

void FeedFailureBands::place(QCPItemRect* band, const FeedFailure& range) const
{
    band->topLeft->setCoords((range.first - 0.5) * keysPerSample, 0);
    band->bottomRight->setCoords((range.last + 0.5) * keysPerSample, 1);
}

QString FeedFailureBands::textAt(double key) const
{
    const double sample = key / keysPerSample;
    // The first band ending at or after the sample.
    const auto band =
        std::lower_bound(shown.begin(), shown.end(), sample,
                         [](const FeedFailure& range, double at) { return range.last + 0.5 < at; });
    if (band == shown.end() || band->first - 0.5 > sample)
        return QString();
    return feedStateText(band->state);
}

bool FeedFailureBands::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != chart || event->type() != QEvent::ToolTip)
        return false;
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString text = chart->axisRect()->rect().contains(help->pos())
                             ? textAt(chart->xAxis->pixelToCoord(help->pos().x()))
                             : QString();
    if (text.isEmpty())
        return false;
    QToolTip::showText(help->globalPos(), text, chart);
    return true;
}

QString stampText(const SupplementStamp& stamp)
{
    QString text = elapsedText(stamp.elapsedSeconds);
    if (stamp.clockTime.isValid())
        text += ", " + stamp.clockTime.toLocalTime().toString("HH:mm");
    return text;
}

QString eventLabel(const RecordEvent& event)
{
    return event.text.isEmpty() ? event.name : event.text;
}

EventMarkers::EventMarkers(QCustomPlot* chart, double keysPerSecond)
    : QCPLayerable(chart), keysPerSecond(keysPerSecond), labelFont(chart->font())
{
    if (!chart->layer(eventLayer))
        chart->addLayer(eventLayer, chart->layer("main"), QCustomPlot::limAbove);
    setLayer(eventLayer);
}

void EventMarkers::show(const QVector<RecordEvent>& events)
{
    shown = events;
    texts.clear();
    for (const RecordEvent& event : events) {
        QStaticText text(eventLabel(event));
        text.setTextFormat(Qt::PlainText);
        text.setPerformanceHint(QStaticText::AggressiveCaching);
        texts.append(text);
    }
    boxSizes.clear();
    layout.clear();
}

void EventMarkers::setFont(const QFont& font)
{
    labelFont = font;
    boxSizes.clear();
}

void EventMarkers::layOutLabels(const QPaintDevice* device)
{
    const std::pair<int, int> dpi(device->logicalDpiX(), device->logicalDpiY());
    if (boxSizes.size() == shown.size() && laidOutForDpi == dpi)
        return;
    laidOutForDpi = dpi;
    boxSizes.clear();
    const QFontMetrics metrics(labelFont, const_cast<QPaintDevice*>(device));
    for (QStaticText& text : texts) {
        text.prepare(QTransform(), labelFont);
        const QRect textBox = metrics.boundingRect(QRect(), Qt::TextDontClip, text.text());
        boxSizes.append(QSizeF(textBox.width() + 2 * eventPadding.width(),
                               textBox.height() + 2 * eventPadding.height()));
    }
}

int EventMarkers::eventAt(const QPoint& pos) const
{
    if (!mParentPlot->axisRect()->rect().contains(pos))
        return -1;
    // The newest first: its label lies over older ones.
    for (auto placed = layout.rbegin(); placed != layout.rend(); ++placed) {
        if (std::abs(pos.x() - placed->box.left()) <= eventGrip || placed->box.contains(pos))
            return placed->event;
    }
    return -1;
}

QRect EventMarkers::clipRect() const
{
    return mParentPlot->axisRect()->rect();
}

void EventMarkers::applyDefaultAntialiasingHint(QCPPainter* painter) const
{
    applyAntialiasingHint(painter, mAntialiased, QCP::aeItems);
}

void EventMarkers::draw(QCPPainter* painter)
{
    layout.clear();
    if (shown.isEmpty())
        return;
    layOutLabels(painter->device());
    painter->setFont(labelFont);
    const QRect area = mParentPlot->axisRect()->rect();
    const QCPAxis* timeAxis = mParentPlot->xAxis;
    for (int i = 0; i < shown.size(); ++i) {
        const double x = timeAxis->coordToPixel(shown[i].stamp.elapsedSeconds * keysPerSecond);
        const QRectF box(QPointF(x, area.top()), boxSizes[i]);
        // Out of view, though a label may reach in from the left.
        if (x - eventGrip > area.right() || box.right() + eventGrip < area.left())
            continue;
        layout.append({i, box});
        // A line 1.5 pixels wide, filled as the rectangle it is, which costs less than a stroke.
        painter->fillRect(QRectF(x - lineWidth / 2, area.top() - lineWidth / 2, lineWidth,
                                 area.height() + lineWidth),
                          eventColour);
        painter->setPen(Qt::NoPen);
        painter->setBrush(eventBackground);
        painter->drawRect(box);
        painter->setPen(eventColour);
        painter->drawStaticText(
            box.topLeft() + QPointF(eventPadding.width(), eventPadding.height()), texts[i]);
    }
}

DrugMarkers::DrugMarkers(QCustomPlot* chart, double keysPerSecond)
    : QCPLayerable(chart), keysPerSecond(keysPerSecond), labelFont(chart->font())
{
    if (!chart->layer(drugMarkLayer))
        chart->addLayer(drugMarkLayer, chart->layer("legend"), QCustomPlot::limAbove);
    setLayer(drugMarkLayer);
}

void DrugMarkers::show(const QVector<DrugMark>& marks)
{
    shown = marks;
    layout.clear();
}

QRect DrugMarkers::clipRect() const
{
    return mParentPlot->axisRect()->rect();
}

void DrugMarkers::applyDefaultAntialiasingHint(QCPPainter* painter) const
{
    applyAntialiasingHint(painter, mAntialiased, QCP::aeItems);
}

void DrugMarkers::draw(QCPPainter* painter)
{
    layout.clear();
    if (shown.isEmpty())
        return;
    painter->setFont(labelFont);
    const QFontMetricsF metrics(painter->font(), painter->device());
    const double rowHeight = metrics.height() + 2 * markPadding;
    const double symbol = metrics.ascent() * 0.6;
    const QCPAxis* timeAxis = mParentPlot->xAxis;
    const QVector<MarkSpan> spans = [&] {
        QVector<MarkSpan> spans;
        for (const DrugMark& mark : shown) {
            const double left = timeAxis->coordToPixel(mark.elapsedSeconds * keysPerSecond);
            const double width =
                symbol + metrics.horizontalAdvance(mark.label) + 3 * markPadding + 1;
            spans.append({left, left + width + markGap});
        }
        return spans;
    }();
    const QVector<int> levels = stackLevels(spans);
    // The row under the events' labels, which stand at the very top.
    const double top = mParentPlot->axisRect()->top() + rowHeight + 1;
    const QRectF plotArea = mParentPlot->axisRect()->rect();
    for (int i = 0; i < shown.size(); ++i) {
        const DrugMark& mark = shown[i];
        const QColor colour = mark.kind == DrugMark::Drug ? drugColour : infusionColour;
        const QRectF box(spans[i].left, top + levels[i] * rowHeight,
                         spans[i].right - spans[i].left - markGap, rowHeight - 1);
        layout.append({box, levels[i]});
        // Only a mark that lies in the plotting area, and whole in its height, is drawn: a PDF
        // keeps the text it clips, and a reader of it would find marks of other pages or below
        // the chart.
        if (!plotArea.intersects(box) || box.bottom() > plotArea.bottom())
            continue;
        painter->setPen(
            QPen(colour, 1, mark.kind == DrugMark::Drug ? Qt::SolidLine : Qt::DashLine));
        painter->setBrush(markBackground);
        painter->drawRect(box);
        const QPointF symbolAt(box.left() + markPadding, box.center().y() - symbol / 2);
        painter->setPen(Qt::NoPen);
        painter->setBrush(colour);
        if (mark.kind == DrugMark::Drug) {
            const QPointF corner[] = {symbolAt, symbolAt + QPointF(symbol, 0),
                                      symbolAt + QPointF(symbol / 2, symbol)};
            painter->drawPolygon(corner, 3);
        } else {
            painter->drawRect(QRectF(symbolAt, QSizeF(symbol, symbol)));
        }
        painter->setPen(colour);
        painter->drawText(box.adjusted(symbol + 2 * markPadding, 0, 0, 0),
                          Qt::AlignLeft | Qt::AlignVCenter, mark.label);
    }
}
