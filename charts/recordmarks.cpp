// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "charts/recordmarks.h"

#include <QHelpEvent>
#include <QToolTip>
#include <qcustomplot.h>

#include <algorithm>

namespace {

// Under the grid and the curves, over the chart's white background.
const char* const bandLayer = "feedFailures";
const QColor bandColour(128, 128, 128, 60);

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
        std::lower_bound(shown.begin(), shown.end(), sample, [](const FeedFailure& range, double at) {
            return range.last + 0.5 < at;
        });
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
