// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "recovery/recordingrecovery.h"

#include "recovery/recoverycopy.h"
#include "recovery/recoveryfolder.h"

RecordingRecovery::RecordingRecovery() = default;
RecordingRecovery::~RecordingRecovery() = default;
RecordingRecovery::RecordingRecovery(RecordingRecovery&&) noexcept = default;
RecordingRecovery& RecordingRecovery::operator=(RecordingRecovery&&) noexcept = default;

void RecordingRecovery::begin(const OperationRecord& record, const LogBook& log)
{
    QString reason;
    current = RecoveryCopy::create(recoveryFolderIn(workingFolder), clock(), record, log, syncFile,
                                   &reason);
    if (!current)
        report("Záznam nemá záchrannou kopii: " + reason);
}

void RecordingRecovery::adopt(std::unique_ptr<RecoveryCopy> copy)
{
    current = std::move(copy);
}

void RecordingRecovery::keepSamples(const OperationRecord& record,
                                    const QVector<FeedFailure>& feedFailures,
                                    std::optional<int> feedChangedFrom)
{
    if (current)
        check(current->appendSamples(record, feedFailures, feedChangedFrom));
}

void RecordingRecovery::keepLog(const LogBook& log)
{
    if (current)
        check(current->writeLog(log));
}

void RecordingRecovery::keepFacts(const CopyFacts& facts)
{
    if (current)
        check(current->writeFacts(facts));
}

void RecordingRecovery::keepLogAndFacts(const LogBook& log, const CopyFacts& facts)
{
    if (current)
        check(current->writeLogAndFacts(log, facts));
}

void RecordingRecovery::exported(int samples)
{
    if (current)
        check(current->markExported(samples));
}

void RecordingRecovery::suspend()
{
    if (current)
        current->suspend();
}

void RecordingRecovery::resume()
{
    QString reason;
    if (current && !current->resume(&reason))
        report("Záchrannou kopii záznamu nelze dál zapisovat: " + reason);
}

void RecordingRecovery::check(bool written)
{
    if (!written)
        report("Záchrannou kopii záznamu nelze zapsat: " + current->errorString());
}

// A copy that fails keeps being tried at every tick, but the user hears of it once.
void RecordingRecovery::report(const QString& problem)
{
    if (reported)
        return;
    reported = true;
    if (reportFailure)
        reportFailure(problem + " Záznam běží dál, ale po pádu programu by se nedal obnovit; "
                                "ukládejte ho proto včas Exportem.");
}
