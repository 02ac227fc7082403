// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "recording/mainBase.h"

#include "charts/artefactdialog.h"
#include "charts/chartlink.h"
#include "charts/cornerlabel.h"
#include "charts/dosedelegate.h"
#include "charts/logtablestyle.h"
#include "record/recordreading.h"
#include "recording/caseform.h"
#include "recording/drugrowmarks.h"
#include "recording/eventcontrols.h"
#include "recording/logtableview.h"
#include "recording/notice.h"
#include "recording/selectorguard.h"
#include "recording/stamptimedialog.h"
#include "recovery/recoverycopy.h"
#include "report/reportpdf.h"
#include "session/logentries.h"
#include "shell/signingdialogs.h"
#include "signing/recordsigning.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <qcustomplot.h>

#include <algorithm>
#include <limits>

namespace {

// Samples shown at once while the recording runs.
constexpr int visibleSamples = 15;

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

QString selectorText(const QTableWidget* table, int row, int column)
{
    return static_cast<const QComboBox*>(table->cellWidget(row, column))->currentText();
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
    session = RecordingSession(workingFolder, interval.trimmed().toInt(), vent);
    table_row = 50;

    std::tie(centralwidget, gridLayout) =
        buildScreenFrame(MainWindow, "color:black;font-weight:bold");
    MainWindow->setFixedSize(1300, 600);
    centralwidget->setFixedSize(1300, 600);

    Start = addButton(centralwidget, gridLayout, "Start", 0, "background-color:green");
    Stop = addButton(centralwidget, gridLayout, "Stop", 1, "background-color:red");
    New = addButton(centralwidget, gridLayout, "New", 2, "background-color:blue");
    Export = addButton(centralwidget, gridLayout, "Export", 3, "background-color:yellow");
    Sign = addButton(centralwidget, gridLayout, "Sign", 4, "");
    Sign->setEnabled(false);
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
    events = new EventControls(MainWindow, charts(), session);
    // Marks go to the session, which keeps them in the copy and has the curves drawn again.
    const ArtefactMenuActions artefactActions{
        [this](int sample) { return time_short.value(sample); },
        [this](const ArtefactRequest& request, QString* reason) {
            return session.markArtefact(request, reason).has_value();
        },
        [this](qint64 id) { session.withdrawArtefact(id); }};
    events->extendChartMenu = [this, artefactActions](QMenu* menu, QCustomPlot* chart,
                                                      const QPoint& pos) {
        addArtefactItems(menu, chart, pos, HR_data.size(), session.artefacts(), true,
                         artefactActions);
    };
    session.artefactsChanged = [this] { drawAllSamples(); };
    for (QCustomPlot* chart : charts())
        markArtefactsByShiftDrag(
            chart, [this] { return int(HR_data.size()); },
            [this, chart, artefactActions](int first, int last) {
                askForArtefact(chart->window(), first, last, HR_data.size(),
                               artefactActions.sampleText, artefactActions.mark);
            });
    addCaseButton(MainWindow, Graph_1, events->button, session);
    drugMarkers = new DrugMarkers(Graph_1, 1.0 / std::max(session.refreshPeriod(), 1));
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
    QObject::connect(Sign, &QPushButton::clicked, MainWindow, [this] { Sign_clicked(); });
    askForSigningPassword = [MainWindow] { return askSigningPassword(MainWindow); };
    session.askAmendmentReason = [MainWindow](const QString& change) {
        return askAmendmentReason(MainWindow, change);
    };
    reportSigning = [MainWindow](bool signedNow, const QString& message) {
        tellSigningResult(MainWindow, signedNow, message);
    };
    QObject::connect(Table_1, &QTableWidget::currentCellChanged, MainWindow,
                     [this](int row) { Table_1_clicked(row); });
    QObject::connect(Table_2, &QTableWidget::currentCellChanged, MainWindow,
                     [this](int row) { Table_2_clicked(row); });
    for (QTableWidget* table : {Table_1, Table_2}) {
        table->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(table, &QWidget::customContextMenuRequested, MainWindow,
                         [this, table](const QPoint& pos) { showRowMenu(table, pos); });
    }

    session.stateChanged = [this](RecordingSession::State) { followSession(); };
    recovery.reportFailure = [MainWindow](const QString& message) {
        showNotice(MainWindow, "Záchranná kopie", message);
    };
    logView = std::make_unique<LogTableView>(
        Table_1, Table_2, &tablesWatch, session.logBook(),
        [this](const LogChange& change) { return session.changeLog(change); });
    session.logChanged = [this](const LogChange& change) { showLogChange(change); };
    showStatus();
}

void Ui_MainWindow::setupUi(QMainWindow* MainWindow, RecoveredRecording recovered)
{
    setupUi(MainWindow, recovered.record.ventilation.value(6), recovered.record.ventilation);
    for (const LogBookEntry& entry : recovered.log.entries())
        logView->show(entry);
    prepareCharts();
    session.continueRecovered(std::move(recovered));
    // The labels come with the first tick.
    if (time_short.size() > 1)
        showLabels();
    for (FeedFailureBands* bands : feedBands)
        bands->show(session.feedFailures());
    events->showEvents();
    showDrugMarks();
    drawAllSamples();
    showStatus();
}

void Ui_MainWindow::drawAllSamples()
{
    const std::array<QCPGraph*, 5> curve = curves();
    ranges = {};
    for (const VitalSignInfo& sign : vitalSigns()) {
        const VitalSign marked = sign.sign;
        // A sign gets its artefact points with its first mark.
        QCPGraph*& points = artefactPoints[int(marked)];
        if (!points && hasArtefacts(session.artefacts(), marked))
            points = addArtefactPoints(charts()[sign.chart], marked);
        setCurveValues(
            curve[int(marked)], session.samples().*sign.series, points,
            [this, marked](int sample) { return isArtefact(session.artefacts(), marked, sample); });
        const QSharedPointer<QCPGraphDataContainer> data = curve[int(marked)]->data();
        for (auto value = data->constBegin(); value != data->constEnd(); ++value)
            ranges[sign.chart].include(value->value);
    }
    fitAndDraw();
}

void Ui_MainWindow::showLogChange(const LogChange& change)
{
    if (const LogBookEntry* entry = session.logBook().entryAt(change.table, change.row))
        logView->show(*entry);
    showDrugMarks();
    showStatus();
}

void Ui_MainWindow::showDrugMarks()
{
    // Most log changes (a name, a stamp, a selector of a row without a dose) move no mark; a
    // replot of a day's chart at every keystroke would cost more than the edit itself.
    QVector<DrugMark> marks = drugMarks(session.logBook().supplementEntries());
    if (marks == drugMarkers->marks())
        return;
    drugMarkers->show(marks);
    Graph_1->replot(QCustomPlot::rpQueuedReplot);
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
        Choices_2->addItems(unitChoices());
        guardSelector(Choices_2);
        Choices_2->installEventFilter(selectorFocus);
        Table_2->setCellWidget(row, 0, Choices_2);
        Choices_1 = new QComboBox();
        Choices_1->addItems(drugChoices());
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
    Sign->setText(tr("Podepsat záznam"));
    Time->setText(clockText());
}

// A resume restarts the timer, so the next tick comes one full period after the press.
void Ui_MainWindow::Start_clicked()
{
    if (started) {
        // A signed record goes on only when the anaesthetist says why.
        if (session.start() && session.isRecording())
            timer->start();
        showStatus();
        return;
    }
    prepareCharts();
    session.start();
    drawSample();
    showStatus();
}

// What the first Start sets up, and a recovered recording too: the visible range, the legends,
// the five curves without data and the timer of the sampling loop.
void Ui_MainWindow::prepareCharts()
{
    for (int chart = 0; chart < 2; ++chart) {
        charts()[chart]->xAxis->setRange(0, visibleSamples);
        addLegend(charts()[chart]);
        feedBands[chart] = new FeedFailureBands(charts()[chart], 1);
    }
    timer = std::make_unique<QTimer>();
    timer->setInterval(interval * 1000);
    QCPGraph** curve[] = {&HR_line, &SYS_line, &DIA_line, &SpO2_line, &ETCO2_line};
    for (const VitalSignInfo& sign : vitalSigns())
        *curve[int(sign.sign)] = addVitalCurve(charts()[sign.chart], sign.sign);
    QObject::connect(timer.get(), &QTimer::timeout, [this] { update_plot_data(); });
}

// The timer runs exactly while the session records.
void Ui_MainWindow::followSession()
{
    if (!timer)
        return;
    if (!session.isRecording())
        timer->stop();
    else if (!timer->isActive())
        timer->start();
}

void Ui_MainWindow::Stop_clicked()
{
    session.stop();
    showStatus();
}

void Ui_MainWindow::New_clicked()
{
    if (!restart)
        return;
    // The new run is to offer this recording for recovery, so it lets go of the copy first.
    recovery.suspend();
    if (!restart())
        recovery.resume();
}

// A failed write leaves the recording paused with all its data, so Export can simply be pressed
// again once the fault is mended.
void Ui_MainWindow::Export_clicked()
{
    QString reason;
    const std::optional<QString> path = session.exportRecord(&reason);
    const bool saved = path.has_value();
    if (saved) {
        exportedPath = *path;
        Sign->setEnabled(true);
        // Nothing else redraws the line while paused; it turns to a warning after a while. A
        // coarse timer may fire early, before the line has turned.
        const qint64 warnAfter = 1000 * session.pausedAfterExportWarnsAfterSeconds() + 100;
        QTimer::singleShot(int(std::min<qint64>(warnAfter, std::numeric_limits<int>::max())),
                           Qt::PreciseTimer, &tablesWatch, [this] { showStatus(); });
    }
    showStatus();
    if (!saved && !reason.isEmpty())
        reportExportFailure(reason);
}

// Signs what the last Export wrote, read back from its files, so that the signature is of the
// record kept; only while the window shows what it wrote. The session then treats every later
// change as an amendment and carries the sign-off into the next export.
void Ui_MainWindow::Sign_clicked()
{
    QString reason;
    std::optional<Record> record;
    const auto print = [this](const Record& shown, QString* why) {
        return reportPdf(shown, exportedPath, why);
    };
    if (!session.holdsLastExport(&reason) || !(record = readRecordAt(exportedPath, &reason)) ||
        !signRecordAsConfigured(exportedPath, *record, print, askForSigningPassword, &reason)) {
        reportSigning(false, "Záznam se nepodařilo podepsat: " + reason);
        return;
    }
    // Nothing changed while it was signed: the window waited for the signing.
    session.adoptSignOffs(record->facts.signOffs);
    reportSigning(true, "Záznam podepsán: " + QDir::toNativeSeparators(signedPdfPathFor(
                                                  exportedPath, record->facts.signOffs.size())));
}

OperationRecord Ui_MainWindow::currentRecord() const
{
    return session.record().file;
}

void Ui_MainWindow::update_plot_data()
{
    session.tick();
    showClock();
    showLabels();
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

std::array<QCPGraph*, 5> Ui_MainWindow::curves() const
{
    return {HR_line, SYS_line, DIA_line, SpO2_line, ETCO2_line};
}

void Ui_MainWindow::parser()
{
    session.readMonitor();
}

void Ui_MainWindow::showStatus()
{
    const StatusLine line = session.statusLine();
    setCornerText(status, line.text, line.kind == StatusKind::Warning);
}

void Ui_MainWindow::showClock()
{
    const QString now = clockText();
    if (Time->text() != now)
        Time->setText(now);
}

QString Ui_MainWindow::clockText() const
{
    return session.now().toLocalTime().toString("HH:mm");
}

// Adds the newest sample of every series to its curve and refits the vertical ranges; the
// curves keep all earlier samples, so a tick costs the same however long the recording runs.
void Ui_MainWindow::drawSample()
{
    const int index = HR_data.size() - 1;
    const std::array<QCPGraph*, 5> curve = curves();
    for (const VitalSignInfo& sign : vitalSigns()) {
        const double value = curveValue((session.samples().*sign.series).last());
        curve[int(sign.sign)]->addData(index, value);
        ranges[sign.chart].include(value);
    }
    for (FeedFailureBands* bands : feedBands)
        bands->show(session.feedFailures());
    fitAndDraw();
}

void Ui_MainWindow::fitAndDraw()
{
    for (int chart = 0; chart < 2; ++chart) {
        ranges[chart].apply(charts()[chart]->yAxis);
        charts()[chart]->replot();
    }
}

std::array<QCustomPlot*, 2> Ui_MainWindow::charts() const
{
    return {Graph_1, Graph_2};
}

void Ui_MainWindow::Table_1_clicked(int row)
{
    stamp(LogEntry::Infusions, row);
}

void Ui_MainWindow::Table_2_clicked(int row)
{
    stamp(LogEntry::Drugs, row);
}

// A row gets the newest time label the first time it becomes current, and keeps it.
void Ui_MainWindow::stamp(LogEntry::Table table, int row)
{
    if (row >= 0)
        session.changeLog(LogChange::begin(table, row));
}

// The time cell stays read-only; a stamp is corrected only on purpose, from its row's menu.
void Ui_MainWindow::showRowMenu(QTableWidget* table, const QPoint& pos)
{
    const int row = table->indexAt(pos).row();
    if (row < 0)
        return;
    const LogEntry::Table logTable = table == Table_1 ? LogEntry::Infusions : LogEntry::Drugs;
    const LogBookEntry* entry = session.logBook().entryAt(logTable, row);
    const std::optional<SupplementStamp> stamp =
        entry && entry->stampKnown() ? entry->stamp : std::nullopt;
    auto* menu = new QMenu(table);
    menu->setObjectName("rowMenu");
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* correct = menu->addAction("Opravit čas…", menu, [this, table, logTable, row, stamp] {
        askForStampTime(table->window(), session, *stamp,
                        [this, logTable, row](qint64 seconds, QString* reason) {
                            return session.changeLog(
                                LogChange::correctStamp(logTable, row, seconds), reason);
                        });
    });
    correct->setObjectName("correctStamp");
    correct->setEnabled(stamp.has_value());
    menu->popup(table->viewport()->mapToGlobal(pos));
}
