// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "record/record.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The printed record (RecordReport) as the bytes of a PDF of A4 landscape pages, drawn in memory;
// nullopt, with the reason in Czech, when the pages cannot be drawn.
std::optional<QByteArray> reportPdf(const Record& record, const QString& recordPath,
                                    QString* reason = nullptr);

// Writes reportPdf's bytes to outputPath through saveFileWhole: the file is replaced only by a
// complete PDF, never through a link; false, with the reason in Czech, when it is not.
bool writeReportPdf(const Record& record, const QString& recordPath, const QString& outputPath,
                    QString* reason = nullptr);
