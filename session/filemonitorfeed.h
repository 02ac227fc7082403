// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "recording/monitorexport.h"
#include "session/monitorfeed.h"

#include <QString>

#include <optional>

// The monitor feed of the export file the monitor writes into the working folder
// (AS3DataExport.csv, monitorexport.h). Each read takes the file's last line. An export that holds
// only its header is a monitor that began a new file. The data change when the file's time or
// size does; unchanged for longer than staleAfterSeconds they are stale.
class FileMonitorFeed : public MonitorFeed
{
public:
    // refreshPeriodSeconds is the recording's period, in whole seconds.
    FileMonitorFeed(const QString& workingFolder, int refreshPeriodSeconds);

    FeedReading read(const QDateTime& now) override;
    StatusLine recordingLine(const QDateTime& now) const override;
    StatusLine beganAnewLine() const override;

private:
    // Data unchanged for longer than this while recording are stale: 30 s, or three refresh
    // periods when that is longer.
    qint64 staleAfterSeconds() const;
    std::optional<FeedState> failureAt(qint64 msecsSinceEpoch) const;
    bool staleAt(qint64 msecsSinceEpoch) const;
    qint64 changeTime(const QDateTime& modified, bool sawFileBefore, qint64 readAt) const;

    QString folder;
    int period;
    MonitorRead lastRead;
    // Times in milliseconds since the epoch: when the export file was last seen to change, and when
    // it was last read.
    std::optional<qint64> lastChange;
    qint64 lastReadAt = 0;
};
