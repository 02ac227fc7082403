// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "report/reportpdf.h"

#include "report/recordreport.h"

#include <QFileInfo>
#include <QPdfWriter>
#include <QSaveFile>

ReportWriteResult writeReportPdf(const OperationRecord& record, const QString& recordPath,
                                 const QString& outputPath)
{
    QSaveFile file(outputPath);
    if (!file.open(QIODevice::WriteOnly))
        return {false, file.errorString()};
    {
        QPdfWriter pdf(&file);
        pdf.setPageLayout(reportPageLayout());
        pdf.setTitle("Anesteziologický záznam " + QFileInfo(recordPath).fileName());
        pdf.setCreator("Velmora");
        RecordReport report(record, recordPath);
        if (!report.print(&pdf)) {
            file.cancelWriting();
            return {false, "the pages could not be drawn"};
        }
    }
    if (!file.commit())
        return {false, file.errorString()};
    return {true, QString()};
}
