// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "recording/recordingstatus.h"

#include "record/recordsummary.h"

#include <QDir>

#include <algorithm>

namespace {

// The dot tells at a glance that samples are being taken, as a recorder's lamp does.
const char* const runningText = "● Záznam běží";
const char* const zerosRecorded = " – zaznamenávají se nuly";

// How old data last changed at lastChange are at the time given, in whole seconds; 0 unknown.
qint64 ageSeconds(const std::optional<qint64>& lastChange, qint64 msecsSinceEpoch)
{
    return lastChange ? std::max<qint64>(0, (msecsSinceEpoch - *lastChange) / 1000) : 0;
}

} // namespace

RecordingStatus::RecordingStatus(int refreshPeriodSeconds, const QString& monitorFileName,
                                 const QString& workingFolder)
    : period(std::max(refreshPeriodSeconds, 0)), fileName(monitorFileName), folder(workingFolder)
{}

void RecordingStatus::monitorRead(const MonitorRead& current, const QDateTime& now)
{
    exportNote = ExportNote::None;
    const qint64 readAt = now.toMSecsSinceEpoch();
    const bool sawFileBefore = read && lastRead.modified.isValid();
    // Times of one file compare without a time zone lookup; only converting them needs one.
    const bool unchanged =
        sawFileBefore && current.modified == lastRead.modified && current.size == lastRead.size;
    if (!current.modified.isValid())
        lastChange.reset();
    else if (!unchanged)
        lastChange = changeTime(current.modified, sawFileBefore, readAt);
    lastRead = current;
    lastReadAt = readAt;
    read = true;
}

// A change found within two periods of the read that saw the file before is dated by this read:
// that errs by less than two periods, to the safe side, so data are never called stale early, and
// needs no time zone lookup at every tick. After a longer gap (a pause), or for a file first seen,
// the file's own time counts, bounded by the reads, so a file left unchanged for hours before Start
// is stale at once, and a monitor clock ahead of ours makes nothing look older than it is.
qint64 RecordingStatus::changeTime(const QDateTime& modified, bool sawFileBefore,
                                   qint64 readAt) const
{
    if (sawFileBefore && readAt - lastReadAt <= 2000 * qint64(period))
        return readAt;
    qint64 changed = std::min(modified.toMSecsSinceEpoch(), readAt);
    if (sawFileBefore)
        changed = std::max(changed, lastReadAt);
    return changed;
}

void RecordingStatus::stopped()
{
    exportNote = ExportNote::None;
}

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

bool RecordingStatus::staleAt(qint64 msecsSinceEpoch) const
{
    return ageSeconds(lastChange, msecsSinceEpoch) > staleAfterSeconds();
}

std::optional<FeedState> RecordingStatus::lastReadFeedFailure() const
{
    if (!read)
        return std::nullopt;
    switch (lastRead.fault) {
    case MonitorFault::Missing:
        return FeedState::Missing;
    case MonitorFault::Unreadable:
        return FeedState::Unreadable;
    case MonitorFault::LineNotReadable:
        return FeedState::LineNotReadable;
    case MonitorFault::None:
        break;
    }
    if (lastRead.headerOnly)
        return FeedState::HeaderOnly;
    if (staleAt(lastReadAt))
        return FeedState::Stale;
    return std::nullopt;
}

qint64 RecordingStatus::staleAfterSeconds() const
{
    return std::max<qint64>(30, 3 * qint64(period));
}

qint64 RecordingStatus::ageShownAfterSeconds() const
{
    return std::max<qint64>(10, 2 * qint64(period));
}

qint64 RecordingStatus::pausedAfterExportWarnsAfterSeconds() const
{
    return 2 * qint64(period);
}

StatusLine RecordingStatus::line(RecordingPhase phase, const QDateTime& now) const
{
    if (phase == RecordingPhase::NotStarted) {
        if (exportNote == ExportNote::NothingToSave)
            return {"Není co uložit – záznam ještě nezačal", StatusKind::Warning};
        return {"Připraveno – stiskněte Start", StatusKind::Neutral};
    }
    if (phase == RecordingPhase::Paused) {
        if (exportNote == ExportNote::Saved) {
            const bool longPaused =
                now.toMSecsSinceEpoch() - savedAt > 1000 * pausedAfterExportWarnsAfterSeconds();
            return {"Uloženo: " + savedPath + " – záznam pozastaven, pokračujte tlačítkem Start",
                    longPaused ? StatusKind::Warning : StatusKind::Neutral};
        }
        if (exportNote == ExportNote::Failed)
            return {"Záznam nebyl uložen – pozastaveno", StatusKind::Warning};
        if (read && lastRead.headerOnly)
            return {"Monitor začal nový soubor – záznam pozastaven, pokračujte tlačítkem Start",
                    StatusKind::Warning};
        return {"Pozastaveno", StatusKind::Neutral};
    }

    switch (lastRead.fault) {
    case MonitorFault::Missing:
        return {QString("Soubor %1 nebyl nalezen v %2")
                        .arg(fileName, QDir::toNativeSeparators(QDir(folder).absolutePath())) +
                    zerosRecorded,
                StatusKind::Warning};
    case MonitorFault::Unreadable:
        return {QString("Soubor %1 nelze číst").arg(fileName) + zerosRecorded, StatusKind::Warning};
    case MonitorFault::LineNotReadable:
        return {QString("Poslední řádek souboru %1 nelze přečíst").arg(fileName) + zerosRecorded,
                StatusKind::Warning};
    case MonitorFault::None:
        break;
    }
    if (lastRead.headerOnly)
        return {QString("Monitor zatím neposlal žádná data") + zerosRecorded, StatusKind::Warning};
    if (staleAt(now.toMSecsSinceEpoch()))
        return {"Monitor neposílá nová data – poslední změna před " +
                    durationText(ageSeconds(lastChange, now.toMSecsSinceEpoch())),
                StatusKind::Warning};
    const qint64 age = ageSeconds(lastChange, now.toMSecsSinceEpoch());
    if (age > ageShownAfterSeconds())
        return {QString(runningText) + " – data monitoru před " + durationText(age),
                StatusKind::Neutral};
    return {runningText, StatusKind::Neutral};
}
