// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "record/operationrecord.h"
#include "record/recordsupplement.h"

#include <QByteArray>
#include <QString>

// The recording of the record format's example: 5 s period, two ticks, one infusion, one drug.
OperationRecord exampleRecord();
// The bytes the export writes for it.
extern const QByteArray exampleBytes;

// The supplement the recording writes beside the example's bytes under fileName: one run from
// 15. 12. 2026 13:02 (UTC+1), the infusion and the drug logged at 0:05.
RecordSupplement exampleSupplement(const QString& fileName);

// The example's settings with the given number of samples, 1 s apart, and of rows in each log.
OperationRecord longRecord(int samples, int logRows);

// Writes bytes into a file; true when all were written.
bool writeFile(const QString& path, const QByteArray& bytes);
