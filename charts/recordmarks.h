// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "record/drugmarks.h"
#include "record/recordsupplement.h"

#include <qcustomplot.h>

#include <QObject>
#include <QStaticText>
#include <QString>
#include <QVector>

// What the charts mark on the time axis beside the curves, the same in the recording and the
// history windows and in the printed record.

// The tooltip of a sample taken while the monitor feed had failed, in the state it had.
QString feedStateText(FeedState state);

// Grey bands behind a chart's curves over the samples taken while the monitor feed had failed,
// with a tooltip naming the state. Sample i stands at key i × keysPerSample (sample indexes in the
// windows, seconds in print); a band covers its samples half a sample to either side. It lives as
// long as its chart, as the chart's child.
class FeedFailureBands : public QObject
{
public:
    FeedFailureBands(QCustomPlot* chart, double keysPerSample);

    // Shows ranges, which extend those shown before (as the recording marks them) or replace
    // them: only the last band shown and those added are touched, so a tick costs the same
    // however many bands there are.
    void show(const QVector<FeedFailure>& ranges);

    // The tooltip at key: the state of the band there, empty where there is none.
    QString textAt(double key) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place(QCPItemRect* band, const FeedFailure& range) const;

    QCustomPlot* chart;
    double keysPerSample;
    QVector<QCPItemRect*> bands;
    QVector<FeedFailure> shown;
};

// "0:05:00, 10:15": the recording time with hours and, when known, the local clock time of a stamp.
QString stampText(const SupplementStamp& stamp);

// The short label of an event on the charts: the moment's name, or what was typed for "Jiná…".
QString eventLabel(const RecordEvent& event);

// The events on a chart: a vertical line each, with its label at the top of the plotting area. An
// event at recording time t stands at key t × keysPerSecond. The chart owns it; it draws only the
// events in view, and lays out each label's text once per show(), so a replot costs little
// however many events a whole day holds.
class EventMarkers : public QCPLayerable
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

    // What the last replot drew, in the order of events(): the event's index and its label's box
    // on the chart, in pixels, the left edge on the event's line.
    struct Placed
    {
        int event = -1;
        QRectF box;
    };
    const QVector<Placed>& placed() const { return layout; }

protected:
    QRect clipRect() const override;
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override;
    void draw(QCPPainter* painter) override;

private:
    void layOutLabels(const QPaintDevice* device);

    double keysPerSecond;
    QFont labelFont;
    QVector<RecordEvent> shown;
    // Per event, its label's text laid out and its box's size, for the device they were laid out
    // for (none until drawn).
    QVector<QStaticText> texts;
    QVector<QSizeF> boxSizes;
    std::pair<int, int> laidOutForDpi{0, 0};
    QVector<Placed> layout;
};

// What was given, along the top of a chart: a labelled mark per dose at its stamp, its left edge
// at that time, a triangle for a drug and a square for an infusion. The first row stays free for
// the events' labels; marks that would overlap go into the rows below (stackLevels), laid out
// afresh at every replot, so they never hide each other however the chart is zoomed or slid. The
// chart owns it; it is drawn over the legend, which would otherwise cover marks at the left.
class DrugMarkers : public QCPLayerable
{
    Q_OBJECT

public:
    // A mark at recording time t stands at key t × keysPerSecond.
    DrugMarkers(QCustomPlot* chart, double keysPerSecond);

    void show(const QVector<DrugMark>& marks);
    const QVector<DrugMark>& marks() const { return shown; }
    // The chart's font unless set.
    void setFont(const QFont& font) { labelFont = font; }

    // Where the last replot put each mark (in the order of marks()): its box on the chart, in
    // pixels, and its row from the top.
    struct Placed
    {
        QRectF box;
        int level = 0;
    };
    const QVector<Placed>& placed() const { return layout; }

protected:
    QRect clipRect() const override;
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override;
    void draw(QCPPainter* painter) override;

private:
    double keysPerSecond;
    QFont labelFont;
    QVector<DrugMark> shown;
    QVector<Placed> layout;
};
