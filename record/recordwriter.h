// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "record/operationrecord.h"
#include "record/recordsupplement.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

class QIODevice;

// The record file's bytes: the four sections, each a header record followed by its rows, fields
// quoted by RFC 4180 where they hold ",", a double quote, CR or LF, every line ended by CR LF,
// UTF-8 without a byte-order mark. Section 2 stops at the shortest of the labels and series.
// An empty ventilation list writes no settings row; every other row is written as it stands.
QByteArray writeRecord(const OperationRecord& record);

// Writes writeRecord's bytes to device, which is open for writing, taking short writes as they
// come. False when the device takes no more, and its errorString() then says why. Saving a
// file writes its bytes the same way.
bool writeRecordTo(QIODevice& device, const OperationRecord& record);

// The pieces writeRecord joins, for a file that grows as the recording runs:
// section 1 with its settings row, then the header of section 2;
void appendRecordHead(QByteArray& out, const QStringList& ventilation);
// the sample rows first to end - 1 of section 2;
void appendSampleRows(QByteArray& out, const OperationRecord& record, int first, int end);
// sections 3 and 4.
void appendRecordTail(QByteArray& out, const QVector<QStringList>& infusions,
                      const QVector<QStringList>& drugs);
// The number of sample rows: the shortest of the labels and the five series.
int sampleCount(const OperationRecord& record);

// "yyyyMMdd-HHmmss.csv" in local time.
QString recordFileName(const QDateTime& when);

// Exports the record into Export/ under workingDirectory, creating the folder when missing (Export
// itself may be a link, to an archive share): the record file and, when facts are given, its
// supplement, which the export names and gives the file's checksum. Both share one base name,
// recordFileName(when) without ".csv", or "<that>-2", "-3", … when anything (a file, a link, a
// folder) stands at either name: nothing is ever put over another file. Each file appears whole
// or not at all (putNewFileWhole), the supplement first, and the export is done only when both
// are there: when either fails, neither is left. Gives the record file written; nullopt, with the
// reason in Czech, when it could not be.
std::optional<QString> saveRecord(const OperationRecord& record, const QString& workingDirectory,
                                  const QDateTime& when, QString* reason = nullptr,
                                  const RecordSupplement* facts = nullptr);
