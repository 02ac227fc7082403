// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "record/recordclock.h"

#include "record/recordsummary.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Turns recording time, counted in seconds, into clock time and into the texts that show either.
// Clock times come from the supplement's runs through clockTimeOfSample and are read in its stored
// offset from UTC, so the zone of the machine plays no part. An unknown time travels as an invalid
// QDateTime or a negative elapsedSeconds, and the texts then leave the clock part out or come back
// empty.
QString elapsedText(qint64 seconds)
{
    return QString("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QChar('0'))
        .arg(seconds % 60, 2, 10, QChar('0'));
}

QString recordingTimeText(qint64 seconds)
{
    return QString("%1:%2").arg(seconds / 3600).arg(seconds / 60 % 60, 2, 10, QChar('0'));
}

QDateTime recordClockTime(const RecordSupplement& supplement, const QDateTime& time)
{
    return time.isValid() ? time.toOffsetFromUtc(supplement.utcOffsetSeconds) : time;
}

QString clockText(const QDateTime& time, int utcOffsetSeconds)
{
    return time.isValid() ? time.toOffsetFromUtc(utcOffsetSeconds).toString("HH:mm") : QString();
}

QString stampText(const SupplementStamp& stamp, int utcOffsetSeconds)
{
    QString text = elapsedText(stamp.elapsedSeconds);
    if (stamp.clockTime.isValid())
        text += ", " + clockText(stamp.clockTime, utcOffsetSeconds);
    return text;
}

QString recordStampText(const Record& record, const SupplementStamp& stamp)
{
    if (stamp.elapsedSeconds < 0)
        return QString();
    if (!record.timesKnown)
        return "≈" + elapsedText(stamp.elapsedSeconds);
    return stampText(stamp, record.facts.utcOffsetSeconds);
}

QString entryStampText(const Record& record, const LogEntry& entry)
{
    // Falls through only for an inferred stamp with no time, where the label in the file matched
    // no sample.
    if (entry.stamp.elapsedSeconds >= 0 || record.timesKnown)
        return recordStampText(record, entry.stamp);
    // Read without its supplement, an entry's row is its row in the file.
    const QVector<QStringList>& rows =
        entry.table == LogEntry::Infusions ? record.file.infusions : record.file.drugs;
    // The time stands right after the entry's own fields; value() gives an empty text when the row
    // is too short to have one.
    return rows.value(entry.row).value(LogEntry::fieldCount(entry.table));
}

QString inferredTimesNote()
{
    return "≈ čas odvozen z minut a sekund souboru";
}

QDateTime clockTimeAt(const RecordSupplement& supplement, qint64 seconds)
{
    const int period = std::max(1, supplement.refreshPeriodSeconds);
    const qint64 sample = seconds / period;
    // Tested before the cast below, which could not hold a larger sample number.
    if (seconds < 0 || sample > std::numeric_limits<int>::max())
        return QDateTime();
    const QDateTime taken = supplement.clockTimeOfSample(int(sample));
    // With a period of 5, second 12 lies in sample 2, so 12 - 10 = 2 seconds are added to that
    // sample's time.
    return recordClockTime(supplement, taken.addSecs(seconds - sample * period));
}

QVector<RecordingPause> recordingPauses(const RecordSupplement& supplement)
{
    QVector<RecordingPause> pauses;
    const int period = std::max(1, supplement.refreshPeriodSeconds);
    for (int run = 1; run < supplement.runs.size(); ++run) {
        const SupplementRun& next = supplement.runs[run];
        // When the next sample was due had the previous run gone on. With a period of 5, a last
        // sample at 10:00:00 and a next run from 10:02:05 give a pause of 120 seconds.
        const QDateTime expected =
            supplement.clockTimeOfSample(next.firstSample - 1).addSecs(period);
        // Rounded to whole seconds, so a delay of 400 ms counts as 0 and is dropped; msecsTo also
        // gives 0 when either time is invalid.
        const qint64 pause = std::llround(expected.msecsTo(next.firstSampleTime) / 1000.0);
        if (pause >= 1)
            pauses.append({qint64(next.firstSample) * period, pause});
    }
    return pauses;
}

QString timeAxisText(const RecordSupplement* clock, qint64 seconds, bool withSeconds)
{
    const QString recording = withSeconds ? elapsedText(seconds) : recordingTimeText(seconds);
    const QDateTime time = clock ? clockTimeAt(*clock, seconds) : QDateTime();
    return time.isValid() ? clockText(time, clock->utcOffsetSeconds) + '\n' + recording : recording;
}

QString pauseText(const RecordingPause& pause)
{
    const qint64 seconds = pause.pauseSeconds;
    // Rounds to the nearest minute from 60 seconds up: 89 gives 60, 90 gives 120.
    return "pauza " + durationText(seconds < 60 ? seconds : (seconds + 30) / 60 * 60);
}

QString clockRangeText(const RecordSupplement& supplement, int sampleCount,
                       const QString& sameDayDash)
{
    const QDateTime first = recordClockTime(supplement, supplement.clockTimeOfSample(0));
    const QDateTime last =
        recordClockTime(supplement, supplement.clockTimeOfSample(sampleCount - 1));
    if (sampleCount <= 0 || !first.isValid() || !last.isValid())
        return QString();
    // Both dates are already in the recording's offset, so midnight is the recording's own.
    if (first.date() == last.date())
        return dateTimeText(first) + sameDayDash + clockText(last, supplement.utcOffsetSeconds);
    return dateTimeText(first) + " – " + dateTimeText(last);
}
