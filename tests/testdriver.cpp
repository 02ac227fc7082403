// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

// The program's own entry, runProgram, with a test driver in the same process: once the start
// screen is up, the driver works the real screens as a user would, found by their object names.
// It clicks "Nová Operace", fills in the ventilation form with a refresh period of 1 s, clicks
// "Pokračovat" and Start, and logs an infusion and a drug after the second tick. The program has
// no scripting interface, hence the driver; the recording runs on the window's own timer.
//
// On standard output it tells what the recording holds, as soon as the window holds it:
//   sample <index> <label> <HR> <SYS> <DIA> <SpO2> <ETCO2>   after the tick that drew it
//   cell <table> <row> <column> <text>                       once the cell is committed
//   selector <row> <column> <index>                          once the selector is moved
//   error <what>                                             and the run ends with code 2
// A test can kill the process at any moment and know what had been recorded until then.
//
// A message box the program shows at start is told and closed first:
//   message <text, its lines joined by spaces>
// With VELMORA_TEST_DRIVER_EXPORT set, the driver clicks Export after the log edits and ends the
// run once the record is written:
//   exported <path of the record, absolute>
#include "files/filewriting.h"
#include "shell/base.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <qcustomplot.h>

#include <cstdio>

namespace {

void say(const QString& line)
{
    std::fputs(qPrintable(line + '\n'), stdout);
    std::fflush(stdout);
}

[[noreturn]] void giveUp(const QString& what)
{
    say("error " + what);
    std::exit(2);
}

// The visible main window holding a widget of that name, as the user sees it.
template <typename T> T* visible(const char* name)
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!qobject_cast<QMainWindow*>(window) || !window->isVisible())
            continue;
        if (auto* widget = window->findChild<T*>(name))
            return widget;
    }
    giveUp(QString("no visible %1").arg(name));
}

void click(QPushButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

QCPGraph* curve(QCustomPlot* chart, const QString& name)
{
    for (int i = 0; i < chart->graphCount(); ++i) {
        if (chart->graph(i)->name() == name)
            return chart->graph(i);
    }
    giveUp("no curve " + name);
}

// Tells each sample once the tick that drew it is complete, its label with it.
class SampleReporter : public QObject
{
public:
    SampleReporter(QCustomPlot* first, QCustomPlot* second) : QObject(second)
    {
        for (const auto& [chart, name] :
             {std::pair{first, "HR"}, std::pair{first, "SYS"}, std::pair{first, "DIA"},
              std::pair{second, "Sp02"}, std::pair{second, "ETCO2"}})
            curves << curve(chart, name);
        ticker = first->xAxis->ticker().dynamicCast<QCPAxisTickerText>();
        // The second chart is redrawn last in a tick.
        connect(second, &QCustomPlot::afterReplot, this, [this] { report(); });
    }

    int reported = 0;

private:
    void report()
    {
        const int samples = curves[0]->dataCount();
        // Labels come with the first tick; sample 0 is told with it.
        for (; reported < samples && ticker->ticks().contains(reported); ++reported) {
            QString line = QString("sample %1 %2").arg(reported).arg(ticker->ticks()[reported]);
            for (QCPGraph* graph : curves)
                line += QString(" %1").arg(graph->data()->at(reported)->value);
            say(line);
        }
    }

    QVector<QCPGraph*> curves;
    QSharedPointer<QCPAxisTickerText> ticker;
};

void typeIntoCell(QTableWidget* table, int tableNumber, int row, int column, const QString& text)
{
    const QRect cell = table->visualRect(table->model()->index(row, column));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::keyClick(table->viewport(), Qt::Key_F2);
    QLineEdit* editor = nullptr;
    if (!QTest::qWaitFor([&] {
            for (QLineEdit* open : table->viewport()->findChildren<QLineEdit*>())
                editor = open->isVisible() ? open : editor;
            return editor != nullptr;
        }))
        giveUp("no cell editor");
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // Return commits the cell once the event loop runs.
    if (!QTest::qWaitFor(
            [&] { return table->item(row, column) && table->item(row, column)->text() == text; }))
        giveUp("the cell was not committed");
    say(QString("cell %1 %2 %3 %4").arg(tableNumber).arg(row).arg(column).arg(text));
}

void pick(QTableWidget* drugs, int row, int column, int index)
{
    static_cast<QComboBox*>(drugs->cellWidget(row, column))->setCurrentIndex(index);
    say(QString("selector %1 %2 %3").arg(row).arg(column).arg(index));
}

void exportAndQuit()
{
    click(visible<QPushButton>("Export"));
    const QDir exports("Export");
    const QStringList records = exports.entryList({"*.csv"}, QDir::Files);
    if (records.size() != 1)
        giveUp(QString("%1 records in Export").arg(records.size()));
    say("exported " + exports.absoluteFilePath(records[0]));
    QCoreApplication::exit(0);
}

void logAfterSecondTick(SampleReporter* samples)
{
    if (samples->reported < 3) {
        QTimer::singleShot(50, [samples] { logAfterSecondTick(samples); });
        return;
    }
    auto* infusions = visible<QTableWidget>("Table_1");
    auto* drugs = visible<QTableWidget>("Table_2");
    typeIntoCell(infusions, 1, 0, 0, "Ringer");
    typeIntoCell(infusions, 1, 0, 1, "500 ml");
    typeIntoCell(drugs, 2, 1, 2, "0,5");
    pick(drugs, 1, 0, 2);
    pick(drugs, 1, 1, 8);
    if (qEnvironmentVariableIsSet("VELMORA_TEST_DRIVER_EXPORT"))
        exportAndQuit();
}

void drive()
{
    click(visible<QPushButton>("novaOperace"));
    const std::pair<const char*, const char*> settings[] = {
        {"Rezim", "SIMV"}, {"PIP", "25"}, {"V1", "450"}, {"rr", "12"},
        {"IE", "1:2"},     {"PEEP", "5"}, {"renew", "1"}};
    for (const auto& [name, text] : settings)
        QTest::keyClicks(visible<QLineEdit>(name), text);
    click(visible<QPushButton>("Next"));
    click(visible<QPushButton>("Start"));
    // The curves are there from Start on; the first tick comes a period later.
    auto* samples =
        new SampleReporter(visible<QCustomPlot>("Graph_1"), visible<QCustomPlot>("Graph_2"));
    logAfterSecondTick(samples);
}

// Runs once an event loop has started, with the start screen shown: the message box's, when the
// program shows one at start.
void closeStartMessageThenDrive()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(window);
        if (box && box->isVisible()) {
            say("message " + box->text().replace('\n', ' '));
            click(qobject_cast<QPushButton*>(box->button(QMessageBox::Ok)));
            break;
        }
    }
    QTimer::singleShot(0, drive);
}

void startDriver()
{
    QTimer::singleShot(0, closeStartMessageThenDrive);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startDriver)

int main(int argc, char** argv)
{
    ignoreFileSizeSignal();
    return runProgram(argc, argv);
}
