// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "history/history.h"

#include "charts/chartlink.h"
#include "charts/chartstyle.h"
#include "charts/cornerlabel.h"
#include "charts/dosedelegate.h"
#include "charts/logtablestyle.h"
#include "charts/recordmarks.h"
#include "history/recordinfo.h"
#include "record/drugmarks.h"
#include "record/recordreader.h"
#include "record/recordsummary.h"
#include "report/recordreport.h"
#include "report/reportpdf.h"

#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QMainWindow>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <qcustomplot.h>

#include <algorithm>

namespace {

void fillTable(QTableWidget* table, const QVector<QStringList>& rows)
{
    const int shown = std::min<qsizetype>(rows.size(), table->rowCount());
    for (int row = 0; row < shown; ++row) {
        // Fields beyond the last column are dropped; a short row fills the cells it has.
        const int cells = std::min<qsizetype>(rows[row].size(), table->columnCount());
        for (int column = 0; column < cells; ++column)
            table->setItem(row, column, new QTableWidgetItem(rows[row][column]));
    }
}

// Marks the amount cell of a committed row that the record file left out for want of an amount.
constexpr int noAmountRole = Qt::UserRole + 1;

// The committed rows of one table, in the window's order.
QVector<LogEntry> committedRows(const QVector<LogEntry>& logRows,
                                        LogEntry::Table kind)
{
    QVector<LogEntry> committed;
    for (const LogEntry& row : logRows) {
        if (row.table == kind)
            committed.append(row);
    }
    std::sort(committed.begin(), committed.end(),
              [](const LogEntry& a, const LogEntry& b) { return a.row < b.row; });
    return committed;
}

// Whether the record's rows of a table are the committed rows the file holds, one for one.
bool recordHoldsCommitted(const QVector<QStringList>& recorded,
                          const QVector<LogEntry>& committed)
{
    return std::count_if(committed.begin(), committed.end(), [](const LogEntry& row) {
               return row.inRecord;
           }) == recorded.size();
}

// Fills a log table with every committed row in the window's order: the record's rows with their
// fields as the file holds them, the rows it left out with the supplement's, and each stamp with
// hours and clock time.
void fillTableWithFullStamps(QTableWidget* table, const QVector<QStringList>& recorded,
                             const QVector<LogEntry>& committed, int stampColumn)
{
    const int amountColumn = stampColumn - 1;
    const int shown = std::min<qsizetype>(committed.size(), table->rowCount());
    int next = 0;
    for (int row = 0; row < shown; ++row) {
        const LogEntry& entry = committed[row];
        const QStringList fields = entry.inRecord ? recorded[next++] : entry.fields;
        for (int column = 0; column < stampColumn; ++column)
            table->setItem(row, column, new QTableWidgetItem(fields.value(column)));
        // The clock time, hours and minutes as wide as the file's m:ss, is what the column has
        // room for and what the anaesthesia's other papers are kept in; the time from the start
        // is in the tooltip.
        const QDateTime clock = entry.stamp.clockTime;
        auto* stamp = new QTableWidgetItem(clock.isValid() ? clock.toLocalTime().toString("HH:mm")
                                                           : stampText(entry.stamp));
        QStringList notes{"Od začátku záznamu " + stampText(entry.stamp)};
        if (entry.inRecord)
            notes << "v souboru záznamu " + fields.value(stampColumn);
        if (entry.original)
            notes << "opraveno, původně " + stampText(*entry.original);
        stamp->setToolTip(notes.join("; "));
        table->setItem(row, stampColumn, stamp);
        if (entry.inRecord)
            continue;
        QTableWidgetItem* amount = table->item(row, amountColumn);
        amount->setText("bez množství");
        amount->setData(noAmountRole, true);
        amount->setToolTip(
            "Zapsáno bez množství, proto v souboru záznamu chybí; řádek zachoval doplněk záznamu.");
        for (int column = 0; column <= stampColumn; ++column) {
            QTableWidgetItem* cell = table->item(row, column);
            QFont font = cell->font();
            font.setItalic(true);
            cell->setFont(font);
            cell->setForeground(QColor(110, 110, 110));
        }
    }
}

QCPGraph* addCurve(QCustomPlot* chart, VitalSign sign, const QVector<int>& series)
{
    QCPGraph* curve = addVitalCurve(chart, sign);
    setCurveValues(curve, series);
    return curve;
}

} // namespace

bool Ui_History::setupUi(QMainWindow* MainWindow, const QString& filename)
{
    build(MainWindow, filename);
    if (!load())
        return false;
    linkShownCharts();
    return true;
}

void Ui_History::setupUi(QMainWindow* MainWindow, const QString& filename, OperationRecord record)
{
    build(MainWindow, filename);
    show(std::move(record));
    linkShownCharts();
}

void Ui_History::build(QMainWindow* MainWindow, const QString& filename)
{
    this->filename = filename;
    table_row = 50;
    std::tie(centralwidget, gridLayout) =
        buildScreenFrame(MainWindow, "color:black;font-weight:bold");
    MainWindow->setFixedSize(1300, 600);
    centralwidget->setFixedSize(1300, 600);

    New = new QPushButton(centralwidget);
    New->setObjectName("New");
    New->setMinimumHeight(40);
    New->setStyleSheet("background-color:blue");
    gridLayout->addWidget(New, 0, 0);

    Print = new QPushButton(centralwidget);
    Print->setObjectName("Print");
    Print->setMinimumHeight(40);
    gridLayout->addWidget(Print, 0, 1);

    Graph_1 = new QCustomPlot(centralwidget);
    Graph_1->setObjectName("Graph_1");
    styleChart(Graph_1);
    stringaxis = Graph_1->xAxis;
    gridLayout->addWidget(Graph_1, 1, 0, 1, 5);
    recordInfo = addCornerLabel(Graph_1, "recordInfo", 2);

    Graph_2 = new QCustomPlot(centralwidget);
    Graph_2->setObjectName("Graph_2");
    Graph_2->setMaximumWidth(976);
    styleChart(Graph_2);
    stringaxis2 = Graph_2->xAxis;
    // The second chart is narrower, so each axis gets a ticker measured on itself.
    for (QCPAxis* axis : {stringaxis, stringaxis2})
        axis->setTicker(QSharedPointer<FittingTextTicker>::create(axis));
    gridLayout->addWidget(Graph_2, 2, 0, 1, 5);

    Table_1 = createInfusionTable(centralwidget, table_row);
    Table_1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    gridLayout->addWidget(Table_1, 1, 5);

    Table_2 = createDrugTable(centralwidget, table_row);
    gridLayout->addWidget(Table_2, 2, 5);
    showDosesWithUnits(Table_2, [this](int row) {
        const QTableWidgetItem* unit = Table_2->item(row, 0);
        const QTableWidgetItem* amount = Table_2->item(row, 2);
        if (amount && amount->data(noAmountRole).toBool())
            return QString();
        return unit ? unit->text() : QString();
    });

    retranslateUi(MainWindow);
    QObject::connect(New, &QPushButton::clicked, MainWindow, [this] { New_clicked(); });
    QObject::connect(Print, &QPushButton::clicked, MainWindow, [this] { Print_clicked(); });
    askForPrinter = [MainWindow](QPrinter* printer) {
        return QPrintDialog(printer, MainWindow).exec() == QDialog::Accepted;
    };
    reportPrintFailure = [MainWindow](const QString& reason) {
        QMessageBox::critical(MainWindow, "Tisk", "Záznam se nepodařilo vytisknout: " + reason);
    };

    addLegend(Graph_1);
    addLegend(Graph_2);
    time_short.clear();
}

void Ui_History::linkShownCharts()
{
    linkCharts(
        Graph_1, Graph_2, [this] { return wholeRecordingRange(count); },
        [initial = stringaxis->range()] { return initial; });
}

void Ui_History::retranslateUi(QMainWindow* MainWindow)
{
    MainWindow->setWindowTitle(QCoreApplication::translate("MainWindow", "Velmora"));
    New->setText(QCoreApplication::translate("MainWindow", "Nový"));
    Print->setText(QCoreApplication::translate("MainWindow", "Tisk"));
}

bool Ui_History::load()
{
    std::optional<OperationRecord> record = readRecordFile(filename);
    if (!record)
        return false;
    show(std::move(*record));
    return true;
}

void Ui_History::show(OperationRecord record)
{
    shownRecord = std::move(record);
    time_short = shownRecord.timeLabels;
    HR = shownRecord.HR;
    HR_SYS = shownRecord.SYS;
    HR_DIA = shownRecord.DIA;
    SpO2 = shownRecord.SpO2;
    ETCO2 = shownRecord.ETCO2;
    count = time_short.size();
    supplement = readShownSupplement();
    if (!supplement || !showLogWithFullStamps()) {
        fillTable(Table_1, shownRecord.infusions);
        fillTable(Table_2, shownRecord.drugs);
    }
    QString info = recordInfoText(filename, shownRecord);
    // Without its supplement the record is shown as it always was, and says so.
    const QString clockSpan = supplement ? clockSpanText(*supplement, count) : QString();
    if (!supplement)
        info.insert(info.indexOf('\n'), " · bez doplňku: časy hodin nejsou známy");
    else if (!clockSpan.isEmpty())
        info += " · " + clockSpan;
    setCornerText(recordInfo, info);
    const int secondsPerSample =
        supplement ? supplement->refreshPeriodSeconds : std::max(refreshPeriod(shownRecord), 1);
    drugMarkers = new DrugMarkers(Graph_1, 1.0 / secondsPerSample);
    drugMarkers->show(supplement ? drugMarks(supplement->logEntries) : drugMarks(shownRecord));
    plot();
    if (supplement)
        showSupplement();
}

// Both tables with the supplement's rows and full stamps, or neither.
bool Ui_History::showLogWithFullStamps()
{
    const QVector<LogEntry> infusions =
        committedRows(supplement->logEntries, LogEntry::Infusions);
    const QVector<LogEntry> drugs =
        committedRows(supplement->logEntries, LogEntry::Drugs);
    if (!recordHoldsCommitted(shownRecord.infusions, infusions) ||
        !recordHoldsCommitted(shownRecord.drugs, drugs))
        return false;
    fillTableWithFullStamps(Table_1, shownRecord.infusions, infusions,
                            LogEntry::fieldCount(LogEntry::Infusions));
    fillTableWithFullStamps(Table_2, shownRecord.drugs, drugs,
                            LogEntry::fieldCount(LogEntry::Drugs));
    return true;
}

std::optional<RecordSupplement> Ui_History::readShownSupplement() const
{
    QFile record(filename);
    if (!record.open(QIODevice::ReadOnly))
        return std::nullopt;
    return readSupplementFor(filename, record.readAll(), shownRecord.timeLabels.size());
}

void Ui_History::showSupplement()
{
    for (QCustomPlot* chart : {Graph_1, Graph_2}) {
        (new FeedFailureBands(chart, 1))->show(supplement->feedFailures);
        (new EventMarkers(chart, 1.0 / supplement->refreshPeriodSeconds))->show(supplement->events);
        chart->replot();
    }
}

void Ui_History::plot()
{
    const int n = time_short.size();
    xdict.clear();
    for (int i = 0; i < n; ++i)
        xdict.insert(xdict.cend(), i, time_short.at(i));
    for (QCPAxis* axis : {stringaxis, stringaxis2})
        axis->ticker().staticCast<QCPAxisTickerText>()->setTicks(xdict);

    // The range ends two samples short of the newest, so the newest lies beyond it.
    if (n > 15) {
        stringaxis->setRange(n - 15, n - 2);
        stringaxis2->setRange(n - 15, n - 2);
    }

    QCPGraph** curves[] = {&HR_line, &SYS_line, &DIA_line, &SpO2_line, &ETCO2_line};
    for (const VitalSignInfo& sign : vitalSigns())
        *curves[int(sign.sign)] =
            addCurve(sign.chart == 0 ? Graph_1 : Graph_2, sign.sign, shownRecord.*sign.series);

    for (QCustomPlot* chart : {Graph_1, Graph_2}) {
        // Without a set range the chart fits itself to all samples.
        if (n <= 15)
            chart->xAxis->rescale();
        chart->yAxis->rescale();
        chart->replot();
    }
}

void Ui_History::New_clicked()
{
    if (restart)
        restart();
}

void Ui_History::Print_clicked()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(reportPageLayout());
    printer.setDocName(QFileInfo(filename).fileName());
    // Printing to a file offers the record's own folder and name; the native format keeps a
    // printer, where there is one, as the dialog's first choice.
    printer.setOutputFileName(QFileInfo(pdfPathBeside(filename)).absoluteFilePath());
    printer.setOutputFormat(QPrinter::NativeFormat);
    if (!askForPrinter(&printer))
        return;
    // Printing to a PDF file writes it as velmora-report does, every write checked.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        QString reason;
        if (!writeReportPdf(shownRecord, filename, printer.outputFileName(), &reason))
            reportPrintFailure(reason);
        return;
    }
    if (!RecordReport(shownRecord, filename).print(&printer) ||
        printer.printerState() == QPrinter::Error)
        reportPrintFailure(printer.outputFileName().isEmpty()
                               ? QString("tiskárna %1 není dostupná.").arg(printer.printerName())
                               : QString("soubor %1 nelze zapsat.").arg(printer.outputFileName()));
}
