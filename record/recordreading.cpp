// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "record/recordreading.h"

#include "files/filewriting.h"
#include "record/recordreader.h"
#include "record/recordsummary.h"

#include <QHash>

#include <algorithm>

namespace {

// Gives the entries of one log that the file holds the file's fields; false when they are not as
// many as the file's rows.
bool takeFileFields(QVector<LogEntry>& entries, LogEntry::Table table,
                    const QVector<QStringList>& rows)
{
    // A sorted copy that serves only to pair entries with rows: the nth entry marked inRecord
    // belongs to the nth row of the file, even where entries left out of the file make gaps in the
    // row numbers.
    QVector<LogEntry> held = logInTableOrder(entries, table);
    held.erase(std::remove_if(held.begin(), held.end(),
                              [](const LogEntry& entry) { return !entry.inRecord; }),
               held.end());
    if (held.size() != rows.size())
        return false;
    // Keyed by id because entries keeps its own order. Ids must be unique within a table, or two
    // entries would take the same row.
    QHash<qint64, int> rowOfId;
    for (int row = 0; row < held.size(); ++row)
        rowOfId.insert(held[row].id, row);
    for (LogEntry& entry : entries) {
        const auto row = rowOfId.constFind(entry.id);
        // Entries the file does not hold keep the supplement's fields. For the others mid() cuts
        // off the time label that follows the fields in the row.
        if (entry.table == table && row != rowOfId.cend())
            entry.fields = rows[*row].mid(0, LogEntry::fieldCount(table));
    }
    return true;
}

// The file's rows of one log as entries whose stamps are inferred from their time labels.
void addInferredEntries(QVector<LogEntry>& entries, LogEntry::Table table,
                        const QVector<QStringList>& rows, const QStringList& labels, int period)
{
    const int fieldCount = LogEntry::fieldCount(table);
    // Labels give minutes and seconds, so they repeat every hour. Searching on from the last match
    // puts later rows in later hours: with a period of 5 and labels from 00:00, a row at 10:00
    // (sample 120) followed by one at 05:20 finds sample 784, not 64, which is 1:05:20.
    int previous = 0;
    for (int row = 0; row < rows.size(); ++row) {
        const QString label = rows[row].value(fieldCount).trimmed();
        int sample = labels.indexOf(label, previous);
        // A row out of time order has no match further on, so the search starts again from the
        // first label.
        if (sample < 0)
            sample = labels.indexOf(label);
        LogEntry entry;
        // Both logs are appended to one list, so ids run on from the infusions to the drugs
        // without repeating.
        entry.id = entries.size() + 1;
        entry.table = table;
        entry.row = row;
        entry.fields = rows[row].mid(0, fieldCount);
        entry.inRecord = true;
        // A row without a match leaves the search position where it was for the next row.
        if (sample >= 0)
            previous = sample;
        // -1 marks a stamp of no time, for which entryStampText shows the file's own text.
        entry.stamp.elapsedSeconds = sample >= 0 ? qint64(sample) * period : -1;
        entries.append(entry);
    }
}

} // namespace

QVector<LogEntry> logInTableOrder(const QVector<LogEntry>& entries, LogEntry::Table table)
{
    QVector<LogEntry> ofTable;
    for (const LogEntry& entry : entries) {
        if (entry.table == table)
            ofTable.append(entry);
    }
    // Stable, so entries with the same row number keep the order they came in.
    std::stable_sort(ofTable.begin(), ofTable.end(),
                     [](const LogEntry& a, const LogEntry& b) { return a.row < b.row; });
    return ofTable;
}

Record recordOf(OperationRecord file, std::optional<RecordSupplement> supplement,
                const QString& supplementRefusal)
{
    Record record;
    record.supplementRefusal = supplementRefusal;
    // A supplement of another period would stretch or squeeze the record's clock times.
    const int filePeriod = refreshPeriod(file);
    // A file that gives no period cannot contradict the supplement, which then goes on to the
    // comparison of the logs.
    if (supplement && filePeriod > 0 && supplement->refreshPeriodSeconds != filePeriod) {
        record.supplementRefusal =
            QString("obnova v doplňku záznamu (%1 s) se liší od obnovy v záznamu (%2 s)")
                .arg(supplement->refreshPeriodSeconds)
                .arg(filePeriod);
        supplement.reset();
    }
    if (supplement) {
        // Both logs must match. A failure in the second may leave the infusions already rewritten,
        // but only in the local supplement, which is then not taken over.
        if (takeFileFields(supplement->logEntries, LogEntry::Infusions, file.infusions) &&
            takeFileFields(supplement->logEntries, LogEntry::Drugs, file.drugs)) {
            record.facts = std::move(*supplement);
            record.timesKnown = true;
        } else {
            record.supplementRefusal = "deník doplňku záznamu neodpovídá řádkům souboru záznamu";
        }
    }
    // Reached without a supplement, with one of another period or with one whose logs do not
    // match: all three fall back to inferred stamps.
    if (!record.timesKnown) {
        record.facts.refreshPeriodSeconds = std::max(filePeriod, 1);
        addInferredEntries(record.facts.logEntries, LogEntry::Infusions, file.infusions,
                           file.timeLabels, record.facts.refreshPeriodSeconds);
        addInferredEntries(record.facts.logEntries, LogEntry::Drugs, file.drugs, file.timeLabels,
                           record.facts.refreshPeriodSeconds);
    }
    // Moved last, because the steps above still read the file's rows and labels.
    record.file = std::move(file);
    return record;
}

QString supplementRefusalNote(const Record& record)
{
    if (record.timesKnown || record.supplementRefusal.isEmpty() ||
        record.supplementRefusal == supplementMissingReason)
        return QString();
    return record.supplementRefusal;
}

std::optional<Record> readRecordAt(const QString& path, QString* refusal)
{
    const std::optional<QByteArray> bytes = readRecordBytes(path, refusal);
    if (!bytes)
        return std::nullopt;
    std::optional<OperationRecord> file = readRecord(*bytes, refusal);
    if (!file)
        return std::nullopt;
    QString reason;
    // Takes the bytes already parsed, so the supplement is judged against the same content. A
    // failure here does not refuse the record; its reason goes on into supplementRefusal.
    std::optional<RecordSupplement> supplement =
        readSupplementFor(path, *bytes, file->timeLabels.size(), &reason);
    return recordOf(std::move(*file), std::move(supplement), reason);
}

bool saveSupplementBeside(const QString& path, const Record& record, QString* reason)
{
    if (!record.timesKnown) {
        if (reason)
            *reason = QStringLiteral("Záznam nemá platný doplněk, změnu nelze uložit.");
        return false;
    }
    const std::optional<QByteArray> bytes = readRecordBytes(path, reason);
    if (!bytes)
        return false;
    // The file is read afresh and its hash compared with the one the facts carry, so nothing is
    // written beside a record file that has changed since.
    if (recordSha256Of(*bytes) != record.facts.recordSha256) {
        if (reason)
            *reason = QString::fromUtf8(recordChangedReason);
        return false;
    }
    return saveFileWhole(supplementPathFor(path), writeSupplement(record.facts), reason);
}
