// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "record/operationrecord.h"
#include "record/record.h"
#include "record/recordsupplement.h"

#include <QString>
#include <QVector>

#include <optional>

// The record as a view or a printout takes it, from a record file and its supplement.
//
// The log is joined here and nowhere else. A supplement that belongs to the record file is used
// when its refresh period is the file's "Obnova" (where the file names one) and, in each log, its
// entries that the file holds (inRecord) are as many as the file's rows: the entries are then the
// supplement's, those the file holds with the file's fields in row order, and timesKnown is true.
// Otherwise (no supplement, one refused, one of another period or one whose log disagrees with the
// file) the supplement is left out whole, with the reason in supplementRefusal, and the file's
// rows become the entries: infusions, then drugs, with ids from 1 in that order, each in the file
// (inRecord), and stamps inferred from their time labels, which repeat every hour: a table's rows
// are mostly logged top down, so each is taken for the first sample at or after the previous row's
// sample whose label reads the same; only when there is none after it, the first such sample of
// the record; when no sample reads so, the stamp is -1 s: no time, shown as none and given no dose
// mark. Such a record has timesKnown false, no clock times, no events and no failed-feed ranges;
// its refresh period is the file's (1 s when it names none).
Record recordOf(OperationRecord file, std::optional<RecordSupplement> supplement,
                const QString& supplementRefusal = QString());

// Why the record is shown without the supplement beside it, as the history window's header, the
// printed record and velmora-report tell it: supplementRefusal; empty when its supplement is used,
// or when it has none, as records of other writers have none.
QString supplementRefusalNote(const Record& record);

// The entries of one log in the order of the window's table (by row).
QVector<LogEntry> logInTableOrder(const QVector<LogEntry>& entries, LogEntry::Table table);

// The record at path: its bytes read once and the supplement beside it once. nullopt, with the
// cause in Czech in *refusal, when the file cannot be read or is no record; a supplement that
// cannot be used only leaves its reason in Record::supplementRefusal.
std::optional<Record> readRecordAt(const QString& path, QString* refusal = nullptr);

// Keeps what changed in a record after its export (an artefact marked, a sign-off) in the
// supplement beside the record file at path, which it replaces whole (saveFileWhole); the record
// file itself is never written. Refused, with the reason in Czech, for a record read without its
// supplement (its facts are inferred, not kept) and when the record file's bytes are no longer
// those record.facts names: nothing is then written.
bool saveSupplementBeside(const QString& path, const Record& record, QString* reason = nullptr);
