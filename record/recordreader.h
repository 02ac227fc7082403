// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "record/operationrecord.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Reads a record file: UTF-8 (a leading byte-order mark skipped), RFC 4180 records (quoted fields
// unquoted, doubled quotes undone, line breaks inside quotes kept; LF, CR LF or a lone CR end a
// record). The sections are found by their exact header records, in order; the settings are the
// first record of section 1, if any. Log rows keep the fields they have; blank lines that end the
// file are no rows.
//
// Refused (nullopt): no section 1 header as the first record, a missing or misplaced section
// header, or a vital-sign row without exactly six fields or with a value that is not a whole
// number. Every accepted record is written back by writeRecord into bytes that read the same.
//
// A refusal puts into *refusal, when given, its cause in one line of Czech for the user, led by the
// number of the line where the offending record begins: "řádek 14: hodnota HR „7x“ není celé
// číslo". Lines are counted as the reader ends them (LF, CR LF, a lone CR), also within quotes.
std::optional<OperationRecord> readRecord(const QByteArray& bytes, QString* refusal = nullptr);

// Larger than any record (some 17 million samples, half a year at one a second): the file is not
// read.
constexpr qint64 largestRecordFile = qint64(512) << 20;

// The bytes of the file at path; nullopt, with the cause in Czech, when it cannot be opened, is no
// plain file (a pipe is refused, never waited on) or is larger than largestRecordFile.
std::optional<QByteArray> readRecordBytes(const QString& path, QString* refusal = nullptr);

// How many times this process has read a record file's bytes: the history window and the bench
// count on it that opening a record reads it once and printing it reads nothing.
qint64 recordFileReads();

// As readRecord; also refused, with its cause, when the file cannot be opened. The record file
// alone: a view or a printout takes the whole record from readRecordAt (record/recordreading.h).
std::optional<OperationRecord> readRecordFile(const QString& path, QString* refusal = nullptr);
