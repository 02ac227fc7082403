// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "charts/recordmarks.h"

#include "record/recordclock.h"

#include <QHelpEvent>
#include <QToolTip>
#include <qcustomplot.h>

#include <algorithm>
#include <cmath>

namespace {

// Under the grid and the curves, over the chart's white background.
const char* const bandLayer = "feedFailures";
const QColor bandColour(128, 128, 128, 60);
const QColor eventColour(120, 0, 120);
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
