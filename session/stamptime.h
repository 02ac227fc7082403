// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include <QDateTime>
#include <QString>
#include <QTime>

#include <optional>

// A stamp's time as the user types it to correct it. The form is chosen, never guessed, so
// "10:30" is either ten minutes thirty seconds of recording time or half past ten, as chosen.
enum class TypedTimeForm
{
    Recording, // "m:ss" (minutes may pass 59) or "h:mm:ss", from the recording's first sample
    Clock      // "hh:mm" or "h:mm", the time of day on the wall clock
};

// Seconds of recording time of "m:ss" or "h:mm:ss"; nullopt, and why, for anything else.
std::optional<qint64> parseRecordingTime(const QString& text, QString* reason = nullptr);

// The time of day of "hh:mm" or "h:mm", 0:00 to 23:59; nullopt, and why, for anything else.
std::optional<QTime> parseClockTime(const QString& text, QString* reason = nullptr);

// The moment (local time, at the start of the minute) that a time of day names within a recording
// that began at begin and goes on until end: on whichever day the minute lies between them, the
// latest if several do (a recording of more than a day). A minute on no such day is refused as
// before the recording or in the future, whichever it misses by less; the minute in which the
// recording began counts as within it.
std::optional<QDateTime> clockMomentWithin(const QTime& time, const QDateTime& begin,
                                           const QDateTime& end, QString* reason = nullptr);

// The reasons the range checks give.
extern const char* const beforeRecordingReason;
extern const char* const inFutureReason;
