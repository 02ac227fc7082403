// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "record/drugmarks.h"
#include "record/recordclock.h"
#include "record/recordsupplement.h"

#include <qcustomplot.h>

#include <QObject>
#include <QStaticText>
#include <QString>
#include <QVector>

// What the charts mark on the time axis beside the curves, the same in the recording and the
// history windows and in the printed record.

// A layer of marks drawn inside a chart's plotting area and clipped to it, antialiased as the
// chart's items are. The chart owns it. It draws on the named layer, which it places beside the
// chart's layer neighbour unless the chart has it already.
class PlotAreaLayerable : public QCPLayerable
{
public:
    PlotAreaLayerable(QCustomPlot* chart, const char* layer, const char* neighbour,
                      QCustomPlot::LayerInsertMode where);

protected:
    QRect clipRect() const override;
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override;
};

// The sizes of a layer's labels, kept until the labels or their font change, or the chart is drawn
// on a device of another resolution (the screen, then a print): measuring a day's labels at every
// replot would cost more than drawing them.
struct LabelSizes
{
    QVector<QSizeF> sizes;
    std::pair<int, int> measuredForDpi{0, 0};

    // Whether the sizes of count labels on device are known; if not, they are cleared, to be
    // measured again in order.
    bool knownFor(const QPaintDevice* device, int count);
};

// Grey bands behind a chart's curves over the samples taken while the monitor feed had failed,
// with a tooltip naming the state. Sample i stands at key i × keysPerSample (sample indexes in the
// windows, seconds in print); a band covers its samples half a sample to either side. Only the
// bands in view are drawn, and bands less than a pixel apart as one, so a replot costs little
// however many spells a whole day holds.
class FeedFailureBands : public PlotAreaLayerable
{
    Q_OBJECT

public:
    FeedFailureBands(QCustomPlot* chart, double keysPerSample);

    // The ranges, ascending and apart, as the recording and the supplement keep them.
    void show(const QVector<FeedFailure>& ranges) { shown = ranges; }
    const QVector<FeedFailure>& ranges() const { return shown; }

    // The tooltip at key: the state of the band there, empty where there is none.
    QString textAt(double key) const;

    // What the last replot drew: the bands' boxes on the chart, in pixels, left to right.
    const QVector<QRectF>& placed() const { return layout; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void draw(QCPPainter* painter) override;

private:
    // The first range ending at or after sample, which may lie between two samples.
    QVector<FeedFailure>::const_iterator firstEndingFrom(double sample) const;

    double keysPerSample;
    QVector<FeedFailure> shown;
    QVector<QRectF> layout;
};

// A pause between two runs, drawn between their samples: a double line over the plotting area and
// its length ("pauza 12 min") in font at the foot, just above the time axis. Samples stand
// periodSeconds apart and recording time t at key t × keysPerSecond. The chart owns the items.
void markPause(QCustomPlot* chart, const RecordingPause& pause, int periodSeconds,
               double keysPerSecond, const QFont& font);

// The events on a chart: a vertical line each, with its label at the top of the plotting area,
// never cut by the area's edge; labels of events close in time are stacked in rows
// (stackLevels) so each is read whole, clear of the legend, and drawn see-through, without a
// fill, so that no point under them is hidden. An event at recording time t stands at key
// t × keysPerSecond. The chart owns it; it draws only the events in view, and lays out each
// label's text once per show(), so a replot costs little however many events a whole day holds.
class EventMarkers : public PlotAreaLayerable
{
    Q_OBJECT

public:
    EventMarkers(QCustomPlot* chart, double keysPerSecond);

    void show(const QVector<RecordEvent>& events);
    const QVector<RecordEvent>& events() const { return shown; }
    // The chart's font unless set.
    void setFont(const QFont& font);
    // The index of the event whose line or label is at pos on the chart, as the last replot drew
    // them, or -1.
    int eventAt(const QPoint& pos) const;

    // What the last replot drew, left to right: the event's index, its label's box on the chart,
    // in pixels, the line's place, and the label's text as drawn (shortened with "…" where it
    // fits neither beside its line, empty and the box of no width where no row had room for it).
    // The box stands right of the line, its left edge on it, or, where it has no room there but
    // has it left, left of it, its right edge on it, in the topmost row where it overlaps no other
    // label.
    struct Placed
    {
        int event = -1;
        QRectF box;
        double lineX = 0;
        QString label;
    };
    const QVector<Placed>& placed() const { return layout; }
    // The bottom of the lowest label the last replot drew, or the plotting area's top.
    double labelsBottom() const { return bottom; }

protected:
    void draw(QCPPainter* painter) override;

private:
    void layOutLabels(const QPaintDevice* device);

    double keysPerSecond;
    QFont labelFont;
    QVector<RecordEvent> shown;
    // Per event, its label's text laid out and its box's size, for the device they were laid out
    // for (none until drawn).
    QVector<QStaticText> texts;
    LabelSizes boxSizes;
    QVector<Placed> layout;
    double bottom = 0;
};

// What was given, along the top of a chart: a labelled mark per dose at its stamp, its left edge
// at that time (or, where the mark would reach over the plotting area's right edge, ending at that
// edge; only marks whose stamp is in view are drawn), a triangle for a drug and a square for an
// infusion, hollow when its time was inferred. The rows of the events' labels stay free for
// them (the first row at least); marks that would overlap each other or the legend go into the
// rows below (stackLevels), laid out afresh at every replot, so they never hide each other nor
// the legend however the chart is zoomed or slid. Their boxes are drawn see-through, an outline
// without a fill, so that no point under them is hidden. The chart owns it.
class DrugMarkers : public PlotAreaLayerable
{
    Q_OBJECT

public:
    // A mark at recording time t stands at key t × keysPerSecond.
    DrugMarkers(QCustomPlot* chart, double keysPerSecond);

    void show(const QVector<DrugMark>& marks);
    const QVector<DrugMark>& marks() const { return shown; }
    // The chart's font unless set.
    void setFont(const QFont& font);

    // Where the last replot put each mark (in the order of marks()): its box on the chart, in
    // pixels, and its row from the top.
    struct Placed
    {
        QRectF box;
        int level = 0;
    };
    const QVector<Placed>& placed() const { return layout; }

protected:
    void draw(QCPPainter* painter) override;

private:
    void measureLabels(const QPaintDevice* device);

    double keysPerSecond;
    QFont labelFont;
    QVector<DrugMark> shown;
    // Per mark, its label's size on the device it was measured for (none until drawn).
    LabelSizes labelSizes;
    QVector<Placed> layout;
};
