// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "charts/recordmarks.h"

#include "record/fluidbalance.h"

#include <QHelpEvent>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// Under the grid and the curves, over the chart's white background.
const char* const bandLayer = "feedFailures";
// The grey that a translucent (128, 128, 128, 60) gave over the charts' white background, filled
// opaque: Qt 6 splits a translucent fill of many rows across its thread pool, and the hand-offs
// made a whole day's redraw with its bands several times the redraw without them.
const QColor bandColour(225, 225, 225);
// Over the curves, under the axes and the legend.
const char* const eventLayer = "events";
const QColor eventColour(120, 0, 120);
// Room around an event's label inside its box, in pixels.
const QSizeF eventPadding(2, 1);
// An event's line on paper; on a screen it fills two whole pixels.
constexpr double lineWidth = 1.5;
// Over the legend, the last layer QCustomPlot makes.
const char* const drugMarkLayer = "drugMarks";
// Apart from every curve's colour and the events' purple.
const QColor drugColour(0, 105, 115);
const QColor infusionColour(150, 65, 0);
// Room inside a mark's box, and between two marks in a row, in pixels.
constexpr double markPadding = 2;
constexpr double markGap = 3;
// The double line of a pause: its two lines this many pixels apart.
constexpr double pauseLineGap = 3;
const QColor pauseColour(60, 60, 60);
// How near a click must be to an event's line, in pixels.
constexpr double eventGrip = 4;
// The events' labels take rows from the top of the plotting area down to this share of its
// height at most; a label that finds no room there is left out, its line still drawn.
constexpr double eventLabelShare = 0.4;
// Between two labels in a row, in pixels.
constexpr double eventLabelGap = 3;

// On a screen, marks fill whole pixels, which need no antialiasing and fill many times faster;
// on paper (a vectorized painter) they keep their exact place and width. Turns antialiasing off
// where it snaps; the painter is restored after each layerable.
bool snapsToPixels(QCPPainter* painter)
{
    if (painter->modes().testFlag(QCPPainter::pmVectorized))
        return false;
    painter->setAntialiasing(false);
    return true;
}

// The chart's legend where it lies in the plotting area, as the rows of marks from rowsTop on,
// rowHeight high each, meet it: the marks keep clear of it, so it is never hidden under them.
QVector<KeptClear> keptClearOfLegend(const QCustomPlot* chart, double rowsTop, double rowHeight)
{
    const QCPLegend* legend = chart->legend;
    if (!legend || !legend->visible() || rowHeight <= 0)
        return {};
    // Only the part over the plotting area: the print's legend stands right of it.
    const QRectF box = QRectF(legend->rect()).intersected(chart->axisRect()->rect());
    if (box.isEmpty() || box.bottom() <= rowsTop)
        return {};
    return {{{box.left(), box.right()},
             std::max(0, int(std::floor((box.top() - rowsTop) / rowHeight))),
             int(std::ceil((box.bottom() - rowsTop) / rowHeight)) - 1}};
}

} // namespace

bool LabelSizes::knownFor(const QPaintDevice* device, int count)
{
    const std::pair<int, int> dpi(device->logicalDpiX(), device->logicalDpiY());
    if (sizes.size() == count && measuredForDpi == dpi)
        return true;
    measuredForDpi = dpi;
    sizes.clear();
    return false;
}

PlotAreaLayerable::PlotAreaLayerable(QCustomPlot* chart, const char* layer, const char* neighbour,
                                     QCustomPlot::LayerInsertMode where)
    : QCPLayerable(chart)
{
    if (!chart->layer(layer))
        chart->addLayer(layer, chart->layer(neighbour), where);
    setLayer(layer);
}

QRect PlotAreaLayerable::clipRect() const
{
    return mParentPlot->axisRect()->rect();
}

void PlotAreaLayerable::applyDefaultAntialiasingHint(QCPPainter* painter) const
{
    applyAntialiasingHint(painter, mAntialiased, QCP::aeItems);
    // QCustomPlot's screen buffers ask Qt 5 for its "high quality" antialiasing, which Qt 5's
    // raster engine applies to every fill, antialiasing on or off: a day's event lines took
    // several milliseconds. The marks need no hint but these two.
    painter->setRenderHints(
        ~QPainter::RenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing), false);
}

FeedFailureBands::FeedFailureBands(QCustomPlot* chart, double keysPerSample)
    : PlotAreaLayerable(chart, bandLayer, "grid", QCustomPlot::limBelow),
      keysPerSample(keysPerSample)
{
    chart->installEventFilter(this);
}

QVector<FeedFailure>::const_iterator FeedFailureBands::firstEndingFrom(double sample) const
{
    return std::lower_bound(
        shown.begin(), shown.end(), sample,
        [](const FeedFailure& range, double at) { return range.last + 0.5 < at; });
}

void FeedFailureBands::draw(QCPPainter* painter)
{
    layout.clear();
    const QCPAxis* timeAxis = mParentPlot->xAxis;
    const QRect area = mParentPlot->axisRect()->rect();
    const QCPRange view = timeAxis->range();
    for (auto range = firstEndingFrom(view.lower / keysPerSample);
         range != shown.cend() && (range->first - 0.5) * keysPerSample <= view.upper; ++range) {
        const double left = timeAxis->coordToPixel((range->first - 0.5) * keysPerSample);
        const double right = timeAxis->coordToPixel((range->last + 0.5) * keysPerSample);
        // A day holds more spells than the chart has pixels: those less than a pixel apart are
        // filled as one.
        if (!layout.isEmpty() && left - layout.last().right() < 1)
            layout.last().setRight(right);
        else
            layout.append(QRectF(left, area.top(), right - left, area.height()));
    }
    // On a screen at least a pixel wide, so that a single sample is marked at any zoom.
    const bool snap = snapsToPixels(painter);
    for (const QRectF& band : layout) {
        const double left = snap ? std::round(band.left()) : band.left();
        const double right = snap ? std::max(std::round(band.right()), left + 1) : band.right();
        painter->fillRect(QRectF(left, band.top(), right - left, band.height()), bandColour);
    }
}

QString FeedFailureBands::textAt(double key) const
{
    const double sample = key / keysPerSample;
    const auto band = firstEndingFrom(sample);
    if (band == shown.end() || band->first - 0.5 > sample)
        return QString();
    return feedStateText(band->state);
}

bool FeedFailureBands::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != mParentPlot || event->type() != QEvent::ToolTip)
        return false;
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString text = mParentPlot->axisRect()->rect().contains(help->pos())
                             ? textAt(mParentPlot->xAxis->pixelToCoord(help->pos().x()))
                             : QString();
    if (text.isEmpty())
        return false;
    QToolTip::showText(help->globalPos(), text, mParentPlot);
    return true;
}

void markPause(QCustomPlot* chart, const RecordingPause& pause, int periodSeconds,
               double keysPerSecond, const QFont& font)
{
    const QPen pen(pauseColour, 1);
    QCPItemLine* first = nullptr;
    for (int line = 0; line < 2; ++line) {
        auto* item = new QCPItemLine(chart);
        item->setPen(pen);
        item->setSelectable(false);
        for (QCPItemPosition* end : {item->start, item->end}) {
            end->setTypeY(QCPItemPosition::ptAxisRectRatio);
            if (first) {
                // The second line stands a few pixels right of the first at any scale.
                end->setTypeX(QCPItemPosition::ptAbsolute);
                end->setParentAnchorX(first->start);
            }
        }
        const double x =
            first ? pauseLineGap : (pause.seconds - periodSeconds / 2.0) * keysPerSecond;
        item->start->setCoords(x, 0);
        item->end->setCoords(x, 1);
        if (!first)
            first = item;
    }
    auto* label = new QCPItemText(chart);
    label->setSelectable(false);
    label->setText(pauseText(pause));
    label->setFont(font);
    label->setColor(pauseColour);
    label->setBrush(Qt::white);
    label->setPadding(QMargins(2, 1, 2, 1));
    label->setPositionAlignment(Qt::AlignLeft | Qt::AlignBottom);
    label->position->setTypeX(QCPItemPosition::ptAbsolute);
    label->position->setParentAnchorX(first->start);
    label->position->setTypeY(QCPItemPosition::ptAxisRectRatio);
    label->position->setCoords(pauseLineGap + 2, 1);
}

EventMarkers::EventMarkers(QCustomPlot* chart, double keysPerSecond)
    : PlotAreaLayerable(chart, eventLayer, "main", QCustomPlot::limAbove),
      keysPerSecond(keysPerSecond), labelFont(chart->font())
{}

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
    boxSizes.sizes.clear();
    layout.clear();
}

void EventMarkers::setFont(const QFont& font)
{
    labelFont = font;
    boxSizes.sizes.clear();
}

void EventMarkers::layOutLabels(const QPaintDevice* device)
{
    if (boxSizes.knownFor(device, shown.size()))
        return;
    const QFontMetrics metrics(labelFont, const_cast<QPaintDevice*>(device));
    for (QStaticText& text : texts) {
        text.prepare(QTransform(), labelFont);
        const QRect textBox = metrics.boundingRect(QRect(), Qt::TextDontClip, text.text());
        boxSizes.sizes.append(QSizeF(textBox.width() + 2 * eventPadding.width(),
                                     textBox.height() + 2 * eventPadding.height()));
    }
}

int EventMarkers::eventAt(const QPoint& pos) const
{
    if (!mParentPlot->axisRect()->rect().contains(pos))
        return -1;
    // The newest first: its label lies over older ones.
    for (auto placed = layout.rbegin(); placed != layout.rend(); ++placed) {
        if (std::abs(pos.x() - placed->lineX) <= eventGrip || placed->box.contains(pos))
            return placed->event;
    }
    return -1;
}

void EventMarkers::draw(QCPPainter* painter)
{
    layout.clear();
    const QRect area = mParentPlot->axisRect()->rect();
    bottom = area.top();
    if (shown.isEmpty())
        return;
    layOutLabels(painter->device());
    painter->setFont(labelFont);
    const bool snap = snapsToPixels(painter);
    const double width = snap ? 2 : lineWidth;
    const QCPAxis* timeAxis = mParentPlot->xAxis;
    // Only the lines in view, left to right. A line on the right edge of one page of the print
    // stands on the left edge of the next, and is drawn there alone.
    QVector<std::pair<double, int>> inView;
    for (int i = 0; i < shown.size(); ++i) {
        const double x = timeAxis->coordToPixel(shown[i].stamp.elapsedSeconds * keysPerSecond);
        if (x >= area.left() && x < area.left() + area.width())
            inView.append({x, i});
    }
    std::stable_sort(inView.begin(), inView.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // A label stands right of its line, or, where it has no room there but has it left of the
    // line, left of it, its right edge on it; one that fits neither side is shortened with "…"
    // after whole letters on the side with more room.
    // Labels that would overlap go into the rows below (stackLevels), so each is read whole; one
    // that finds no row free is left out. The events' list in the print gives every text whole,
    // the markers' menu on the screen.
    const QFontMetricsF metrics(labelFont, painter->device());
    QVector<QString> labels;
    QVector<MarkSpan> spans;
    double rowHeight = 0;
    for (const auto& [x, i] : inView) {
        QSizeF size = boxSizes.sizes[i];
        QString label = texts[i].text();
        const double roomRight = area.left() + area.width() - x;
        const double roomLeft = x - area.left();
        const bool right = size.width() <= roomRight || roomRight >= roomLeft;
        if (size.width() > std::max(roomRight, roomLeft)) {
            label =
                metrics.elidedText(label, Qt::ElideRight,
                                   std::max(roomRight, roomLeft) - 2 * eventPadding.width() - 1);
            size.setWidth(metrics.horizontalAdvance(label) + 2 * eventPadding.width());
        }
        const double left = right ? x : x - size.width();
        labels.append(label);
        spans.append({left, left + size.width() + eventLabelGap});
        rowHeight = std::max(rowHeight, size.height());
    }
    const int rows = std::max(1, int(area.height() * eventLabelShare / std::max(rowHeight, 1.0)));
    const QVector<int> levels =
        stackLevels(spans, keptClearOfLegend(mParentPlot, area.top(), rowHeight), rows);
    for (const auto& [x, i] : inView) {
        const double lineX = snap ? std::round(x) : x;
        painter->fillRect(QRectF(lineX - width / 2, area.top(), width, area.height()), eventColour);
    }
    painter->setPen(eventColour);
    for (int k = 0; k < inView.size(); ++k) {
        const auto [x, i] = inView[k];
        const QSizeF size = boxSizes.sizes[i];
        if (levels[k] < 0 || labels[k].size() < 2) {
            layout.append({i, QRectF(QPointF(x, area.top()), QSizeF(0, size.height())), x, {}});
            continue;
        }
        const QRectF box(spans[k].left, area.top() + levels[k] * rowHeight,
                         spans[k].right - spans[k].left - eventLabelGap, size.height());
        layout.append({i, box, x, labels[k]});
        bottom = std::max(bottom, box.bottom());
        // See-through: the points under a label stay in sight.
        const QPointF at = box.topLeft() + QPointF(eventPadding.width(), eventPadding.height());
        if (labels[k] == texts[i].text())
            painter->drawStaticText(at, texts[i]);
        else
            painter->drawText(QRectF(at, box.size()), Qt::AlignLeft | Qt::AlignTop, labels[k]);
    }
}

DrugMarkers::DrugMarkers(QCustomPlot* chart, double keysPerSecond)
    : PlotAreaLayerable(chart, drugMarkLayer, "legend", QCustomPlot::limAbove),
      keysPerSecond(keysPerSecond), labelFont(chart->font())
{}

void DrugMarkers::show(const QVector<DrugMark>& marks)
{
    shown = marks;
    labelSizes.sizes.clear();
    layout.clear();
}

void DrugMarkers::setFont(const QFont& font)
{
    labelFont = font;
    labelSizes.sizes.clear();
}

void DrugMarkers::measureLabels(const QPaintDevice* device)
{
    if (labelSizes.knownFor(device, shown.size()))
        return;
    const QFontMetricsF metrics(labelFont, const_cast<QPaintDevice*>(device));
    for (const DrugMark& mark : shown)
        labelSizes.sizes.append(QSizeF(metrics.horizontalAdvance(mark.label), metrics.height()));
}

void DrugMarkers::draw(QCPPainter* painter)
{
    layout.clear();
    if (shown.isEmpty())
        return;
    measureLabels(painter->device());
    painter->setFont(labelFont);
    const QFontMetricsF metrics(painter->font(), painter->device());
    const double rowHeight = metrics.height() + 2 * markPadding;
    const double symbol = metrics.ascent() * 0.6;
    const QCPAxis* timeAxis = mParentPlot->xAxis;
    const QRectF plotArea = mParentPlot->axisRect()->rect();
    // A mark's stamp stands on one page of the print alone (on the right edge of one page, on the
    // left of the next), and its mark is drawn whole there: one that would reach over the right
    // edge ends at it.
    QVector<bool> inView;
    const QVector<MarkSpan> spans = [&] {
        QVector<MarkSpan> spans;
        for (int i = 0; i < shown.size(); ++i) {
            const double stamp = timeAxis->coordToPixel(shown[i].elapsedSeconds * keysPerSecond);
            const double width = symbol + labelSizes.sizes[i].width() + 3 * markPadding + 1;
            const double right = plotArea.left() + plotArea.width();
            inView.append(stamp >= plotArea.left() && stamp < right);
            const double left =
                inView.last() ? std::max(plotArea.left(), std::min(stamp, right - width)) : stamp;
            spans.append({left, left + width + markGap});
        }
        return spans;
    }();
    // The rows under the events' labels, which stand at the very top (a row is kept for them
    // where the chart shows none), clear of the legend.
    const auto* events = mParentPlot->findChild<EventMarkers*>();
    const double top = std::max(mParentPlot->axisRect()->top() + rowHeight + 1,
                                events ? events->labelsBottom() + 1 : 0.0);
    const QVector<int> levels = stackLevels(spans, keptClearOfLegend(mParentPlot, top, rowHeight));
    for (int i = 0; i < shown.size(); ++i) {
        const DrugMark& mark = shown[i];
        const QColor colour = mark.kind == DrugMark::Drug ? drugColour : infusionColour;
        const QRectF box(spans[i].left, top + levels[i] * rowHeight,
                         spans[i].right - spans[i].left - markGap, rowHeight - 1);
        layout.append({box, levels[i]});
        // Only a mark whose stamp is in view, and whole in the plotting area's height, is drawn:
        // a PDF keeps the text it clips, and a reader of it would find marks of other pages or
        // below the chart.
        if (!inView[i] || box.bottom() > plotArea.bottom())
            continue;
        // See-through: the points under a mark stay in sight.
        painter->setPen(
            QPen(colour, 1, mark.kind == DrugMark::Drug ? Qt::SolidLine : Qt::DashLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(box);
        const QPointF symbolAt(box.left() + markPadding, box.center().y() - symbol / 2);
        // An inferred time is a guess at the hour: the symbol says so by its outline alone.
        painter->setPen(mark.timeInferred ? QPen(colour, 1) : QPen(Qt::NoPen));
        painter->setBrush(mark.timeInferred ? QBrush(Qt::NoBrush) : QBrush(colour));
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
