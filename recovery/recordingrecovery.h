// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "record/logbook.h"
#include "record/operationrecord.h"
#include "recovery/disksync.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class RecoveryCopy;
struct CopyFacts;

// The recording window's side of its recovery copy (recoverycopy.h): the copy is made at the first
// Start in the working directory's recovery folder, or taken over from a crashed run, and then
// kept up to date with every tick, every change of the log and every export. When it cannot
// be made or written the recording goes on all the same, and the user is told once.
class RecordingRecovery
{
public:
    RecordingRecovery();
    ~RecordingRecovery();
    RecordingRecovery(RecordingRecovery&&) noexcept;
    RecordingRecovery& operator=(RecordingRecovery&&) noexcept;

    // Tells the user that the recording has no recovery copy, or no longer a whole one, and why.
    std::function<void(const QString& message)> reportFailure;
    // How the copy's data reach the disk; tests swap it.
    SyncFile syncFile = syncFileToDisk;
    // When the recording began, and the folder it records in; the recording sets both.
    std::function<QDateTime()> clock = &QDateTime::currentDateTimeUtc;
    QString workingFolder;

    // The first Start: a new copy of the record and the log as they stand.
    void begin(const OperationRecord& record, const LogBook& log);
    // A recovered recording goes on with the copy it was recovered from.
    void adopt(std::unique_ptr<RecoveryCopy> copy);

    // The samples with the recording's failed-feed ranges, which changed from the sample
    // feedChangedFrom on when it is given, and otherwise only for new samples.
    void keepSamples(const OperationRecord& record, const QVector<FeedFailure>& feedFailures,
                     std::optional<int> feedChangedFrom = std::nullopt);
    void keepLog(const LogBook& log);
    void keepFacts(const CopyFacts& facts);
    // A change of the log that the audit trail keeps: both in one state file.
    void keepLogAndFacts(const LogBook& log, const CopyFacts& facts);
    // An export of the record's first `samples` samples and of the log succeeded.
    void exported(int samples);

    // Around a restart: the copy is let go, so that the new run can offer it, and taken back
    // should the new run not start.
    void suspend();
    void resume();

    const RecoveryCopy* copy() const { return current.get(); }

private:
    void check(bool written);
    void report(const QString& problem);

    std::unique_ptr<RecoveryCopy> current;
    bool reported = false;
};
