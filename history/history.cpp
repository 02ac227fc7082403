// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "history/history.h"

#include "charts/chartlink.h"
#include "charts/chartstyle.h"
#include "charts/cornerlabel.h"
#include "charts/dosedelegate.h"
#include "charts/logtablestyle.h"
#include "charts/recordmarks.h"
#include "fhir/fhirbundle.h"
#include "fhir/fhirsending.h"
#include "record/drugmarks.h"
#include "record/fluidbalance.h"
#include "record/recordclock.h"
#include "record/recordinfo.h"
#include "record/recordreading.h"
#include "record/recordsummary.h"
#include "report/recordreport.h"
#include "report/reportpdf.h"
#include "session/clock.h"
#include "shell/signingdialogs.h"
#include "signing/recordsigning.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Marks the amount cell of a committed row that the record file left out for want of an amount.
constexpr int noAmountRole = Qt::UserRole + 1;
// Marks the amount cell of a drug row whose unit nobody chose.
constexpr int unitNotChosenRole = Qt::UserRole + 2;

// Fills a log table with the record's entries of one log in the window's order: their fields,
// the entries the file left out marked as having no amount, and each stamp as the clock time
// or, where that is not known, the recording time.
void fillLogTable(QTableWidget* table, const Record& record, LogEntry::Table log,
                  const QVector<QStringList>& fileRows)
{
    const QVector<LogEntry> entries = logInTableOrder(record.facts.logEntries, log);
    const int stampColumn = LogEntry::fieldCount(log);
    const int amountColumn = stampColumn - 1;
    const int shown = std::min<qsizetype>(entries.size(), table->rowCount());
    int fileRow = 0;
    for (int row = 0; row < shown; ++row) {
        const LogEntry& entry = entries[row];
        // A row of the file is shown with the fields it has, as it always was.
        const QStringList fileFields = entry.inRecord ? fileRows.value(fileRow++) : QStringList();
        const int fields =
            entry.inRecord ? std::min<qsizetype>(fileFields.size(), stampColumn) : stampColumn;
        for (int column = 0; column < fields; ++column)
            table->setItem(row, column, new QTableWidgetItem(entry.fields.value(column)));
        if (entry.inRecord && fileFields.size() <= stampColumn)
            continue;
        // The clock time, hours and minutes as wide as the file's m:ss, is what the column has
        // room for and what the anaesthesia's other papers are kept in; the time from the start
        // is in the tooltip.
        const QString clock = clockText(entry.stamp.clockTime, record.facts.utcOffsetSeconds);
        auto* stamp = new QTableWidgetItem(clock.isEmpty() ? entryStampText(record, entry) : clock);
        QStringList notes;
        if (entry.stamp.elapsedSeconds >= 0)
            notes << "Od začátku záznamu " + recordStampText(record, entry.stamp);
        if (entry.inRecord)
            notes << "v souboru záznamu " + fileFields.value(stampColumn);
        if (entry.original)
            notes << "opraveno, původně " + recordStampText(record, *entry.original);
        if (!record.timesKnown)
            notes << inferredTimesNote();
        stamp->setToolTip(notes.join("; "));
        table->setItem(row, stampColumn, stamp);
        // The dose says what of it nobody chose, the tooltip whole where the cell is too narrow.
        const QString unchosen = log == LogEntry::Drugs ? unchosenText(entry) : QString();
        QTableWidgetItem* dose = table->item(row, amountColumn);
        if (entry.inRecord && dose && !unchosen.isEmpty()) {
            dose->setData(unitNotChosenRole, entry.unitNeverChosen);
            dose->setToolTip(drugDoseText(entry));
        }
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

} // namespace

bool Ui_History::setupUi(QMainWindow* MainWindow, const QString& filename)
{
    build(MainWindow, filename);
    if (!load())
        return false;
    linkShownCharts();
    return true;
}

void Ui_History::setupUi(QMainWindow* MainWindow, const QString& filename, Record record)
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

    Fhir = new QPushButton(centralwidget);
    Fhir->setObjectName("Fhir");
    Fhir->setMinimumHeight(40);
    gridLayout->addWidget(Fhir, 0, 2);

    Send = new QPushButton(centralwidget);
    Send->setObjectName("Send");
    Send->setMinimumHeight(40);
    gridLayout->addWidget(Send, 0, 3);

    Sign = new QPushButton(centralwidget);
    Sign->setObjectName("Sign");
    Sign->setMinimumHeight(40);
    gridLayout->addWidget(Sign, 0, 4);

    Changes = new QPushButton(centralwidget);
    Changes->setObjectName("Changes");
    Changes->setMinimumHeight(40);
    gridLayout->addWidget(Changes, 0, 5);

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
        if (amount && amount->data(unitNotChosenRole).toBool())
            return QString("(jednotka nevybrána)");
        return unit ? unit->text() : QString();
    });

    retranslateUi(MainWindow);
    QObject::connect(New, &QPushButton::clicked, MainWindow, [this] { New_clicked(); });
    QObject::connect(Print, &QPushButton::clicked, MainWindow, [this] { Print_clicked(); });
    QObject::connect(Fhir, &QPushButton::clicked, MainWindow, [this] { Fhir_clicked(); });
    QObject::connect(Send, &QPushButton::clicked, MainWindow, [this] { Send_clicked(); });
    QObject::connect(Sign, &QPushButton::clicked, MainWindow, [this] { Sign_clicked(); });
    QObject::connect(Changes, &QPushButton::clicked, MainWindow, [this] { Changes_clicked(); });
    askForPrinter = [MainWindow](QPrinter* printer) {
        return QPrintDialog(printer, MainWindow).exec() == QDialog::Accepted;
    };
    reportPrintFailure = [MainWindow](const QString& reason) {
        QMessageBox::critical(MainWindow, "Tisk", "Záznam se nepodařilo vytisknout: " + reason);
    };
    reportFhir = [MainWindow](bool saved, const QString& message) {
        if (saved)
            QMessageBox::information(MainWindow, "FHIR", message);
        else
            QMessageBox::critical(MainWindow, "FHIR", message);
    };
    askForSigningPassword = [MainWindow] { return askSigningPassword(MainWindow); };
    reportSigning = [MainWindow](bool signedNow, const QString& message) {
        tellSigningResult(MainWindow, signedNow, message);
    };

    reportArtefactFailure = [MainWindow](const QString& reason) {
        QMessageBox::critical(MainWindow, "Artefakt", reason);
    };
    askAmendmentReason = [MainWindow](const QString& change) {
        return ::askAmendmentReason(MainWindow, change);
    };
    for (QCustomPlot* chart : {Graph_1, Graph_2}) {
        chart->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(chart, &QWidget::customContextMenuRequested, MainWindow,
                         [this, chart](const QPoint& pos) { showChartMenu(chart, pos); });
        markArtefactsByShiftDrag(
            chart, [this] { return shown.timesKnown ? count : 0; },
            [this, chart](int first, int last) {
                const ArtefactMenuActions actions = artefactActions();
                askForArtefact(chart->window(), first, last, count, actions.sampleText,
                               actions.mark);
            });
    }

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
    Fhir->setText(QCoreApplication::translate("MainWindow", "FHIR"));
    Send->setText(QCoreApplication::translate("MainWindow", "Odeslat"));
    Sign->setText(QCoreApplication::translate("MainWindow", "Podepsat záznam"));
}

bool Ui_History::load()
{
    std::optional<Record> record = readRecordAt(filename);
    if (!record)
        return false;
    show(std::move(*record));
    return true;
}

void Ui_History::show(Record record)
{
    shown = std::move(record);
    const OperationRecord& file = shown.file;
    time_short = file.timeLabels;
    HR = file.HR;
    HR_SYS = file.SYS;
    HR_DIA = file.DIA;
    SpO2 = file.SpO2;
    ETCO2 = file.ETCO2;
    count = time_short.size();
    fillLogTable(Table_1, shown, LogEntry::Infusions, file.infusions);
    fillLogTable(Table_2, shown, LogEntry::Drugs, file.drugs);
    showHeader();
    drugMarkers = new DrugMarkers(Graph_1, 1.0 / shown.facts.refreshPeriodSeconds);
    drugMarkers->show(drugMarks(shown));
    plot();
    if (shown.timesKnown)
        showSupplement();
    showChanges();
}

void Ui_History::showHeader()
{
    const OperationRecord& file = shown.file;
    QString info = recordInfoText(filename, file);
    // Without its supplement the record is shown as it always was, and says so.
    const QString clockSpan =
        shown.timesKnown ? clockRangeText(shown.facts, count, "–") : QString();
    // A supplement refused says why, as the user is to know that the record was edited or the
    // supplement damaged; none at all is how records of other writers come.
    const QString refusal = supplementRefusalNote(shown);
    if (!shown.timesKnown)
        info.insert(info.indexOf('\n'),
                    refusal.isEmpty()
                        ? " · bez doplňku: časy hodin nejsou známy"
                        : " · doplněk nepoužit: " + refusal + " – časy hodin nejsou známy");
    else if (!clockSpan.isEmpty())
        info += " · " + clockSpan;
    const FluidBalance balance = fluidBalance(file.infusions, shown.facts.events);
    if (balance.known)
        info.insert(info.indexOf('\n'), " · bilance: " + fluidBalanceText(balance));
    // The patient and the procedure lead, so that they stay when the line is cut in its middle.
    const CaseFacts& known = shown.facts.caseFacts;
    QStringList named{casePatientLine(known), known.procedure};
    named.removeAll(QString());
    if (!named.isEmpty())
        info.prepend(named.join(" · ") + " · ");
    // The last sign-off, and whether the facts changed since, close the header.
    const QString signOff = signOffText(shown);
    if (!signOff.isEmpty())
        info += " · " + signOff;
    setCornerText(recordInfo, info);
}

void Ui_History::showChanges()
{
    const QVector<RecordChange>& changes = shown.facts.changes;
    Changes->setText(QString("Změny záznamu (%1)").arg(changes.size()));
    Changes->setEnabled(!changes.isEmpty());
    QStringList lines;
    for (const RecordChange& change : changesInClockOrder(changes))
        lines << recordChangeLine(change, shown.facts.utcOffsetSeconds);
    Changes->setToolTip(lines.join('\n'));
}

void Ui_History::Changes_clicked()
{
    auto* dialog = new QDialog(Changes->window());
    dialog->setObjectName("ChangesDialog");
    dialog->setWindowTitle("Změny záznamu");
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    auto* list = new QListWidget(dialog);
    list->setObjectName("ChangeList");
    for (const RecordChange& change : changesInClockOrder(shown.facts.changes))
        list->addItem(recordChangeLine(change, shown.facts.utcOffsetSeconds));
    list->setMinimumWidth(720);
    layout->addWidget(list);
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    QObject::connect(close, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(close);
    dialog->open();
}

void Ui_History::showSupplement()
{
    for (QCustomPlot* chart : {Graph_1, Graph_2}) {
        (new FeedFailureBands(chart, 1))->show(shown.facts.feedFailures);
        (new EventMarkers(chart, 1.0 / shown.facts.refreshPeriodSeconds))->show(shown.facts.events);
        for (const RecordingPause& pause : recordingPauses(shown.facts))
            markPause(chart, pause, shown.facts.refreshPeriodSeconds,
                      1.0 / shown.facts.refreshPeriodSeconds, chart->font());
        chart->replot();
    }
}

void Ui_History::plot()
{
    const int n = time_short.size();
    xdict.clear();
    for (int i = 0; i < n; ++i)
        xdict.insert(xdict.cend(), i, time_short.at(i));
    // The file's labels repeat every hour; the axis says the clock time where the supplement
    // gives it and the recording time with its hours, so no two labels read the same.
    const int period = shown.facts.refreshPeriodSeconds;
    const auto clock =
        shown.timesKnown ? std::make_shared<const RecordSupplement>(shown.facts) : nullptr;
    for (QCPAxis* axis : {stringaxis, stringaxis2}) {
        const auto ticker = axis->ticker().staticCast<FittingTextTicker>();
        ticker->setTicks(xdict);
        ticker->setLabels([clock, period](double tick) {
            return timeAxisText(clock.get(), std::llround(tick) * period, true);
        });
    }

    // The range ends two samples short of the newest, so the newest lies beyond it.
    if (n > 15) {
        stringaxis->setRange(n - 15, n - 2);
        stringaxis2->setRange(n - 15, n - 2);
    }

    QCPGraph** curves[] = {&HR_line, &SYS_line, &DIA_line, &SpO2_line, &ETCO2_line};
    for (const VitalSignInfo& sign : vitalSigns())
        *curves[int(sign.sign)] = addVitalCurve(sign.chart == 0 ? Graph_1 : Graph_2, sign.sign);
    drawValues();

    // Without a set range the chart fits itself to all samples.
    if (n <= 15) {
        for (QCustomPlot* chart : {Graph_1, Graph_2})
            chart->xAxis->rescale();
    }
    fitValues();
}

void Ui_History::drawValues()
{
    QCPGraph* const curves[] = {HR_line, SYS_line, DIA_line, SpO2_line, ETCO2_line};
    for (const VitalSignInfo& sign : vitalSigns()) {
        const VitalSign marked = sign.sign;
        // A sign gets its artefact points with its first mark.
        QCPGraph*& points = artefactPoints[int(marked)];
        if (!points && hasArtefacts(shown.facts.artefacts, marked))
            points = addArtefactPoints(sign.chart == 0 ? Graph_1 : Graph_2, marked);
        setCurveValues(curves[int(marked)], shown.file.*sign.series, artefactPoints[int(marked)],
                       [this, marked](int sample) {
                           return isArtefact(shown.facts.artefacts, marked, sample);
                       });
    }
}

void Ui_History::fitValues()
{
    for (QCustomPlot* chart : {Graph_1, Graph_2}) {
        fitValueRange(chart->yAxis);
        keepValueMargins(chart->yAxis);
        chart->replot();
    }
}

void Ui_History::showChartMenu(QCustomPlot* chart, const QPoint& pos)
{
    auto* menu = new QMenu(chart);
    menu->setObjectName("chartMenu");
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The mark is kept in the supplement; a record read without one has nowhere to keep it.
    addArtefactItems(menu, chart, pos, count, shown.facts.artefacts, shown.timesKnown,
                     artefactActions());
    if (menu->isEmpty())
        delete menu;
    else
        menu->popup(chart->mapToGlobal(pos));
}

ArtefactMenuActions Ui_History::artefactActions()
{
    const int period = shown.facts.refreshPeriodSeconds;
    const auto clock =
        shown.timesKnown ? std::make_shared<const RecordSupplement>(shown.facts) : nullptr;
    // A mark is a change of the record: the trail and, after a sign-off, the header tell of it.
    const auto redraw = [this] {
        drawValues();
        fitValues();
        showHeader();
        showChanges();
    };
    return {
        [clock, period](int at) { return timeAxisText(clock.get(), qint64(at) * period, true); },
        [this, redraw](const ArtefactRequest& request, QString* reason) {
            if (!markArtefactBeside(filename, shown, request, clockNow(), reason))
                return false;
            redraw();
            return true;
        },
        // A withdrawal from a signed record is an amendment, made with its own reason; a mark
        // has one already.
        [this, redraw](qint64 id) {
            QString why;
            const std::optional<QString> subject = withdrawableArtefactSubject(
                shown.facts.artefacts, id, shown.facts.refreshPeriodSeconds);
            if (!shown.facts.signOffs.isEmpty() && subject) {
                const std::optional<QString> given = askAmendmentReason(
                    recordChangeKindText(RecordChange::Kind::ArtefactWithdrawn) + ": " + *subject);
                if (!given || given->trimmed().isEmpty())
                    return;
                why = given->trimmed();
            }
            QString reason;
            if (withdrawArtefactBeside(filename, shown, id, clockNow(), why, &reason))
                redraw();
            else
                reportArtefactFailure("Označení artefaktu se nepodařilo zrušit: " + reason);
        }};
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
        if (!writeReportPdf(shown, filename, printer.outputFileName(), &reason))
            reportPrintFailure(reason);
        return;
    }
    if (!RecordReport(shown, filename).print(&printer) || printer.printerState() == QPrinter::Error)
        reportPrintFailure(printer.outputFileName().isEmpty()
                               ? QString("tiskárna %1 není dostupná.").arg(printer.printerName())
                               : QString("soubor %1 nelze zapsat.").arg(printer.outputFileName()));
}

void Ui_History::Fhir_clicked()
{
    const QString path = fhirPathBeside(filename);
    QString reason;
    if (saveFhirBundle(shown, path, clockNow().toLocalTime(), &reason))
        reportFhir(true, "Záznam ve formátu FHIR uložen: " + QDir::toNativeSeparators(path));
    else
        reportFhir(false, "Záznam ve formátu FHIR se nepodařilo uložit: " + reason);
}

void Ui_History::Send_clicked()
{
    QString reason;
    const std::optional<FhirServer> server = configuredFhirServer(&reason);
    if (!server) {
        reportFhir(false, "Záznam nelze odeslat: " + reason);
        return;
    }
    // One sending at a time; the window stays usable meanwhile.
    Send->setEnabled(false);
    sendRecordInBackground(
        shown, *server, Send, [this, server = *server](const FhirSendResult& answer) {
            Send->setEnabled(true);
            QString message = answer.message;
            QString reason;
            if (!logSending(filename, shown, server, answer, clockNow().toLocalTime(), &reason))
                message += "\nOdeslání se nepodařilo zapsat do doplňku záznamu: " + reason;
            reportFhir(answer.sent, message);
        });
}

void Ui_History::Sign_clicked()
{
    QString reason;
    const auto print = [this](const Record& record, QString* why) {
        return reportPdf(record, filename, why);
    };
    if (!signRecordAsConfigured(filename, shown, print, askForSigningPassword, &reason)) {
        reportSigning(false, "Záznam se nepodařilo podepsat: " + reason);
        return;
    }
    showHeader();
    reportSigning(true, "Záznam podepsán: " + QDir::toNativeSeparators(signedPdfPathFor(
                                                  filename, shown.facts.signOffs.size())));
}
