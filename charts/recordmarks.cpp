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
const QColor eventColour(120, 0, 120);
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
    : chart(chart), keysPerSecond(keysPerSecond)
{}

void EventMarkers::show(const QVector<RecordEvent>& events)
{
    for (const auto& [line, label] : items) {
        chart->removeItem(line);
        chart->removeItem(label);
    }
    items.clear();
    for (const RecordEvent& event : events) {
        const double key = event.stamp.elapsedSeconds * keysPerSecond;
        auto* line = new QCPItemLine(chart);
        line->setPen(QPen(eventColour, 1.5));
        line->setSelectable(false);
        for (QCPItemPosition* end : {line->start, line->end}) {
            end->setTypeY(QCPItemPosition::ptAxisRectRatio);
        }
        line->start->setCoords(key, 0);
        line->end->setCoords(key, 1);
        auto* label = new QCPItemText(chart);
        label->setSelectable(false);
        label->setText(eventLabel(event));
        label->setColor(eventColour);
        label->setBrush(QColor(255, 255, 255, 200));
        label->setPositionAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->position->setTypeY(QCPItemPosition::ptAxisRectRatio);
        label->position->setCoords(key, 0);
        label->setPadding(QMargins(2, 1, 2, 1));
        items.append({line, label});
    }
}

int EventMarkers::eventAt(const QPoint& pos) const
{
    if (!chart->axisRect()->rect().contains(pos))
        return -1;
    // The newest first: its label lies over older ones.
    for (int i = items.size() - 1; i >= 0; --i) {
        const auto* line = static_cast<const QCPItemLine*>(items[i].first);
        const auto* label = static_cast<const QCPItemText*>(items[i].second);
        const double x = line->start->pixelPosition().x();
        const QPointF topLeft = label->topLeft->pixelPosition();
        const QPointF bottomRight = label->bottomRight->pixelPosition();
        if (std::abs(pos.x() - x) <= eventGrip || QRectF(topLeft, bottomRight).contains(pos))
            return i;
    }
    return -1;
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
    for (int i = 0; i < shown.size(); ++i) {
        const DrugMark& mark = shown[i];
        const QColor colour = mark.kind == DrugMark::Drug ? drugColour : infusionColour;
        const QRectF box(spans[i].left, top + levels[i] * rowHeight,
                         spans[i].right - spans[i].left - markGap, rowHeight - 1);
        layout.append({box, levels[i]});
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
