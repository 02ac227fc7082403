// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "session/filemonitorfeed.h"

#include <QDir>

#include <algorithm>

namespace {

const char* const fileName = "AS3DataExport.csv";

// How old data last changed at lastChange are at the time given, in whole seconds; 0 unknown.
qint64 ageSeconds(const std::optional<qint64>& lastChange, qint64 msecsSinceEpoch)
{
    return lastChange ? std::max<qint64>(0, (msecsSinceEpoch - *lastChange) / 1000) : 0;
}

} // namespace

FileMonitorFeed::FileMonitorFeed(const QString& workingFolder, int refreshPeriodSeconds)
    : folder(workingFolder), period(std::max(refreshPeriodSeconds, 0))
{}

FeedReading FileMonitorFeed::read(const QDateTime& now)
{
    const MonitorRead current = readMonitorExport(QDir(folder).filePath(fileName));
    const qint64 readAt = now.toMSecsSinceEpoch();
    const bool sawFileBefore = lastRead.modified.isValid();
    // Times of one file compare without a time zone lookup; only converting them needs one.
    const bool unchanged =
        sawFileBefore && current.modified == lastRead.modified && current.size == lastRead.size;
    if (!current.modified.isValid())
        lastChange.reset();
    else if (!unchanged)
        lastChange = changeTime(current.modified, sawFileBefore, readAt);
    lastRead = current;
    lastReadAt = readAt;
    return {current.reading, failureAt(readAt), current.headerOnly, !unchanged};
}

// A change found within two periods of the read that saw the file before is dated by this read:
// that errs by less than two periods, to the safe side, so data are never called stale early, and
// needs no time zone lookup at every tick. After a longer gap (a pause), or for a file first seen,
// the file's own time counts, bounded by the reads, so a file left unchanged for hours before Start
// is stale at once, and a monitor clock ahead of ours makes nothing look older than it is.
qint64 FileMonitorFeed::changeTime(const QDateTime& modified, bool sawFileBefore,
                                   qint64 readAt) const
{
    if (sawFileBefore && readAt - lastReadAt <= 2000 * qint64(period))
        return readAt;
    qint64 changed = std::min(modified.toMSecsSinceEpoch(), readAt);
    if (sawFileBefore)
        changed = std::max(changed, lastReadAt);
    return changed;
}

bool FileMonitorFeed::staleAt(qint64 msecsSinceEpoch) const
{
    return ageSeconds(lastChange, msecsSinceEpoch) > staleAfterSeconds();
}

// The states the line warns of while recording. Costs no file or time zone lookup.
std::optional<FeedState> FileMonitorFeed::failureAt(qint64 msecsSinceEpoch) const
{
    switch (lastRead.fault) {
    case MonitorFault::Missing:
        return FeedState::Missing;
    case MonitorFault::Unreadable:
    case MonitorFault::NotAFile:
        return FeedState::Unreadable;
    case MonitorFault::LineNotReadable:
        return FeedState::LineNotReadable;
    case MonitorFault::None:
        break;
    }
    if (lastRead.headerOnly)
        return FeedState::HeaderOnly;
    if (staleAt(msecsSinceEpoch))
        return FeedState::Stale;
    return std::nullopt;
}

qint64 FileMonitorFeed::staleAfterSeconds() const
{
    return std::max<qint64>(30, 3 * qint64(period));
}

StatusLine FileMonitorFeed::recordingLine(const QDateTime& now) const
{
    switch (lastRead.fault) {
    case MonitorFault::Missing:
        return zerosRecordedLine(
            QString("Soubor %1 nebyl nalezen v %2")
                .arg(fileName, QDir::toNativeSeparators(QDir(folder).absolutePath())));
    case MonitorFault::Unreadable:
        return zerosRecordedLine(QString("Soubor %1 nelze číst").arg(fileName));
    case MonitorFault::NotAFile:
        return zerosRecordedLine(QString("%1 není běžný soubor").arg(fileName));
    case MonitorFault::LineNotReadable:
        return zerosRecordedLine(QString("Poslední řádek souboru %1 nelze přečíst").arg(fileName));
    case MonitorFault::None:
        break;
    }
    if (lastRead.headerOnly)
        return zerosRecordedLine("Monitor zatím neposlal žádná data");
    const qint64 age = ageSeconds(lastChange, now.toMSecsSinceEpoch());
    if (staleAt(now.toMSecsSinceEpoch()))
        return unchangedDataLine(age);
    return recordingRunsLine(age, period);
}

StatusLine FileMonitorFeed::beganAnewLine() const
{
    return {"Monitor začal nový soubor – záznam pozastaven, pokračujte tlačítkem Start",
            StatusKind::Warning};
}
