// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "record/operationrecord.h"
#include "report/reportcharts.h"

#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <QVector>

#include <utility>

class QCPPainter;
class QPagedPaintDevice;
class QPaintDevice;

// A log as the report prints it: every row of the record, and the rows each log page holds.
struct PrintedLog
{
    QString title;
    QStringList headers;
    QVector<double> columnShares;
    QVector<QStringList> rows;
    QVector<std::pair<int, int>> pages; // first row and the row after the last
};

// The printed anaesthesia record, laid out for A4 landscape and drawn in vectors onto any paint
// device: a printer, a PDF file, an image.
//
// Pages, each with the file name and "Strana x z n" at its foot:
// - chart pages: both charts over the whole recording, chartPageSeconds of recording time a page
//   (ReportCharts). The first carries the header: the file name, the export time when the name
//   has the export's form, the recording's length and refresh period, the ventilation settings
//   with their captions, and lines to fill in by hand (Pacient, Rodné číslo, Výkon, Anesteziolog,
//   Podpis). Later chart pages repeat the patient's lines in the same room, so the charts stand
//   at the same place on every page;
// - log pages after them: the infusions and the drugs side by side, every row of the record in
//   its order, long texts wrapped, each dose followed by its unit. The rows follow the charts
//   rather than the page of their time, since a stamp gives minutes and seconds only and
//   repeats every hour.
// Texts print as typed; a line break inside one starts a new line.
class RecordReport
{
public:
    // The record as readRecord gives it, and the path or name of its file.
    RecordReport(const OperationRecord& record, const QString& recordPath);
    ~RecordReport();

    int pageCount() const;
    int chartPageCount() const { return charts.pageCount(); }

    // Draws every page, starting a new page of the device for each; false when the device cannot
    // be painted on or refuses a page. The device's page layout is kept: reportPageLayout() is
    // what the report is made for, and any other page is filled at the same proportions.
    bool print(QPagedPaintDevice* device);
    // Draws one page onto a white device, scaled to fit it (a picture of the page).
    bool paintPage(QPaintDevice* device, int page);

private:
    void drawPage(QCPPainter& painter, int page, const QSize& deviceSize);

    QString fileName;
    QStringList headerFields; // label, value, label, value, …
    QStringList ventilation;
    std::optional<RecordSupplement> supplement;
    ReportCharts charts;
    PrintedLog infusions;
    PrintedLog drugs;
};

// A4 landscape with margins of 10 mm: the page the report is laid out for.
QPageLayout reportPageLayout();
