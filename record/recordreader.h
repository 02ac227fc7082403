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
// first record of section 1, if any. Log rows keep the fields they have.
//
// Refused (nullopt): no section 1 header as the first record, a missing or misplaced section
// header, or a vital-sign row without exactly six fields or with a value that is not a whole
// number. Every accepted record is written back by writeRecord into bytes that read the same.
//
// A refusal puts into *refusal, when given, its cause in one line of Czech for the user, led by the
// number of the line where the offending record begins: "řádek 14: hodnota HR „7x“ není celé
// číslo". Lines are counted as the reader ends them (LF, CR LF, a lone CR), also within quotes.
std::optional<OperationRecord> readRecord(const QByteArray& bytes, QString* refusal = nullptr);

// As readRecord; also refused, with its cause, when the file cannot be opened.
std::optional<OperationRecord> readRecordFile(const QString& path, QString* refusal = nullptr);
