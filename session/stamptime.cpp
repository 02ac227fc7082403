// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "session/stamptime.h"

#include <QRegularExpression>

#include <limits>

// Turns a typed time into either seconds of recording or a time of day, and finds the moment a
// time of day names within a recording. A clock time takes two steps: parseClockTime checks its
// form, then clockMomentWithin looks for a day on which it fits. A refusal returns nullopt and
// writes its Czech text through refuse; on success the caller's reason is left untouched.
const char* const beforeRecordingReason = "Čas je před začátkem záznamu.";
// Namespace-scope constants are internal to their file by default; the extern declarations in the
// included header are what let other files link to these two.
const char* const inFutureReason = "Čas je v budoucnosti.";

namespace {

bool refuse(QString* reason, const QString& why)
{
    if (reason)
        *reason = why;
    return false;
}

} // namespace

std::optional<qint64> parseRecordingTime(const QString& text, QString* reason)
{
    // Minutes or hours of up to four digits: more than any operation lasts, and no overflow.
    static const QRegularExpression form(
        "^(?:([0-9]{1,4}):([0-5][0-9])|([0-9]{1,4}):([0-5][0-9]):([0-5][0-9]))$");
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch()) {
        refuse(reason, "Čas záznamu zadejte jako m:ss nebo h:mm:ss, například 5:30 nebo 1:05:30.");
        return std::nullopt;
    }
    // Groups 1 and 2 are filled by the two-part form, 3 to 5 by the three-part one, so an empty
    // group 1 means hours were typed. "90:15" gives 90 * 60 + 15 = 5415, "1:05:30" gives 3600 +
    // 300 + 30 = 3930.
    if (match.capturedLength(1) > 0)
        return match.captured(1).toLongLong() * 60 + match.captured(2).toLongLong();
    return match.captured(3).toLongLong() * 3600 + match.captured(4).toLongLong() * 60 +
           match.captured(5).toLongLong();
}

std::optional<QTime> parseClockTime(const QString& text, QString* reason)
{
    static const QRegularExpression form("^([01]?[0-9]|2[0-3]):([0-5][0-9])$");
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch()) {
        refuse(reason, "Čas na hodinách zadejte jako hh:mm, například 10:45.");
        return std::nullopt;
    }
    // The pattern admits only hours 0 to 23 and minutes 0 to 59, so this QTime is valid.
    return QTime(match.captured(1).toInt(), match.captured(2).toInt());
}

std::optional<QDateTime> clockMomentWithin(const QTime& time, const QDateTime& begin,
                                           const QDateTime& end, QString* reason)
{
    const QDateTime from = begin.toLocalTime();
    const QDateTime to = end.toLocalTime();
    std::optional<QDateTime> within;
    qint64 missedBefore = std::numeric_limits<qint64>::max();
    qint64 missedAfter = std::numeric_limits<qint64>::max();
    // The extra day on each side matters for the reason given. For a recording from 0:10 to 0:30,
    // a typed 23:50 misses by about 19 minutes on the day before, but by over 23 hours on the same
    // day, so it is refused as before the recording.
    for (QDate day = from.date().addDays(-1); day <= to.date().addDays(1); day = day.addDays(1)) {
        const QDateTime moment(day, time);
        // A clock change can skip this time on one day; the other days are still tried.
        if (!moment.isValid())
            continue;
        // Compares the end of the minute: for a recording begun at 10:00:30, 10:00 is accepted and
        // the moment returned, 10:00:00, lies before begin.
        const QDateTime minuteEnd = moment.addSecs(59);
        if (minuteEnd < from)
            missedBefore = std::min(missedBefore, minuteEnd.secsTo(from));
        else if (moment > to)
            missedAfter = std::min(missedAfter, to.secsTo(moment));
        else
            within = moment;
    }
    // Equal distances count as in the future.
    if (!within)
        refuse(reason, missedBefore < missedAfter ? beforeRecordingReason : inFutureReason);
    return within;
}
