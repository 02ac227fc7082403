// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "history/history.h"
#include "record/recordreading.h"
#include "recording/eventcontrols.h"
#include "recording/mainBase.h"
#include "report/recordreport.h"
#include "shell/base.h"
#include "shell/table.h"
#include "tools/monitor-sim/monitorsim.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QtTest>
#include <qcustomplot.h>

#include <functional>
#include <map>
#include <memory>

namespace {

// Stops the run: what went wrong, for the developer who ran it.
struct Failure
{
    QString message;
};

void check(bool ok, const QString& message)
{
    if (!ok)
        throw Failure{message};
}

template <typename T> T* screenIn(const std::unique_ptr<Screen>& screen, const char* name)
{
    auto* next = dynamic_cast<T*>(screen.get());
    check(next, QStringLiteral("the %1 did not open").arg(name));
    return next;
}

class Camera
{
public:
    explicit Camera(const QDir& folder) : folder(folder) {}

    void shoot(QWidget* window, const QString& name) const
    {
        check(QTest::qWaitForWindowExposed(window), "a window was not shown: " + name);
        save(window->grab().toImage(), name);
    }

    void save(const QImage& picture, const QString& name) const
    {
        const QString path = folder.filePath(name);
        check(picture.save(path, "PNG"), "cannot write " + path);
        QTextStream(stdout) << path << '\n';
    }

private:
    QDir folder;
};

// The monitor's export in the working directory, a line per refresh period; seeded and dated so
// every run draws the same curves.
class Monitor
{
public:
    explicit Monitor(int periodSeconds) : period(periodSeconds) { writeHeader(); }

    void measure()
    {
        write(simulator.next(time).text);
        time = time.addSecs(period);
    }

    // A line whose heart rate the monitor did not send.
    void measureWithoutHeartRate()
    {
        QStringList fields = simulator.next(time).text.split(',');
        fields[1] = "-";
        write(fields.join(','));
        time = time.addSecs(period);
    }

    // The export is gone for a while, as when the monitor's export tool stops.
    void removeFile()
    {
        check(QFile::remove("AS3DataExport.csv"), "cannot remove the monitor export");
    }

    // As the monitor's export tool does when it is restarted: a new file holding only its header.
    void startNewFile()
    {
        removeFile();
        writeHeader();
    }

    // A file begins with its header.
    void writeHeader() { write(MonitorSimulator::header()); }

private:
    void write(const QString& text)
    {
        QString error;
        check(appendToExport("AS3DataExport.csv", text, error),
              "cannot write the monitor export: " + error);
    }

    int period;
    MonitorSimulator simulator{1};
    QDateTime time{QDate(2026, 12, 15), QTime(9, 30)};
};

void click(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton);
}

// Clicks the cell, which stamps a new row, and types the text into it.
void typeIntoCell(QTableWidget* table, int row, int column, const QString& text)
{
    const QRect cell = table->visualRect(table->model()->index(row, column));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::keyClick(table->viewport(), Qt::Key_F2);
    QLineEdit* editor = nullptr;
    for (QLineEdit* candidate : table->viewport()->findChildren<QLineEdit*>())
        if (candidate->isVisible())
            editor = candidate;
    check(editor, "a table cell did not open for typing");
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The table takes the text once the event loop has run.
    check(QTest::qWaitFor(
              [&] { return table->item(row, column) && table->item(row, column)->text() == text; }),
          "a table cell did not take what was typed: " + text);
}

void logInfusion(Ui_MainWindow* recording, int row, const QString& name, const QString& amount)
{
    typeIntoCell(recording->Table_1, row, 0, name);
    typeIntoCell(recording->Table_1, row, 1, amount);
}

void logDrug(Ui_MainWindow* recording, int row, const QString& unit, const QString& drug,
             const QString& amount)
{
    typeIntoCell(recording->Table_2, row, 2, amount);
    for (const auto& [column, text] : {std::pair{0, unit}, std::pair{1, drug}}) {
        auto* selector = static_cast<QComboBox*>(recording->Table_2->cellWidget(row, column));
        const int index = selector->findText(text);
        check(index >= 0, "no selector entry " + text);
        // Chosen in the popup as a user would, so the row carries no mark of an unchosen entry.
        QTest::keyClick(selector, Qt::Key_F4);
        QTest::keyClick(selector->view(), Qt::Key_Home);
        for (int step = 0; step < index; ++step)
            QTest::keyClick(selector->view(), Qt::Key_Down);
        QTest::keyClick(selector->view(), Qt::Key_Return);
        check(selector->currentIndex() == index, "selector entry " + text + " was not chosen");
    }
}

// Types the text key by key; QTest::keyClicks knows only ASCII, and a name is Czech.
void typeText(QWidget* field, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
    }
}

// Opens "Pacient a výkon" with the Case button, fills it as an anaesthetist would before Start,
// takes its picture and saves it.
void fillCase(const Camera& camera, Ui_MainWindow* recording)
{
    QWidget* window = recording->Graph_1->window();
    click(window->findChild<QPushButton*>("Case"));
    auto* form = window->findChild<QDialog*>("CaseForm");
    check(form && QTest::qWaitFor([form] { return form->isVisible(); }),
          "the case form did not open");
    const std::pair<const char*, QString> typed[] = {
        {"PatientName", "Nováková Jana"},
        {"BirthNumber", "755210/0006"},
        {"Weight", "64"},
        {"Height", "165"},
        {"Procedure", "Laparoskopická cholecystektomie"},
        {"Surgeon", "MUDr. Horák"},
        {"Anaesthetist", "MUDr. Dvořák"},
        {"Nurse", "Bc. Malá"},
        {"Premedication", "Midazolam 7,5 mg p.o."}};
    for (const auto& [name, text] : typed)
        typeText(form->findChild<QLineEdit*>(name), text);
    const std::pair<const char*, QString> chosen[] = {{"Asa", "II"},
                                                      {"Allergies", "bez alergií"},
                                                      {"AnaesthesiaType", "celková"},
                                                      {"Airway", "tracheální rourka"},
                                                      {"CormackLehane", "I"}};
    for (const auto& [name, text] : chosen) {
        auto* selector = form->findChild<QComboBox*>(name);
        const int index = selector->findText(text);
        check(index >= 0, QString("no entry %1 in %2").arg(text, name));
        selector->setFocus();
        while (selector->currentIndex() != index)
            QTest::keyClick(selector, Qt::Key_Down);
    }
    typeText(form->findChild<QLineEdit*>("TubeSize"), "7");
    camera.shoot(form, "case-form.png");
    click(form->findChild<QPushButton*>("Save"));
    check(recording->session.caseFacts().patientName == "Nováková Jana",
          "the case form did not save the case");
}

void renderScreens(const Camera& camera)
{
    QMainWindow startWindow;
    Ui_Base start;
    start.setupUi(&startWindow);
    startWindow.show();
    camera.shoot(&startWindow, "start-screen.png");

    click(start.newOperation);
    auto* form = screenIn<Ui_Table>(start.ui, "ventilation form");
    const QString period = "5";
    const std::pair<QLineEdit*, QString> settings[] = {
        {form->Rezim, "SIMV"}, {form->PIP, "22"}, {form->V1, "480"},    {form->rr, "12"},
        {form->IE, "1:2"},     {form->PEEP, "5"}, {form->renew, period}};
    for (const auto& [field, text] : settings)
        QTest::keyClicks(field, text);
    camera.shoot(start.MainWindow.get(), "ventilation-form.png");

    Monitor monitor(period.toInt());
    monitor.measure();
    click(form->Next);
    auto* recording = screenIn<Ui_MainWindow>(form->ui, "recording window");
    QString exportFailure;
    recording->reportExportFailure = [&exportFailure](const QString& reason) {
        exportFailure = reason;
    };
    fillCase(camera, recording);
    click(recording->Start);
    // The ticks are driven here rather than by the timer, so the pictures do not depend on how
    // fast the machine renders.
    click(recording->Stop);
    // What is logged or marked after which tick, so the rows carry different time stamps.
    const std::map<int, std::function<void()>> logged = {
        {7,
         [=] {
             // Ctrl+2 marks "Intubace".
             QWidget* window = recording->Graph_1->window();
             QApplication::setActiveWindow(window);
             QTest::keyClick(window, Qt::Key_2, Qt::ControlModifier);
             check(recording->session.events().size() == 1, "Ctrl+2 marked no event");
         }},
        {2, [=] { logInfusion(recording, 0, "Ringer", "500 ml"); }},
        {3, [=] { logDrug(recording, 0, "mg", "Propofol", "150"); }},
        {5, [=] { logDrug(recording, 1, "%", "Serofluran", "2"); }},
        {9, [=] { logInfusion(recording, 1, "Plasmalyte", "1000 ml"); }},
        {12, [=] { logDrug(recording, 2, "mg", "Ephedrin", "10"); }},
        {16, [=] { logDrug(recording, 3, "mg", "Novalgin", "1000"); }},
    };
    // A value missing at tick 6 and the export missing for the reads of ticks 10 to 12: a gap in
    // the heart rate, and a gap and a failed-feed band in every curve.
    for (int tick = 1; tick <= 20; ++tick) {
        if (tick == 6) {
            monitor.measureWithoutHeartRate();
        } else if (tick == 10) {
            monitor.removeFile();
        } else if (tick == 13) {
            monitor.writeHeader();
            monitor.measure();
        } else if (tick < 10 || tick > 12) {
            monitor.measure();
        }
        recording->update_plot_data();
        if (const auto entry = logged.find(tick); entry != logged.end())
            entry->second();
    }
    // Running, as the status line says, but no tick of the timer's own comes before the picture.
    click(recording->Start);
    recording->timer->setInterval(24 * 3600 * 1000);
    check(recording->status->text() == "● Záznam běží",
          "the status line does not say the recording runs: " + recording->status->text());
    camera.shoot(form->MainWindow.get(), "recording-window.png");

    // The monitor's export tool restarts: the next tick pauses the recording, and says so.
    monitor.startNewFile();
    recording->update_plot_data();
    check(recording->status->property("kind") == "warning",
          "the status line gives no warning: " + recording->status->text());
    camera.shoot(form->MainWindow.get(), "recording-window-warning.png");

    // "Nový" before any Export: the program lets go of the recording's copy, and the fresh start
    // screen offers it back.
    recording->recovery.suspend();
    QMainWindow offerWindow;
    Ui_Base offer;
    offer.setupUi(&offerWindow);
    offerWindow.show();
    check(offer.recover, "the start screen offers no recovery");
    camera.shoot(&offerWindow, "start-screen-recovery.png");
    recording->recovery.resume();

    click(recording->Export);
    check(exportFailure.isEmpty(), "the export failed: " + exportFailure);
    const QFileInfoList records = QDir("Export").entryInfoList({"*.csv"}, QDir::Files);
    check(records.size() == 1, "the export wrote no record");

    // "Nový" would start the program afresh at the start screen; a second one stands for it.
    QMainWindow againWindow;
    Ui_Base again;
    again.setupUi(&againWindow);
    again.askForRecordFile = [path = records.first().absoluteFilePath()] { return path; };
    againWindow.show();
    check(QTest::qWaitForWindowExposed(&againWindow), "the start screen was not shown again");
    click(again.History);
    check(again.error->text().isEmpty(), "the history refused the record: " + again.error->text());
    screenIn<Ui_History>(again.ui, "history window");
    camera.shoot(again.MainWindow.get(), "history-window.png");

    // Six more hours of the same recording, exported again, its history window shown whole, and
    // the first page and the page of values and totals of its printed record: A4 at 100 dots an
    // inch, the page's margins of 10 mm left white. A blood loss an hour in, for the fluid balance.
    for (int tick = 0; tick < 6 * 3600 / period.toInt(); ++tick) {
        monitor.measure();
        recording->update_plot_data();
        if (tick == 3600 / period.toInt())
            recording->events->mark("Krevní ztráta", QString(), 300);
    }
    click(recording->Export);
    check(exportFailure.isEmpty(), "the second export failed: " + exportFailure);
    const QFileInfo longRecord =
        QDir("Export").entryInfoList({"*.csv"}, QDir::Files, QDir::Name).last();
    // With the supplement the export wrote beside it, as the history window reads it for "Tisk".
    const std::optional<Record> record = readRecordAt(longRecord.filePath());
    check(record.has_value(), "the second export cannot be read back");
    QMainWindow longWindow;
    Ui_History longHistory;
    longHistory.setupUi(&longWindow, longRecord.filePath(), *record);
    longWindow.show();
    check(QTest::qWaitForWindowExposed(&longWindow), "the long record's history was not shown");
    // Shown whole, as a double-click shows it; both charts follow the first.
    longHistory.Graph_1->xAxis->setRange(0, longHistory.count - 1);
    for (QCustomPlot* chart : {longHistory.Graph_1, longHistory.Graph_2})
        chart->replot();
    camera.shoot(&longWindow, "history-window-long.png");
    RecordReport report(*record, longRecord.filePath());
    const auto savePage = [&](int page, const QString& name) {
        QImage sheet(1169, 827, QImage::Format_RGB32);
        sheet.fill(Qt::white);
        const int margin = 39;
        QImage printed(sheet.size() - QSize(2 * margin, 2 * margin), QImage::Format_RGB32);
        check(report.paintPage(&printed, page), "the printed record's page was not drawn: " + name);
        QPainter(&sheet).drawImage(margin, margin, printed);
        camera.save(sheet, name);
    };
    savePage(0, "report-page.png");
    savePage(report.summaryPage(), "report-values-page.png");
}

} // namespace

int main(int argc, char** argv)
{
    // Pictures need no display, and look the same wherever they are made.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName("velmora-screenshots");

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Renders every screen of Velmora, driven as a user would, into PNG files in <folder>: "
        "the start screen, the ventilation form filled in, the recording window running after 20 "
        "ticks with infusions and drugs logged, an event marked, a value missing and a spell "
        "without the monitor's export, the same window paused by the monitor starting a "
        "new export file, the start screen offering that recording back, the history window of "
        "the record it exported, and the history window (shown whole) and the first page and the "
        "page of values and totals of the printed record of that recording six hours later.");
    parser.addHelpOption();
    parser.addPositionalArgument("folder", "Where the PNG files go; made when missing.");
    parser.process(app);
    if (parser.positionalArguments().size() != 1) {
        QTextStream(stderr) << "velmora-screenshots: give one output folder\n";
        return 2;
    }

    try {
        const QDir folder(QDir(parser.positionalArguments().first()).absolutePath());
        check(folder.mkpath("."), "cannot make " + folder.path());
        // The recording reads and exports in the working directory: a scratch one here.
        QTemporaryDir workDir;
        check(workDir.isValid() && QDir::setCurrent(workDir.path()),
              "cannot make a scratch working directory");
        renderScreens(Camera(folder));
    } catch (const Failure& failure) {
        QTextStream(stderr) << "velmora-screenshots: " << failure.message << '\n';
        return 1;
    }
    return 0;
}
