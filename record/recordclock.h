// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "record/recordsupplement.h"

#include <QDateTime>
#include <QString>
#include <QVector>

// Clock time of a recording, as its supplement's runs give it. Times read in the offset from UTC
// the recording began with, so a record reads the same wherever it is opened and its clock never
// jumps by an hour in the middle of a night.

// "1:05:20": recording time with hours, minutes and seconds.
QString elapsedText(qint64 seconds);

// The time in the recording's offset from UTC; an invalid time stays invalid.
QDateTime recordClockTime(const RecordSupplement& supplement, const QDateTime& time);

// "10:15": hours and minutes of the time as it stands.
QString clockText(const QDateTime& time);

// The clock time at the given recording time in seconds (between two samples, the earlier one's
// time and the seconds since), in the recording's offset; invalid before the first run.
QDateTime clockTimeAt(const RecordSupplement& supplement, qint64 seconds);

// Where the recording stood still between two runs: the recording time of the next run's first
// sample and how long the clock ran on meanwhile beyond one refresh period.
struct RecordingPause
{
    qint64 seconds = 0;
    qint64 pauseSeconds = 0;
};

// Every pause of at least one second between the runs, in order. A clock set back between two
// runs is no pause and is left out.
QVector<RecordingPause> recordingPauses(const RecordSupplement& supplement);

// "pauza 12 min": a pause as the time axis names it, to the minute from a minute up.
QString pauseText(const RecordingPause& pause);

// "16. 12. 2026 10:15 – 16:14", or with the second date when the recording went past midnight:
// the clock times of the first and the last of sampleCount samples; empty when they are not known.
QString clockRangeText(const RecordSupplement& supplement, int sampleCount);
