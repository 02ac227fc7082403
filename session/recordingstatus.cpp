// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "session/recordingstatus.h"

#include "record/recordsummary.h"
#include "session/monitorfeed.h"

#include <algorithm>

namespace {

// The dot tells at a glance that samples are being taken, as a recorder's lamp does.
const char* const runningText = "● Záznam běží";

// With a refresh period of 3 s the limit is max(10, 6) = 10 s, with 30 s it is 60 s. Widening to
// qint64 before doubling keeps a very large period from overflowing int.
qint64 ageShownAfterSeconds(int refreshPeriodSeconds)
{
    return std::max<qint64>(10, 2 * qint64(refreshPeriodSeconds));
}

} // namespace

StatusLine recordingRunsLine(qint64 dataAgeSeconds, int refreshPeriodSeconds)
{
    if (dataAgeSeconds > ageShownAfterSeconds(refreshPeriodSeconds))
        return {QString(runningText) + " – data monitoru před " + durationText(dataAgeSeconds),
                StatusKind::Neutral};
    return {runningText, StatusKind::Neutral};
}

StatusLine unchangedDataLine(qint64 dataAgeSeconds)
{
    return {"Monitor neposílá nová data – poslední změna před " + durationText(dataAgeSeconds),
            StatusKind::Warning};
}

StatusLine zerosRecordedLine(const QString& reason)
{
    return {reason + " – zaznamenávají se nuly", StatusKind::Warning};
}

// A negative period becomes 0, so the pause limit derived from it is never negative.
RecordingStatus::RecordingStatus(int refreshPeriodSeconds)
    : period(std::max(refreshPeriodSeconds, 0))
{}

// A new read makes an earlier export's outcome old news. The beganAnew flag stays until the next
// read, so line() can still show it once the recording is paused.
void RecordingStatus::monitorRead(bool beganAnew)
{
    exportNote = ExportNote::None;
    lastReadBeganAnew = beganAnew;
}

// Leaves lastReadBeganAnew alone: a stop right after a read that began anew must still show the
// feed's line for that.
void RecordingStatus::stopped()
{
    exportNote = ExportNote::None;
}

// savedPath and savedAt are read only while the note is Saved, so the other outcomes need not
// clear them. Milliseconds since the epoch do not jump when local time changes between summer and
// winter.
void RecordingStatus::exported(const QString& shownPath, const QDateTime& now)
{
    exportNote = ExportNote::Saved;
    savedPath = shownPath;
    savedAt = now.toMSecsSinceEpoch();
}

void RecordingStatus::exportFailed()
{
    exportNote = ExportNote::Failed;
}

void RecordingStatus::nothingToExport()
{
    exportNote = ExportNote::NothingToSave;
}

qint64 RecordingStatus::pausedAfterExportWarnsAfterSeconds() const
{
    return 2 * qint64(period);
}

// The phase decides first, then the last export's outcome. While running, the note is ignored but
// not cleared; that is left to the next read or stop.
StatusLine RecordingStatus::line(RecordingPhase phase, const QDateTime& now,
                                 const MonitorFeed& feed) const
{
    if (phase == RecordingPhase::NotStarted) {
        if (exportNote == ExportNote::NothingToSave)
            return {"Není co uložit – záznam ještě nezačal", StatusKind::Warning};
        return {"Připraveno – stiskněte Start", StatusKind::Neutral};
    }
    if (phase == RecordingPhase::Paused) {
        if (exportNote == ExportNote::Saved) {
            // With a period of 30 s the limit is 60000 ms: exactly 60000 is still neutral, 60001
            // warns. A clock set back gives a negative difference, which stays neutral.
            const bool longPaused =
                now.toMSecsSinceEpoch() - savedAt > 1000 * pausedAfterExportWarnsAfterSeconds();
            return {"Uloženo: " + savedPath + " – záznam pozastaven, pokračujte tlačítkem Start",
                    longPaused ? StatusKind::Warning : StatusKind::Neutral};
        }
        if (exportNote == ExportNote::Failed)
            return {"Záznam nebyl uložen – pozastaveno", StatusKind::Warning};
        // Reached only when no saved or failed export is noted, so an export's outcome hides this
        // line until a read or stop clears it.
        if (lastReadBeganAnew)
            return feed.beganAnewLine();
        return {"Pozastaveno", StatusKind::Neutral};
    }
    return feed.recordingLine(now);
}
