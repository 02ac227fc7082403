// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "record/operationrecord.h"

#include <QString>

struct ReportWriteResult
{
    bool written = false;
    QString reason; // why not, as the system says it
};

// Writes the printed record (RecordReport) as a PDF file of A4 landscape pages. The file is
// replaced only by a complete PDF, never left half written.
ReportWriteResult writeReportPdf(const OperationRecord& record, const QString& recordPath,
                                 const QString& outputPath);
