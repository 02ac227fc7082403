// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "recording/mainBase.h"

#include "record/recordwriter.h"
#include "recording/chartlink.h"
#include "recording/cornerlabel.h"
#include "recording/dosedelegate.h"
#include "recording/drugrowmarks.h"
#include "recording/logtablestate.h"
#include "recording/logtablestyle.h"
#include "recording/monitorexport.h"
#include "recording/notice.h"
#include "recording/recordingstatus.h"
#include "recording/selectorguard.h"
#include "recording/timelabels.h"
#include "recovery/recoverycopy.h"
#include "shell/base.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTime>
#include <QTimer>

#include <qcustomplot.h>

#include <algorithm>
#include <limits>

namespace {

const char* const monitorExportFile = "AS3DataExport.csv";

// Samples shown at once while the recording runs.
constexpr int visibleSamples = 15;

const QStringList units = {"%", "mg", QString::fromUtf8("\u03bcg")};
const QStringList drugs = {"Ephedrin",   "Novalgin",  "Noradrenalin", "Exacyl",    "Propofol",
                           "Thiopental", "Desfluran", "Serofluran",   "Isofluran", "O2",
                           "FiO2",       "N20",       "Vzduch"};

// Operating a row's selector makes that row current, so picking a drug stamps the row like a
// click into it would.
class SelectorFocus : public QObject
{
public:
    explicit SelectorFocus(QTableWidget* table) : QObject(table), table(table) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) {
            const QModelIndex cell = table->indexAt(static_cast<QWidget*>(watched)->pos());
            if (cell.isValid())
                table->setCurrentCell(cell.row(), cell.column());
        }
        return false;
    }

private:
    QTableWidget* table;
};

QString cellText(const QTableWidget* table, int row, int column)
{
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QString();
}

QString selectorText(const QTableWidget* table, int row, int column)
{
    return static_cast<const QComboBox*>(table->cellWidget(row, column))->currentText();
}

QString clockText()
{
    return QTime::currentTime().toString("HH:mm");
}

QPushButton* addButton(QWidget* parent, QGridLayout* layout, const char* name, int column,
                       const char* styleSheet)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setMinimumHeight(40);
    button->setStyleSheet(styleSheet);
    layout->addWidget(button, 0, column);
    return button;
}

QCustomPlot* addChart(QWidget* parent, QGridLayout* layout, const char* name, int row)
{
    auto* chart = new QCustomPlot(parent);
    chart->setObjectName(name);
    styleChart(chart);
    layout->addWidget(chart, row, 0, 1, 5);
    return chart;
}

} // namespace

Ui_MainWindow::Ui_MainWindow() = default;
Ui_MainWindow::~Ui_MainWindow() = default;

void Ui_MainWindow::setupUi(QMainWindow* MainWindow, const QString& interval,
                            const QStringList& vent)
{
    time_long = {0};
    time_short = QStringList{timeLabel(0)};
    started = false;
    this->vent = vent;
    this->interval = interval.trimmed().toInt();
    table_row = 50;

    std::tie(centralwidget, gridLayout) =
        buildScreenFrame(MainWindow, "color:black;font-weight:bold");
    MainWindow->setFixedSize(1300, 600);
    centralwidget->setFixedSize(1300, 600);

    Start = addButton(centralwidget, gridLayout, "Start", 0, "background-color:green");
    Stop = addButton(centralwidget, gridLayout, "Stop", 1, "background-color:red");
    New = addButton(centralwidget, gridLayout, "New", 2, "background-color:blue");
    Export = addButton(centralwidget, gridLayout, "Export", 3, "background-color:yellow");
    Time = new QLabel(centralwidget);
    Time->setObjectName("Time");
    Time->setMinimumHeight(75);
    Time->setStyleSheet("font-weight:bold;font:46px");
    Time->setAlignment(Qt::AlignCenter);
    gridLayout->addWidget(Time, 0, 5);

    Graph_1 = addChart(centralwidget, gridLayout, "Graph_1", 1);
    Graph_2 = addChart(centralwidget, gridLayout, "Graph_2", 2);
    stringaxis = Graph_1->xAxis;
    stringaxis_2 = Graph_2->xAxis;
    // Both charts span the same columns, so one ticker measured on the first serves both.
    xdict = QSharedPointer<FittingTextTicker>::create(stringaxis);
    stringaxis->setTicker(xdict);
    stringaxis_2->setTicker(xdict);
    status = addCornerLabel(Graph_1, "status");
    linkCharts(
        Graph_1, Graph_2, [this] { return wholeRecordingRange(time_short.size()); },
        [this] { return usualRange(); });

    buildTables();
    showDosesWithUnits(Table_2, [this](int row) { return selectorText(Table_2, row, 0); });
    markDrugRows(Table_2);

    retranslateUi(MainWindow);

    reportExportFailure = [MainWindow](const QString& reason) {
        QMessageBox::critical(MainWindow, "Export", "Záznam se nepodařilo uložit: " + reason);
    };
    QObject::connect(Start, &QPushButton::clicked, MainWindow, [this] { Start_clicked(); });
    QObject::connect(Stop, &QPushButton::clicked, MainWindow, [this] { Stop_clicked(); });
    QObject::connect(New, &QPushButton::clicked, MainWindow, [this] { New_clicked(); });
    QObject::connect(Export, &QPushButton::clicked, MainWindow, [this] { Export_clicked(); });
    QObject::connect(Table_1, &QTableWidget::currentCellChanged, MainWindow,
                     [this](int row) { Table_1_clicked(row); });
    QObject::connect(Table_2, &QTableWidget::currentCellChanged, MainWindow,
                     [this](int row) { Table_2_clicked(row); });

    statusClock = [] { return QDateTime::currentDateTimeUtc(); };
    recordingStatus = std::make_unique<RecordingStatus>(this->interval, monitorExportFile);
    recovery.reportFailure = [MainWindow](const QString& message) {
        showNotice(MainWindow, "Záchranná kopie", message);
    };
    watchLogTables(Table_1, Table_2, &tablesWatch,
                   [this] { recovery.keepTables(logTablesOf(Table_1, Table_2)); });
    showStatus();
}

void Ui_MainWindow::setupUi(QMainWindow* MainWindow, RecoveredRecording recovered)
{
    const OperationRecord& record = recovered.record;
    setupUi(MainWindow, record.ventilation.value(6), record.ventilation);
    restoreLogTables(Table_1, Table_2, recovered.tables);
    const int samples = sampleCount(record);
    time_short = record.timeLabels.mid(0, samples);
    time_long.resize(samples);
    for (int i = 0; i < samples; ++i)
        time_long[i] = qint64(i) * interval;
    HR_data = record.HR.mid(0, samples);
    SYS_data = record.SYS.mid(0, samples);
    DIA_data = record.DIA.mid(0, samples);
    SPo2_data = record.SpO2.mid(0, samples);
    ETCO2_data = record.ETCO2.mid(0, samples);

    prepareCharts();
    // The labels come with the first tick.
    if (samples > 1)
        showLabels();
    for (const auto& [curve, series] : curvesWithSeries()) {
        setCurveValues(curve, *series);
        for (const int value : *series)
            (curve->parentPlot() == Graph_1 ? range_1 : range_2).include(value);
    }
    range_1.apply(Graph_1->yAxis);
    range_2.apply(Graph_2->yAxis);
    Graph_1->replot();
    Graph_2->replot();
    started = true;
    recovery.adopt(std::move(recovered.copy));
    showStatus();
}

void Ui_MainWindow::buildTables()
{
    Table_1 = createInfusionTable(centralwidget, table_row);
    Table_1->setColumnWidth(0, 90);
    Table_1->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    Table_1->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    gridLayout->addWidget(Table_1, 1, 5);

    Table_2 = createDrugTable(centralwidget, table_row);
    auto* selectorFocus = new SelectorFocus(Table_2);
    for (int row = 0; row < table_row; ++row) {
        Choices_2 = new QComboBox();
        Choices_2->addItems(units);
        guardSelector(Choices_2);
        Choices_2->installEventFilter(selectorFocus);
        Table_2->setCellWidget(row, 0, Choices_2);
        Choices_1 = new QComboBox();
        Choices_1->addItems(drugs);
        guardSelector(Choices_1);
        Choices_1->installEventFilter(selectorFocus);
        Table_2->setCellWidget(row, 1, Choices_1);
    }
    gridLayout->addWidget(Table_2, 2, 5);
}

void Ui_MainWindow::retranslateUi(QMainWindow* MainWindow)
{
    auto tr = [](const char* text) { return QCoreApplication::translate("MainWindow", text); };
    MainWindow->setWindowTitle(tr("Velmora"));
    New->setText(tr("Nový"));
    Start->setText(tr("Start"));
    Stop->setText(tr("Stop"));
    Export->setText(tr("Export"));
    Time->setText(clockText());
}

void Ui_MainWindow::Start_clicked()
{
    if (started) {
        timer->start();
        parser();
        showStatus();
        return;
    }
    prepareCharts();
    parser();
    for (QVector<int>* series : {&HR_data, &SPo2_data, &ETCO2_data, &SYS_data, &DIA_data})
        *series = {0};
    drawSample();
    timer->start();
    started = true;
    recovery.begin(recordedSamples(), logTablesOf(Table_1, Table_2));
    showStatus();
}

// What the first Start sets up, and a recovered recording too: the visible range, the legends,
// the five curves without data and the timer of the sampling loop.
void Ui_MainWindow::prepareCharts()
{
    for (QCustomPlot* chart : {Graph_1, Graph_2}) {
        chart->xAxis->setRange(0, visibleSamples);
        addLegend(chart);
    }
    timer = std::make_unique<QTimer>();
    timer->setInterval(interval * 1000);
    HR_line = addVitalCurve(Graph_1, VitalSign::HR);
    SpO2_line = addVitalCurve(Graph_2, VitalSign::SpO2);
    ETCO2_line = addVitalCurve(Graph_2, VitalSign::ETCO2);
    SYS_line = addVitalCurve(Graph_1, VitalSign::SYS);
    DIA_line = addVitalCurve(Graph_1, VitalSign::DIA);
    QObject::connect(timer.get(), &QTimer::timeout, [this] { update_plot_data(); });
}

void Ui_MainWindow::Stop_clicked()
{
    if (started)
        timer->stop();
    recordingStatus->stopped();
    showStatus();
}

void Ui_MainWindow::New_clicked()
{
    // The new run is to offer this recording for recovery, so it lets go of the copy first.
    recovery.suspend();
    if (!restartProgram())
        recovery.resume();
}

// A failed write leaves the recording paused with all its data, so Export can simply be pressed
// again once the fault is mended.
void Ui_MainWindow::Export_clicked()
{
    Stop_clicked();
    if (!started) {
        recordingStatus->nothingToExport();
        showStatus();
        return;
    }
    const RecordSaveResult result =
        saveRecord(currentRecord(), QDir::currentPath(), QDateTime::currentDateTime());
    if (result.saved) {
        recovery.exported(time_short.size());
        recordingStatus->exported(QDir::current().relativeFilePath(result.path), statusClock());
        // Nothing else redraws the line while paused; it turns to a warning after a while.
        const qint64 warnAfter = 1000 * recordingStatus->pausedAfterExportWarnsAfterSeconds() + 1;
        QTimer::singleShot(int(std::min<qint64>(warnAfter, std::numeric_limits<int>::max())),
                           &tablesWatch, [this] { showStatus(); });
    } else {
        recordingStatus->exportFailed();
    }
    showStatus();
    if (!result.saved)
        reportExportFailure(result.reason);
}

// An infusion row counts once its name and amount cells hold items, a drug row once its amount
// cell does; an item emptied again still counts. Selectors are read as they stand now, and the
// unit is written as the selector shows it.
OperationRecord Ui_MainWindow::currentRecord() const
{
    OperationRecord record = recordedSamples();
    for (int row = 0; row < table_row; ++row) {
        if (Table_1->item(row, 0) && Table_1->item(row, 1))
            record.infusions.append(
                {cellText(Table_1, row, 0), cellText(Table_1, row, 1), cellText(Table_1, row, 2)});
        if (Table_2->item(row, 2))
            record.drugs.append({selectorText(Table_2, row, 0), selectorText(Table_2, row, 1),
                                 cellText(Table_2, row, 2), cellText(Table_2, row, 3)});
    }
    return record;
}

// The settings and the samples; the lists are shared, not copied.
OperationRecord Ui_MainWindow::recordedSamples() const
{
    OperationRecord record;
    record.ventilation = vent;
    record.timeLabels = time_short;
    record.HR = HR_data;
    record.SYS = SYS_data;
    record.DIA = DIA_data;
    record.SpO2 = SPo2_data;
    record.ETCO2 = ETCO2_data;
    return record;
}

void Ui_MainWindow::update_plot_data()
{
    time_long.append(time_long.last() + interval);
    time_short.append(timeLabel(time_long.last()));
    showClock();
    showLabels();
    HR_data.append(HR);
    SPo2_data.append(SpO2);
    ETCO2_data.append(ETCO2);
    SYS_data.append(SYS);
    DIA_data.append(DIA);
    // On disk before it is drawn.
    recovery.keepSamples(recordedSamples());
    parser();
    drawSample();
    showStatus();
}

// Gives the bottom axes the labels they lack and slides the visible range to the newest samples.
void Ui_MainWindow::showLabels()
{
    const int n = time_short.size();
    for (int index = xdict->ticks().size(); index < n; ++index)
        xdict->addTick(index, time_short[index]);
    if (n >= visibleSamples) {
        stringaxis->setRange(usualRange());
        stringaxis_2->setRange(usualRange());
    }
}

// The newest samples once there are enough of them, the first ones before.
QCPRange Ui_MainWindow::usualRange() const
{
    const int n = time_short.size();
    return n >= visibleSamples ? QCPRange(n - visibleSamples, n) : QCPRange(0, visibleSamples);
}

// Each curve with its series, in the order the curves are drawn.
std::array<std::pair<QCPGraph*, const QVector<int>*>, 5> Ui_MainWindow::curvesWithSeries() const
{
    return {{{HR_line, &HR_data},
             {SpO2_line, &SPo2_data},
             {ETCO2_line, &ETCO2_data},
             {SYS_line, &SYS_data},
             {DIA_line, &DIA_data}}};
}

void Ui_MainWindow::parser()
{
    const MonitorRead read = readMonitorExport(monitorExportFile);
    recordingStatus->monitorRead(read, statusClock());
    if (read.headerOnly)
        Stop_clicked();
    HR = read.reading.HR;
    SYS = read.reading.SYS;
    DIA = read.reading.DIA;
    SpO2 = read.reading.SpO2;
    ETCO2 = read.reading.ETCO2;
}

void Ui_MainWindow::showStatus()
{
    const RecordingPhase phase = !started            ? RecordingPhase::NotStarted
                                 : timer->isActive() ? RecordingPhase::Running
                                                     : RecordingPhase::Paused;
    const StatusLine line = recordingStatus->line(phase, statusClock());
    setCornerText(status, line.text, line.kind == StatusKind::Warning);
}

void Ui_MainWindow::showClock()
{
    const QString now = clockText();
    if (Time->text() != now)
        Time->setText(now);
}

// Adds the newest sample of every series to its curve and refits the vertical ranges; the
// curves keep all earlier samples, so a tick costs the same however long the recording runs.
void Ui_MainWindow::drawSample()
{
    const int index = HR_data.size() - 1;
    for (const auto& [curve, series] : curvesWithSeries()) {
        curve->addData(index, series->last());
        (curve->parentPlot() == Graph_1 ? range_1 : range_2).include(series->last());
    }
    range_1.apply(Graph_1->yAxis);
    range_2.apply(Graph_2->yAxis);
    Graph_1->replot();
    Graph_2->replot();
}

void Ui_MainWindow::Table_1_clicked(int row)
{
    stamp(Table_1, row, 2);
}

void Ui_MainWindow::Table_2_clicked(int row)
{
    stamp(Table_2, row, 3);
}

// A row gets the newest time label the first time it becomes current, and keeps it.
void Ui_MainWindow::stamp(QTableWidget* table, int row, int timeColumn)
{
    if (row < 0 || table->item(row, timeColumn))
        return;
    auto* item = new QTableWidgetItem(time_short.last());
    item->setFlags(Qt::ItemIsEnabled);
    table->setItem(row, timeColumn, item);
}
