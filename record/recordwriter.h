// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "record/operationrecord.h"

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

// Writes the record into Export/<recordFileName(when)> under workingDirectory, creating the
// folder when missing (Export itself may be a link, to an archive share). The file is replaced
// only by a complete record, never left half written (saveFileWhole). A name taken by anything
// but an earlier export of the same second, a link, a folder or another user's file, is left
// alone: the record goes to "<name>-2.csv", "-3", … instead. Gives the file written; nullopt,
// with the reason in Czech, when it could not be.
std::optional<QString> saveRecord(const OperationRecord& record, const QString& workingDirectory,
                                  const QDateTime& when, QString* reason = nullptr);
