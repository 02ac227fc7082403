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

} // namespace

RecordingStatus::RecordingStatus(int refreshPeriodSeconds, const QString& monitorFileName)
    : period(std::max(refreshPeriodSeconds, 0)), fileName(monitorFileName)
{}

void RecordingStatus::monitorRead(const MonitorRead& current, const QDateTime& now)
{
    exportNote = ExportNote::None;
    const qint64 readAt = now.toMSecsSinceEpoch();
    std::optional<qint64> modified;
    if (current.modified.isValid())
        modified = current.modified.toMSecsSinceEpoch();
    const bool sawFileBefore = read && lastModified;
    const bool unchanged =
        sawFileBefore && modified == lastModified && current.size == lastRead.size;
    if (!modified) {
        lastChange.reset();
    } else if (!unchanged) {
        // The file's own time, but never later than now and, when an earlier version was seen,
        // never before the read that saw it.
        qint64 changed = std::min(*modified, readAt);
        if (sawFileBefore)
            changed = std::max(changed, lastReadAt);
        lastChange = changed;
    }
    lastModified = modified;
    lastRead = current;
    lastReadAt = readAt;
    read = true;
}

void RecordingStatus::stopped()
{
    exportNote = ExportNote::None;
}

void RecordingStatus::exported(const QString& shownPath)
{
    exportNote = ExportNote::Saved;
    savedPath = shownPath;
}

void RecordingStatus::exportFailed()
{
    exportNote = ExportNote::Failed;
}

void RecordingStatus::nothingToExport()
{
    exportNote = ExportNote::NothingToSave;
}

qint64 RecordingStatus::staleAfterSeconds() const
{
    return std::max<qint64>(30, 3 * qint64(period));
}

qint64 RecordingStatus::ageShownAfterSeconds() const
{
    return std::max<qint64>(10, 2 * qint64(period));
}

StatusLine RecordingStatus::line(RecordingPhase phase, const QDateTime& now,
                                 const QString& monitorFolder) const
{
    if (phase == RecordingPhase::NotStarted) {
        if (exportNote == ExportNote::NothingToSave)
            return {"Není co uložit – záznam ještě nezačal", StatusKind::Warning};
        return {"Připraveno – stiskněte Start", StatusKind::Neutral};
    }
    if (phase == RecordingPhase::Paused) {
        if (exportNote == ExportNote::Saved)
            return {"Uloženo: " + savedPath, StatusKind::Neutral};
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
                        .arg(fileName, QDir::toNativeSeparators(monitorFolder)) +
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
    const qint64 age =
        lastChange ? std::max<qint64>(0, (now.toMSecsSinceEpoch() - *lastChange) / 1000) : 0;
    if (age > staleAfterSeconds())
        return {"Monitor neposílá nová data – poslední změna před " + durationText(age),
                StatusKind::Warning};
    if (age > ageShownAfterSeconds())
        return {QString(runningText) + " – data monitoru před " + durationText(age),
                StatusKind::Neutral};
    return {runningText, StatusKind::Neutral};
}
