// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "charts/chartstyle.h"
#include "record/record.h"
#include "record/recordclock.h"

#include <QColor>
#include <QRect>
#include <QString>

#include <array>
#include <memory>

class QCPPainter;
class QCustomPlot;

// The recording time one page of charts spans: at most two hours, so that five minutes are still a
// few millimetres on paper. A shorter recording gets the shortest of 5, 15, 30, 60 and 120 minutes
// that holds it, so its curves fill the page. A longer one is spread evenly over as few pages as
// two hours a page need, each spanning the same whole multiple of five minutes, so no last page
// is left nearly empty and pages laid side by side keep one scale.
qint64 chartPageSeconds(qint64 recordingSeconds);

// The colour a vital sign's curve prints in. The windows' blue, red and grey read well on white
// paper and stay; their pure green and yellow nearly vanish there, so SpO2 prints dark green and
// ETCO2 dark amber.
QColor printColour(VitalSign sign);

// The record's two charts as the windows draw them (the same curves, symbols and legend names),
// in the print colours, with the legend right of the curves and the units on the value axes, over
// the whole recording, cut into pages of chartPageSeconds. Every page has the same
// vertical ranges, fitted to the whole record, and the same geometry, so pages laid side by side
// line up. The charts are widgets, so a QApplication must exist, but they are never shown: they
// paint through QCustomPlot's own vector output.
class ReportCharts
{
public:
    // When the record's times are known, the time axis reads clock time above the recording time,
    // and the charts also show its failed-feed bands, events and the pauses between its runs.
    explicit ReportCharts(const Record& record);
    ~ReportCharts();

    // Samples are this many seconds apart on the time axis: the record's refresh period, or 1
    // when it names none.
    int secondsPerSample() const { return sampleSeconds; }
    qint64 recordingSeconds() const;
    qint64 pageSeconds() const { return spanSeconds; }
    int pageCount() const;
    // "0:00 – 2:00", the recording time a page spans.
    QString pageSpanText(int page) const;

    // Both charts of the page, one above the other, filling the area (in the painter's units,
    // which the report keeps at 96 to the inch).
    void draw(QCPPainter& painter, int page, const QRect& area);

    // The top (0) and the bottom (1) chart, to look at what they hold.
    const QCustomPlot& chart(int index) const { return *charts[index]; }

private:
    void fitLayout(const QSize& chartSize);

    std::array<std::unique_ptr<QCustomPlot>, 2> charts;
    int sampleSeconds = 1;
    int samples = 0;
    qint64 spanSeconds = 0;
    QSize laidOutFor;
};
