// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "record/record.h"
#include "report/reportcharts.h"

#include <QPageLayout>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>

class QCPPainter;
class QPagedPaintDevice;
class QPaintDevice;

// A table as the report prints it: a title, a note under it (empty for none), the column headings
// and their shares of the width, and every row.
struct PrintedTable
{
    QString title;
    QString note;
    QStringList headers;
    QVector<double> columnShares;
    QVector<QStringList> rows;
    // Rows printed struck through: what was taken off the record, kept in sight.
    QSet<int> struckRows;
};

// A line of the page's head to fill in by hand: its label, and what the record knows of it,
// printed in its place (empty when nothing is known).
struct FillIn
{
    QString label;
    QString value;
};
using FillInLine = QVector<FillIn>;

// Rows of one of a column's tables in one column of a page.
struct TableSlice
{
    int table = 0;
    int first = 0; // first row
    int end = 0;   // the row after the last
};

// A column of the log pages: its tables one after another, and the slices of them each page holds.
struct LogColumn
{
    QVector<PrintedTable> tables;
    QVector<QVector<TableSlice>> pages;
};

// The printed anaesthesia record, laid out for A4 landscape and drawn in vectors onto any paint
// device: a printer, a PDF file, an image.
//
// Pages, each naming the record (Soubor) with lines for the patient (Pacient, Rodné číslo) at its
// head, and the file name and "Strana x z n" at its foot. A line whose fact the case knows (the
// name; the rodné číslo, or the date of birth when there is none; the procedure; the
// anaesthetist) carries it instead of the blank:
// - chart pages: both charts over the whole recording, chartPageSeconds of recording time a page
//   (ReportCharts). The first carries the header: the file name, the export time when the name
//   has the export's form, the recording's length and refresh period, the ventilation settings
//   with their captions, and lines to fill in by hand (Pacient, Rodné číslo, Výkon, Anesteziolog,
//   Podpis, Datum). Later chart pages keep the same room for their head, so the charts stand at
//   the same place on every page;
// - summary pages: in three columns, the case as far as it is known, which the chart pages' head
//   has no room for, then the vital signs at every mark of valueMarkSeconds with the mean
//   arterial pressure (valuesAtMarks) and, when the times are known, the pauses and the
//   failed-feed spells among them in the order of their time, then the totals of the drugs and of
//   the infusions (drugTotals, infusionTotals; a drug or unit nobody chose is a total of its own
//   that sums nothing), and the fluid balance (in, out, the difference, and what could not be
//   summed). More than one page share the rows evenly;
// - log pages: the infusions and the drugs side by side, every row of the record in its order,
//   long texts wrapped, each dose followed by its unit. The rows follow the charts rather than the
//   page of their time. The last page ends with the lines for the signature (Anesteziolog, Podpis,
//   Datum), under a quarter of a page of rows at least where the logs take more than one page.
// Texts print as typed; a line break inside one starts a new line.
//
// A record file's stamps give minutes and seconds only and repeat every hour. When the record's
// times are known (Record::timesKnown), the time axis reads clock time above the recording time
// and marks the pauses between runs, the header gives the date and the clock times of the first
// and last sample, the table of values has a column of clock time and marks each value taken while
// the monitor's feed had failed, and the logs and the doses the totals could not sum give each
// stamp with hours and clock time. The logs then also hold the committed entries the record file
// leaves out, marked as having no amount, note a drug or unit nobody chose, and the events follow
// the infusions. When they are not, the header says that clock times are not known and that a
// time led by "≈" was inferred, and the logs, the totals and the dose marks (drawn hollow) give the
// inferred times.
class RecordReport
{
public:
    // The record, and the path or name of its file; nothing is read from the file.
    RecordReport(const Record& record, const QString& recordPath);
    ~RecordReport();

    int pageCount() const;
    int chartPageCount() const { return charts.pageCount(); }
    // The first summary page: the values at the marks, then the totals.
    int summaryPage() const { return charts.pageCount(); }

    // Draws every page, starting a new page of the device for each; false when the device cannot
    // be painted on or refuses a page. The device's page layout is kept: reportPageLayout() is
    // what the report is made for, and any other page is filled at the same proportions.
    bool print(QPagedPaintDevice* device);
    // Draws one page onto a white device, scaled to fit it (a picture of the page).
    bool paintPage(QPaintDevice* device, int page);

private:
    void drawPage(QCPPainter& painter, int page, const QSize& deviceSize);
    void layOutLogs();
    int summaryPageCount() const;

    QString fileName;
    QStringList headerFields; // label, value, label, value, …
    QStringList ventilation;
    // The lines naming the patient on every page, the procedure and the signature's.
    QVector<FillInLine> patientLines;
    QString procedure;
    FillInLine signatureLine;
    ReportCharts charts;
    QVector<PrintedTable> summary; // values, drug totals, infusion totals
    QVector<QVector<TableSlice>> summaryColumns;
    // The audit trail, over the page's whole width on pages of its own after the summary; none
    // while nothing was changed.
    QVector<PrintedTable> changes;
    QVector<QVector<TableSlice>> changePages;
    std::array<LogColumn, 2> logs; // the infusions (and the events), the drugs
};

// A4 landscape with margins of 10 mm: the page the report is laid out for.
QPageLayout reportPageLayout();
