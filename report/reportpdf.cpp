// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "report/reportpdf.h"

#include "files/filewriting.h"
#include "report/recordreport.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPdfWriter>

std::optional<QByteArray> reportPdf(const Record& record, const QString& recordPath,
                                    QString* reason)
{
    // QPdfWriter does not tell of a write its device refused; a buffer refuses none, and the
    // file is then written with every write checked.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        pdf.setPageLayout(reportPageLayout());
        pdf.setTitle("Anesteziologický záznam " + QFileInfo(recordPath).fileName());
        pdf.setCreator("Velmora");
        RecordReport report(record, recordPath);
        if (!report.print(&pdf)) {
            if (reason)
                *reason = "stránky záznamu nelze vykreslit";
            return std::nullopt;
        }
    }
    buffer.close();
    return bytes;
}

bool writeReportPdf(const Record& record, const QString& recordPath, const QString& outputPath,
                    QString* reason)
{
    const std::optional<QByteArray> bytes = reportPdf(record, recordPath, reason);
    return bytes && saveFileWhole(outputPath, *bytes, reason);
}
