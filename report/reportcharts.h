// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "record/operationrecord.h"
#include "record/recordsupplement.h"

#include <QRect>
#include <QString>

#include <array>
#include <memory>

class QCPPainter;
class QCustomPlot;

// The recording time one page of charts spans: two hours, so that five minutes are still a few
// millimetres on paper. A shorter recording gets the shortest of 5, 15, 30, 60 and 120 minutes
// that holds it, so its curves fill the page.
qint64 chartPageSeconds(qint64 recordingSeconds);

// "1:05": hours and minutes of recording time, as the report's time axis reads.
QString recordingTimeText(qint64 seconds);

// The record's two charts as the windows draw them (the same curves, colours, symbols and
// legends), over the whole recording, cut into pages of chartPageSeconds. Every page has the same
// vertical ranges, fitted to the whole record, and the same geometry, so pages laid side by side
// line up. The charts are widgets, so a QApplication must exist, but they are never shown: they
// paint through QCustomPlot's own vector output.
class ReportCharts
{
public:
    // With the record's supplement, when it has one, the charts also show its failed-feed bands
    // and events.
    explicit ReportCharts(const OperationRecord& record,
                          const RecordSupplement* supplement = nullptr);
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
