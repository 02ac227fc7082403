// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include <QDateTime>
#include <QString>

class MonitorFeed;

// The recording window's status line: what is being recorded, in a short Czech text, and whether
// that is normal or a problem the anaesthetist must see. It only observes: the recording tells it
// how the monitor feed's reads and the exports went, and asks for the line whenever its own state
// changed. Nothing here starts, stops or alters the recording. While recording, the feed words
// the line (monitorfeed.h), from the words every feed shares below.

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

// The line while recording from data of the age given, in whole seconds, which it shows once
// they are older than 10 s, or two refresh periods when that is longer.
StatusLine recordingRunsLine(qint64 dataAgeSeconds, int refreshPeriodSeconds);
// The line while the monitor's data have not changed for the time given, in whole seconds.
StatusLine unchangedDataLine(qint64 dataAgeSeconds);
// The line while the feed gives no measurement, for the reason given in the feed's own words:
// zeros are recorded.
StatusLine zerosRecordedLine(const QString& reason);

class RecordingStatus
{
public:
    explicit RecordingStatus(int refreshPeriodSeconds);

    // Every read of the monitor feed (first Start, resume, tick); beganAnew as the read said.
    void monitorRead(bool beganAnew);
    // Stop pressed; an export's outcome is no longer news.
    void stopped();
    // Export saved the record as shownPath at the clock time now / failed / had nothing to save
    // before the first Start.
    void exported(const QString& shownPath, const QDateTime& now);
    void exportFailed();
    void nothingToExport();

    // The line for the window's phase at the clock time now, with the feed the recording reads.
    StatusLine line(RecordingPhase phase, const QDateTime& now, const MonitorFeed& feed) const;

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

    int period;
    bool lastReadBeganAnew = false;
    ExportNote exportNote = ExportNote::None;
    QString savedPath;
    qint64 savedAt = 0;
};
