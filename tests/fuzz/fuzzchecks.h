// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// What must hold for any bytes handed to a reader. Each check returns what went wrong, or an
// empty text when all held. The fuzz targets and the regression test share them.

// The monitor export read from memory and from a file agree, fault included, a header-only read
// holds no values and no fault, and the reading depends on the last line alone.
QString checkMonitorExport(const QByteArray& contents);

// A record either is refused with a one-line cause that names its line or, written again and read
// back, is the same record.
QString checkRecordRoundTrip(const QByteArray& bytes);

// A supplement read for the record supplementRecordBytes of supplementSampleCount samples is
// either refused with a one-line cause or fits those samples, answers for each of them as its
// ranges say, is the same when written and read back, and is refused for any other record.
QString checkSupplementRoundTrip(const QByteArray& bytes);
extern const QByteArray supplementRecordBytes;
constexpr int supplementSampleCount = 1000;

// One fuzz input through a check: a failed check is reported and aborts, so the fuzzer keeps the
// input as a crash.
int fuzzOneInput(QString (*check)(const QByteArray&), const std::uint8_t* data, std::size_t size);
