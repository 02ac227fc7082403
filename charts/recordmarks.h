// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "record/recordsupplement.h"

#include <QObject>
#include <QString>
#include <QVector>

class QCPItemRect;
class QCustomPlot;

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
