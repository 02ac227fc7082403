// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "record/recordsupplement.h"
#include "recording/monitorexport.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The recording window's status line: what is being recorded, in a short Czech text, and whether
// that is normal or a problem the anaesthetist must see. It only observes: the window tells it what
// the monitor export gave and how an export went, and asks for the line whenever its own state
// changed. Nothing here starts, stops or alters the recording.

enum class StatusKind
{
    Neutral,
    Warning
};

struct StatusLine
{
    QString text;
    StatusKind kind = StatusKind::Neutral;

    bool operator==(const StatusLine& other) const
    {
        return text == other.text && kind == other.kind;
    }
};

// Where the sampling loop stands: before the first Start, its timer running, or stopped after it.
enum class RecordingPhase
{
    NotStarted,
    Running,
    Paused
};

class RecordingStatus
{
public:
    // monitorFileName is the export file's name, looked for in workingFolder.
    RecordingStatus(int refreshPeriodSeconds, const QString& monitorFileName,
                    const QString& workingFolder);

    // Every read of the monitor export (first Start, resume, tick), at the window's clock time.
    void monitorRead(const MonitorRead& read, const QDateTime& now);
    // Stop pressed; an export's outcome is no longer news.
    void stopped();
    // Export saved the record as shownPath at the clock time now / failed / had nothing to save
    // before the first Start.
    void exported(const QString& shownPath, const QDateTime& now);
    void exportFailed();
    void nothingToExport();

    // The line for the window's phase at the clock time now.
    StatusLine line(RecordingPhase phase, const QDateTime& now) const;

    // Whether the reading of the last monitor read came from a failed feed, and in which state:
    // the states the line warns of while recording, judged at the time of that read. nullopt for a
    // good reading or before the first read. Costs no file or time zone lookup.
    std::optional<FeedState> lastReadFeedFailure() const;

    // Data unchanged for longer than this while recording are stale: 30 s, or three refresh
    // periods when that is longer.
    qint64 staleAfterSeconds() const;
    // Younger data are shown without their age: 10 s, or two refresh periods when that is longer.
    qint64 ageShownAfterSeconds() const;
    // A recording left paused after an Export for longer than this is a warning: two refresh
    // periods, so that the anaesthetist sees that nothing is recorded before much is missed.
    qint64 pausedAfterExportWarnsAfterSeconds() const;

private:
    enum class ExportNote
    {
        None,
        Saved,
        Failed,
        NothingToSave
    };

    bool staleAt(qint64 msecsSinceEpoch) const;
    qint64 changeTime(const QDateTime& modified, bool sawFileBefore, qint64 readAt) const;

    int period;
    QString fileName;
    QString folder;
    bool read = false;
    MonitorRead lastRead;

    // Times in milliseconds since the epoch: when the export file was last seen to change, and when
    // it was last read.
    std::optional<qint64> lastChange;
    qint64 lastReadAt = 0;
    ExportNote exportNote = ExportNote::None;
    QString savedPath;
    qint64 savedAt = 0;
};
