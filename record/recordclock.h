// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "record/record.h"
#include "record/recordsupplement.h"

#include <QDateTime>
#include <QString>
#include <QVector>

// Clock time of a recording, as its supplement's runs give it. Times read in the offset from UTC
// the recording began with, so a record reads the same wherever it is opened and its clock never
// jumps by an hour in the middle of a night.

// "1:05:20": recording time with hours, minutes and seconds. The record file's own stamps
// ("05:20", timeLabel) drop the hours; every view and printout says recording time this way.
QString elapsedText(qint64 seconds);

// "1:05": hours and minutes of recording time, as the printed time axis and the table of values
// read it.
QString recordingTimeText(qint64 seconds);

// The time in the recording's offset from UTC; an invalid time stays invalid.
QDateTime recordClockTime(const RecordSupplement& supplement, const QDateTime& time);

// "10:15": hours and minutes of the clock in the given offset from UTC, whatever the zone of the
// machine that shows it; empty for an invalid time.
QString clockText(const QDateTime& time, int utcOffsetSeconds);

// "0:05:00, 10:15": a stamp's recording time and, when known, its clock time in the given offset.
QString stampText(const SupplementStamp& stamp, int utcOffsetSeconds);

// A stamp of the record as every view says it: as stampText in the record's own offset, or
// "≈1:25:00" when the record's times are inferred from the file's time labels (Record::timesKnown
// false), which give minutes and seconds but not the hour.
QString recordStampText(const Record& record, const SupplementStamp& stamp);

// A log entry's stamp as the logs and the totals say it: recordStampText, or for a stamp of no time
// the record file's own text for it, as it stands.
QString entryStampText(const Record& record, const LogEntry& entry);

// The one line that tells what "≈" before a time means, wherever a view shows one.
QString inferredTimesNote();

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

// A label of a chart's time axis at the given recording time: where the supplement gives the clock
// time there, the clock time (hh:mm) with the recording time beneath; else the recording time
// alone. The recording time reads "1:05" (recordingTimeText) where labels stand minutes apart, as
// on paper, or "1:05:20" (elapsedText) where a window may be zoomed in to single samples: with
// the hours, no two labels of a record read the same.
QString timeAxisText(const RecordSupplement* clock, qint64 seconds, bool withSeconds);

// "pauza 12 min": a pause as the time axis names it, to the minute from a minute up.
QString pauseText(const RecordingPause& pause);

// "16. 12. 2026 10:15 – 16:14", or with the second date when the recording went past midnight
// ("16. 12. 2026 23:30 – 17. 12. 2026 00:36"): the clock times of the first and the last of
// sampleCount samples in the recording's offset; empty when they are not known. Between two times
// of one day stands sameDayDash: the printed header's spaced dash, or the history window's tight
// one in its header line, where the parts are already set apart by " · ".
QString clockRangeText(const RecordSupplement& supplement, int sampleCount,
                       const QString& sameDayDash = " – ");
