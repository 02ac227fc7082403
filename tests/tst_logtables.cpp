// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "charts/dosedelegate.h"
#include "record/recordreader.h"
#include "record/recordsupplement.h"
#include "recordingfixture.h"
#include "recovery/recoverycopy.h"
#include "session/clock.h"
#include "session/dosecheck.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QtTest>

// Drives the two log tables of the recording window, infusions in Table_1 and drugs in Table_2,
// with mouse, key and wheel events, and checks the cells, the current record and the exported
// files. A row is stamped with the elapsed time when it is first visited, and most tests build on
// that. tick() replaces waiting for the timer: it starts the recording if needed and adds samples
// five seconds apart, so tick(2) leads to the stamp 00:10. This text is the second line in the
// tooltip of a selector that nobody has chosen while its row has a dose.
const char* const unchosenWarning = "Lék / jednotka nebyly vybrány – zkontrolujte";

// Each data row gets a new window with fifty unused rows in both tables, so a test may take any
// row and expect its neighbours to be untouched.
class LogTablesTest : public QObject
{
    Q_OBJECT

private slots:
    // A check that fails here makes Qt Test skip the test function, so the tests can use window
    // and ui without testing them for null.
    void init()
    {
        fixture = std::make_unique<RecordingFixture>();
        QVERIFY(fixture->open("5"));
        window = fixture->window.get();
        ui = fixture->ui.get();
    }
    void cleanup()
    {
        // A test may have installed a clock that refers to its own local variable, which is gone
        // by now. It is replaced before the window is torn down, so that nothing there can still
        // ask it for the time.
        setClock({});
        fixture.reset();
    }

    void tablesHaveTheirShape_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("headers");
        // Lists the leading columns with a set width; the columns after them stretch, and their
        // width depends on the table's.
        QTest::addColumn<QVector<int>>("widths");
        QTest::addColumn<QVector<int>>("stretched");
        QTest::newRow("infusions") << "Table_1" << QStringList{"Infuze", "Množsví", "Čas"}
                                   << QVector<int>{90} << QVector<int>{1, 2};
        QTest::newRow("drugs") << "Table_2" << QStringList{"", "Léky", "Množsví", "Čas"}
                               << QVector<int>{15, 100, 70} << QVector<int>{3};
    }
    void tablesHaveTheirShape()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, headers);
        QFETCH(QVector<int>, widths);
        QFETCH(QVector<int>, stretched);
        auto* table = window->findChild<QTableWidget*>(name);
        QVERIFY(table);
        QCOMPARE(table->rowCount(), 50);
        QCOMPARE(table->columnCount(), headers.size());
        QCOMPARE(table->maximumWidth(), 300);
        for (int column = 0; column < headers.size(); ++column) {
            QCOMPARE(table->horizontalHeaderItem(column)->text(), headers[column]);
            QCOMPARE(table->horizontalHeader()->sectionResizeMode(column),
                     stretched.contains(column) ? QHeaderView::Stretch : QHeaderView::Interactive);
            // The list of widths is shorter than the headers, so the stretched columns at the end
            // are not compared.
            if (column < widths.size())
                QCOMPARE(table->columnWidth(column), widths[column]);
        }
        // A time cell has no item at all until its row is stamped; the other tests read a missing
        // item as "not stamped".
        for (int row = 0; row < 50; ++row)
            QVERIFY(!table->item(row, headers.size() - 1));
    }

    void everyDrugRowHasItsOwnSelectors()
    {
        // The escape stands for the Greek letter mu. The micro sign looks alike but is another
        // character and would not compare equal.
        const QStringList units{"%", "mg", QString::fromUtf8("\u03bcg")};
        const QStringList drugs{"Ephedrin",   "Novalgin",  "Noradrenalin", "Exacyl",    "Propofol",
                                "Thiopental", "Desfluran", "Serofluran",   "Isofluran", "O2",
                                "FiO2",       "N20",       "Vzduch"};
        QCOMPARE(ui->Table_2->styleSheet(), QString("QComboBox::drop-down { image: none; }"));
        // Collects the widgets met so far, so that one selector shared by two cells would be
        // noticed among the hundred.
        QSet<QComboBox*> seen;
        for (int row = 0; row < 50; ++row) {
            for (const auto& [column, entries] : {std::pair{0, units}, std::pair{1, drugs}}) {
                auto* selector = qobject_cast<QComboBox*>(ui->Table_2->cellWidget(row, column));
                QVERIFY(selector);
                QVERIFY(!seen.contains(selector));
                seen.insert(selector);
                QStringList items;
                for (int i = 0; i < selector->count(); ++i)
                    items << selector->itemText(i);
                QCOMPARE(items, entries);
                // The first entries, % and Ephedrin, are shown before anyone has chosen, which is
                // why a dose in such a row needs the warning.
                QCOMPARE(selector->currentIndex(), 0);
                QVERIFY(!selector->isEditable());
                QVERIFY(selector->objectName().isEmpty());
            }
            QVERIFY(!ui->Table_2->item(row, 2));
        }
        // These two members refer to the selectors of the last row, 49. Their numbers run against
        // the columns: Choices_2 is the unit in column 0 and Choices_1 the drug in column 1.
        QCOMPARE(ui->Choices_2, ui->Table_2->cellWidget(49, 0));
        QCOMPARE(ui->Choices_1, ui->Table_2->cellWidget(49, 1));
    }

    // The unit and drug columns of Table_2 are left out, because their cells hold widgets that
    // take the click themselves; operatingASelectorMakesItsRowCurrent() covers them.
    void firstVisitStampsTheRow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("timeColumn");
        QTest::newRow("infusion name") << "Table_1" << 0 << 2;
        QTest::newRow("infusion amount") << "Table_1" << 1 << 2;
        QTest::newRow("infusion time cell") << "Table_1" << 2 << 2;
        QTest::newRow("drug amount") << "Table_2" << 2 << 3;
        QTest::newRow("drug time cell") << "Table_2" << 3 << 3;
    }
    void firstVisitStampsTheRow()
    {
        QFETCH(QString, name);
        QFETCH(int, column);
        QFETCH(int, timeColumn);
        auto* table = window->findChild<QTableWidget*>(name);
        RecordingFixture::clickCell(table, 3, column);
        QCOMPARE(stampOf(table, 3, timeColumn), QString("00:00"));
        // Enabled and nothing else: the stamp can be neither selected nor edited.
        QCOMPARE(table->item(3, timeColumn)->flags(), Qt::ItemFlags(Qt::ItemIsEnabled));
        QVERIFY(!table->item(2, timeColumn) && !table->item(4, timeColumn));

        tick(2);
        // Another cell of the same row, wrapping from the last column to the first: in Table_1
        // column 2 leads to 0. Ten seconds have passed, yet the first stamp has to stay.
        RecordingFixture::clickCell(table, 3, (column + 1) % table->columnCount());
        QCOMPARE(stampOf(table, 3, timeColumn), QString("00:00"));
        RecordingFixture::clickCell(table, 4, column);
        QCOMPARE(stampOf(table, 4, timeColumn), QString("00:10"));
    }

    // While paused the time stands still, so a row visited then gets the time of the last sample:
    // three ticks make 00:15.
    void pausedStampsCarryTheLastTick()
    {
        tick(3);
        QTest::mouseClick(window->findChild<QPushButton*>("Stop"), Qt::LeftButton);
        QVERIFY(!ui->timer->isActive());
        RecordingFixture::clickCell(ui->Table_1, 0, 0);
        QCOMPARE(stampOf(ui->Table_1, 0, 2), QString("00:15"));
    }

    void keyboardMovesStampAsClicksDo()
    {
        // Visited before the recording starts, so row 0 is stamped 00:00.
        RecordingFixture::clickCell(ui->Table_1, 0, 0);
        tick(1);
        // Moves within the row, which must not renew its stamp.
        QTest::keyClick(ui->Table_1->viewport(), Qt::Key_Right);
        QCOMPARE(stampOf(ui->Table_1, 0, 2), QString("00:00"));
        QTest::keyClick(ui->Table_1->viewport(), Qt::Key_Down);
        QCOMPARE(ui->Table_1->currentRow(), 1);
        QCOMPARE(stampOf(ui->Table_1, 1, 2), QString("00:05"));
        // Jumps straight to the last cell of the table. Row 49 is stamped on arrival, and row 48,
        // which was jumped over, stays without a stamp.
        QTest::keyClick(ui->Table_1->viewport(), Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(ui->Table_1->currentRow(), 49);
        QCOMPARE(stampOf(ui->Table_1, 49, 2), QString("00:05"));
        // There is no row below 49, so the current row stays where it is.
        QTest::keyClick(ui->Table_1->viewport(), Qt::Key_Down);
        QCOMPARE(ui->Table_1->currentRow(), 49);
        QVERIFY(!ui->Table_1->item(48, 2));
    }

    void timeCellCannotBeEdited()
    {
        tick(1);
        // The click stamps the row and so creates the item whose rectangle is needed next.
        RecordingFixture::clickCell(ui->Table_1, 0, 2);
        const QRect cell = ui->Table_1->visualItemRect(ui->Table_1->item(0, 2));
        // Double-click, plain typing and F2 are the usual ways to open an editor, and Return would
        // commit one. None of them may open it or change the text.
        QTest::mouseDClick(ui->Table_1->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::keyClicks(ui->Table_1->viewport(), "12:34");
        QTest::keyClick(ui->Table_1->viewport(), Qt::Key_F2);
        QTest::keyClick(ui->Table_1->viewport(), Qt::Key_Return);
        QVERIFY(!RecordingFixture::openEditor(ui->Table_1));
        QCOMPARE(stampOf(ui->Table_1, 0, 2), QString("00:05"));
    }

    void stampIsCorrectedFromTheRowMenu_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("typed"); // into the row's cells from the first on
        QTest::addColumn<QStringList>("recorded");
        QTest::newRow("infusion") << "Table_1" << QStringList{"Ringer", "500"}
                                  << QStringList{"Ringer", "500", "01:00"};
        // The first two entries are empty because those columns hold selectors and are not typed
        // into. The record has what they show, % and Ephedrin.
        QTest::newRow("drug") << "Table_2" << QStringList{"", "", "150"}
                              << QStringList{"%", "Ephedrin", "150", "01:00"};
    }
    // A time in the future is refused with its reason and the dialog stays open; a clock time is
    // taken, written into the time cell and the record, and kept in the supplement with the
    // stamp it replaced.
    void stampIsCorrectedFromTheRowMenu()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, typed);
        QFETCH(QStringList, recorded);
        const QDateTime began(QDate(2026, 12, 16), QTime(10, 0));
        QDateTime now = began;
        // The clock reads the local variable by reference, so advancing it moves the application's
        // time as well. It is installed before the start, so that the recording begins at 10:00.
        setClock([&now] { return now; });
        auto* table = window->findChild<QTableWidget*>(name);
        const int timeColumn = table->columnCount() - 1;
        ui->Start_clicked();
        // The clock and the samples advance together: 24 samples of 5 seconds are 120 seconds, so
        // the stamp to be corrected is 02:00.
        for (int sample = 1; sample <= 24; ++sample) {
            now = now.addSecs(5);
            ui->update_plot_data();
        }
        for (int column = 0; column < typed.size(); ++column) {
            if (!typed[column].isEmpty())
                RecordingFixture::typeIntoCell(table, 1, column, typed[column]);
        }
        QCOMPARE(stampOf(table, 1, timeColumn), QString("02:00"));

        QDialog* dialog = RecordingFixture::askToCorrectStamp(window, table, 1);
        QVERIFY(dialog);
        auto* time = dialog->findChild<QLineEdit*>("stampTime");
        QCOMPARE(time->text(), QString("0:02:00"));
        // Read as minutes and seconds, 2:05 is five seconds after the present 2:00 and therefore
        // in the future.
        QTest::keyClicks(time, "2:05");
        QTest::mouseClick(dialog->findChild<QPushButton*>("correct"), Qt::LeftButton);
        QCOMPARE(dialog->findChild<QLabel*>("stampTimeError")->text(),
                 QString("Čas je v budoucnosti."));
        QVERIFY(dialog->isVisible());
        QCOMPARE(stampOf(table, 1, timeColumn), QString("02:00"));

        // Switching the form converts the time in the field: two minutes after 10:00 reads 10:02.
        QTest::mouseClick(dialog->findChild<QRadioButton*>("clockTimeForm"), Qt::LeftButton);
        QCOMPARE(time->text(), began.addSecs(120).toString("HH:mm"));
        // 10:01 is one minute after the start, so the new stamp is 01:00.
        QTest::keyClicks(time, began.addSecs(60).toString("HH:mm"));
        QTest::keyClick(time, Qt::Key_Return);
        // The dialog is looked up by name until it is no longer a child of the window, which may
        // take another pass of the event loop.
        QTRY_VERIFY(!window->findChild<QDialog*>("stampTimeDialog"));
        QCOMPARE(stampOf(table, 1, timeColumn), QString("01:00"));
        QCOMPARE(table->item(1, timeColumn)->flags(), Qt::ItemFlags(Qt::ItemIsEnabled));

        QTest::mouseClick(window->findChild<QPushButton*>("Export"), Qt::LeftButton);
        const QStringList files = QDir("Export").entryList({"*.csv"}, QDir::Files);
        // The check relies on an export folder without files from an earlier test.
        QCOMPARE(files.size(), 1);
        const QString path = "Export/" + files.first();
        const std::optional<OperationRecord> record = readRecordFile(path);
        QVERIFY(record);
        // The entry is in row 1 of the table but is the only one in the record, since the rows
        // left empty are not written.
        QCOMPARE(table == ui->Table_1 ? record->infusions : record->drugs,
                 QVector<QStringList>{recorded});
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QString reason;
        const std::optional<RecordSupplement> supplement =
            readSupplementFor(path, file.readAll(), 25, &reason);
        QVERIFY2(supplement, qPrintable(reason));
        QCOMPARE(supplement->logEntries.size(), 1);
        // The supplement keeps the row's index in the table, not its place among the exported
        // rows.
        QCOMPARE(supplement->logEntries[0].row, 1);
        QCOMPARE(supplement->logEntries[0].stamp.elapsedSeconds, 60);
        QCOMPARE(supplement->logEntries[0].stamp.clockTime, began.addSecs(60));
        // Makes sure the replaced stamp is present before it is read below.
        QVERIFY(supplement->logEntries[0].original);
        QCOMPARE(supplement->logEntries[0].original->elapsedSeconds, 120);
        QCOMPARE(supplement->logEntries[0].original->clockTime, began.addSecs(120));
    }

    void freeTextIsTyped()
    {
        RecordingFixture::clickCell(ui->Table_1, 0, 0);
        QTest::keyClick(ui->Table_1->viewport(), Qt::Key_F2);
        QLineEdit* editor = nullptr;
        // The assignment is repeated with each retry, so editor holds the widget as soon as the
        // check succeeds.
        QTRY_VERIFY((editor = RecordingFixture::openEditor(ui->Table_1)));
        QTest::keyClicks(editor, "Ringer");
        QTest::keyClick(editor, Qt::Key_Return);
        // stampOf() serves for any cell, here the one with the name. The text arrives once the
        // editor has committed it.
        QTRY_COMPARE(stampOf(ui->Table_1, 0, 0), QString("Ringer"));
        QCOMPARE(stampOf(ui->Table_1, 0, 2), QString("00:00"));
    }

    void operatingASelectorMakesItsRowCurrent_data()
    {
        QTest::addColumn<int>("column");
        QTest::newRow("unit") << 0;
        QTest::newRow("drug") << 1;
    }
    // The click goes to the selector and not to the table, so the table has to be told which row
    // is being used; otherwise the stamp would be missing or land in another row.
    void operatingASelectorMakesItsRowCurrent()
    {
        QFETCH(int, column);
        tick(2);
        auto* selector = qobject_cast<QComboBox*>(ui->Table_2->cellWidget(6, column));
        QTest::mouseClick(selector, Qt::LeftButton);
        selector->hidePopup();
        QCOMPARE(ui->Table_2->currentRow(), 6);
        QCOMPARE(ui->Table_2->currentColumn(), column);
        QCOMPARE(stampOf(ui->Table_2, 6, 3), QString("00:10"));

        tick(1);
        // On a closed selector the Down key moves to the next entry. The row was stamped at 00:10
        // and keeps that, although it is 00:15 by now.
        QTest::keyClick(selector, Qt::Key_Down);
        QCOMPARE(selector->currentIndex(), 1);
        QCOMPARE(stampOf(ui->Table_2, 6, 3), QString("00:10"));
    }

    // The unit is an index into the selector: 0 is %, 1 is mg and 2 is μg. A unit that was typed
    // too is not shown twice, spaces around the number are dropped from the display, and an
    // emptied dose shows no unit on its own.
    void dosesShowTheirUnit_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("mg") << 1 << "100"
                            << "100 mg";
        QTest::newRow("%") << 0 << "2"
                           << "2 %";
        QTest::newRow("μg") << 2 << "0,05" << QString::fromUtf8("0,05 μg");
        QTest::newRow("unit typed too") << 1 << "100 mg"
                                        << "100 mg";
        QTest::newRow("spaces around") << 1 << " 5 "
                                       << "5 mg";
        QTest::newRow("emptied") << 1 << ""
                                 << "";
    }
    void dosesShowTheirUnit()
    {
        QFETCH(int, unit);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        auto* selector = qobject_cast<QComboBox*>(ui->Table_2->cellWidget(4, 0));
        selector->setCurrentIndex(unit);
        RecordingFixture::typeIntoCell(ui->Table_2, 4, 2, typed);
        QTRY_VERIFY(ui->Table_2->item(4, 2));
        // Only the display adds the unit. The item and the record keep the text exactly as typed,
        // spaces included, so " 5 " stays " 5 " while "5 mg" is shown.
        QCOMPARE(ui->Table_2->item(4, 2)->text(), typed);
        QCOMPARE(shownDose(ui->Table_2, 4), shown);
        // Row 4 is the only one in use and so the first in the record. This holds for the emptied
        // dose too: its row is still recorded, with an empty amount.
        QCOMPARE(ui->currentRecord().drugs.first()[2], typed);
        QCOMPARE(ui->currentRecord().drugs.first()[0], selector->currentText());
        // The row below has no dose and must not show a unit.
        QCOMPARE(shownDose(ui->Table_2, 5), QString());
    }

    void pickingAnotherUnitChangesTheDoseAndTooltip()
    {
        RecordingFixture::typeIntoCell(ui->Table_2, 0, 2, "150");
        QTRY_VERIFY(ui->Table_2->item(0, 2));
        auto* unit = qobject_cast<QComboBox*>(ui->Table_2->cellWidget(0, 0));
        auto* drug = qobject_cast<QComboBox*>(ui->Table_2->cellWidget(0, 1));
        // An unchosen selector names the entry it shows, followed by the warning on a second line.
        QCOMPARE(unit->toolTip(), QString("%\n") + unchosenWarning);
        QCOMPARE(drug->toolTip(), QString("Ephedrin\n") + unchosenWarning);
        QCOMPARE(shownDose(ui->Table_2, 0), QString("150 %"));
        // Down goes from % to mg and End to the last drug. Both count as choosing, so the warning
        // disappears and the dose is shown with the new unit, while its text stays 150.
        QTest::keyClick(unit, Qt::Key_Down);
        QTest::keyClick(drug, Qt::Key_End);
        QCOMPARE(unit->toolTip(), QString("mg"));
        QCOMPARE(drug->toolTip(), QString("Vzduch"));
        QCOMPARE(shownDose(ui->Table_2, 0), QString("150 mg"));
        QCOMPARE(ui->Table_2->item(0, 2)->text(), QString("150"));
        // The longer texts must not have widened the columns.
        QCOMPARE(ui->Table_2->columnWidth(0), 15);
        QCOMPARE(ui->Table_2->columnWidth(1), 100);
        QCOMPARE(ui->Table_2->columnWidth(2), 70);
    }

    // A logged row keeps its drug and unit however the wheel passes over them: only a selector
    // with the keyboard focus turns, and over the others the wheel scrolls the table.
    void wheelTurnsOnlyAFocusedSelector_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("exported");
        QTest::addColumn<bool>("scrolls");
        // The row as it is before the wheel turns. One notch down on a focused selector moves it
        // to the next entry, from mg to μg or from Propofol to Thiopental; the other cases must
        // export this line unchanged.
        const QString logged = "mg,Propofol,150,00:05";
        QTest::newRow("unit, no focus") << 0 << "no focus" << logged << true;
        QTest::newRow("drug, no focus") << 1 << "no focus" << logged << true;
        QTest::newRow("unit, focused")
            << 0 << "focused" << QString::fromUtf8("μg,Propofol,150,00:05") << false;
        QTest::newRow("drug, focused") << 1 << "focused"
                                       << "mg,Thiopental,150,00:05" << false;
        QTest::newRow("unit, popup open") << 0 << "popup open" << logged << false;
        QTest::newRow("drug, popup open") << 1 << "popup open" << logged << false;
    }
    void wheelTurnsOnlyAFocusedSelector()
    {
        QFETCH(int, column);
        QFETCH(QString, state);
        QFETCH(QString, exported);
        QFETCH(bool, scrolls);
        // A widget has the keyboard focus only in an active window, and the checks on hasFocus()
        // depend on it.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        tick(1);
        auto* unit = qobject_cast<QComboBox*>(ui->Table_2->cellWidget(0, 0));
        auto* drug = qobject_cast<QComboBox*>(ui->Table_2->cellWidget(0, 1));
        // One step leads from % to mg; the four steps below lead from Ephedrin at index 0 to
        // Propofol at index 4.
        QTest::keyClick(unit, Qt::Key_Down);
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(drug, Qt::Key_Down);
        RecordingFixture::typeIntoCell(ui->Table_2, 0, 2, "150");
        QTRY_VERIFY(ui->Table_2->item(0, 2));

        auto* selector = column == 0 ? unit : drug;
        if (state == "focused" || state == "popup open") {
            QTest::mouseClick(selector, Qt::LeftButton);
            QTRY_VERIFY(selector->view()->isVisible());
            if (state == "focused") {
                // Escape closes the list without choosing and leaves the focus on the selector,
                // which is the state wanted here.
                QTest::keyClick(selector->view(), Qt::Key_Escape);
                QTRY_VERIFY(!selector->view()->isVisible());
                QVERIFY(selector->hasFocus());
            }
        } else {
            // Typing the dose has moved the focus away from the selectors; this makes sure of it
            // before the wheel turns.
            QVERIFY(!selector->hasFocus());
        }
        wheel(selector, 1);
        if (state == "popup open") {
            // With the list open the wheel also turns over its entries. That may move the
            // highlight, but Escape must then discard it.
            wheel(selector->view()->viewport(), 2);
            QTest::keyClick(selector->view(), Qt::Key_Escape);
            QTRY_VERIFY(!selector->view()->isVisible());
        }
        // The new table starts at the top, so a value above 0 means that the wheel has reached the
        // table.
        QCOMPARE(ui->Table_2->verticalScrollBar()->value() > 0, scrolls);

        QTest::mouseClick(window->findChild<QPushButton*>("Export"), Qt::LeftButton);
        const QStringList files = QDir("Export").entryList({"*.csv"}, QDir::Files);
        QCOMPARE(files.size(), 1);
        QFile file("Export/" + files.first());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split("\r\n");
        const int header = lines.indexOf("Unit,Drug,Dosage,TimeStamp");
        // indexOf() gives -1 if the header is missing. Asking for more than 0 also requires
        // something to stand before it.
        QVERIFY(header > 0);
        // The drugs are the last section. The final line break leaves an empty string after
        // splitting, so the list is one entry and "", and a second logged row would be noticed.
        QCOMPARE(lines.mid(header + 1), QStringList({exported, ""}));
    }

    // A dose typed in a row whose selectors nobody chose marks them; operating one, even choosing
    // the entry it shows, takes its mark away. The record writes what they show.
    void unchosenSelectorsAreMarked()
    {
        auto* unit = qobject_cast<QComboBox*>(ui->Table_2->cellWidget(2, 0));
        auto* drug = qobject_cast<QComboBox*>(ui->Table_2->cellWidget(2, 1));
        QVERIFY(!framed(unit) && !framed(drug));
        RecordingFixture::typeIntoCell(ui->Table_2, 2, 2, "10");
        QTRY_VERIFY(ui->Table_2->item(2, 2));
        QVERIFY(framed(unit) && framed(drug));
        QCOMPARE(drug->toolTip(), QString("Ephedrin\n") + unchosenWarning);

        // Each selector has its own mark: choosing the unit leaves the drug's in place.
        QTest::keyClick(unit, Qt::Key_Down);
        QVERIFY(!framed(unit));
        QCOMPARE(unit->toolTip(), QString("mg"));
        QVERIFY(framed(drug));

        // Opens the list, and Return then picks the entry already shown. The index stays 0, so the
        // mark cannot depend on a change of index; the act of choosing has to remove it.
        QTest::keyClick(drug, Qt::Key_F4);
        QTRY_VERIFY(drug->view()->isVisible());
        QTest::keyClick(drug->view(), Qt::Key_Return);
        QTRY_VERIFY(!drug->view()->isVisible());
        QCOMPARE(drug->currentIndex(), 0);
        QVERIFY(!framed(drug));
        QCOMPARE(drug->toolTip(), QString("Ephedrin"));
        QCOMPARE(ui->currentRecord().drugs.first(), QStringList({"mg", "Ephedrin", "10", "00:00"}));

        // Chosen before the dose: nothing to mark.
        auto* chosenUnit = qobject_cast<QComboBox*>(ui->Table_2->cellWidget(3, 0));
        auto* chosenDrug = qobject_cast<QComboBox*>(ui->Table_2->cellWidget(3, 1));
        QTest::keyClick(chosenUnit, Qt::Key_Down);
        QTest::keyClick(chosenDrug, Qt::Key_Down);
        RecordingFixture::typeIntoCell(ui->Table_2, 3, 2, "5");
        QTRY_VERIFY(ui->Table_2->item(3, 2));
        QVERIFY(!framed(chosenUnit) && !framed(chosenDrug));
    }

    // What was chosen is kept in the log book and comes back with it.
    void chosenSelectorsComeBack()
    {
        tick(1);
        RecordingFixture::typeIntoCell(ui->Table_2, 1, 2, "10");
        QTRY_VERIFY(ui->Table_2->item(1, 2));
        // Down and Up end at the first entry again, yet the unit now counts as chosen. The drug
        // has the same index 0 and was not touched, so the two differ in that flag alone.
        QTest::keyClick(ui->Table_2->cellWidget(1, 0), Qt::Key_Down);
        QTest::keyClick(ui->Table_2->cellWidget(1, 0), Qt::Key_Up);
        const LogBookEntry* entry = ui->session.logBook().entryAt(LogEntry::Drugs, 1);
        QVERIFY(entry);
        QCOMPARE(entry->selectors[0], (LogSelector{0, true}));
        QCOMPARE(entry->selectors[1], (LogSelector{0, false}));

        // Gives the record and the log book to a second window, as after a recovery, while the
        // first stays open for comparison.
        RecoveredRecording recovered;
        recovered.record = ui->currentRecord();
        recovered.log = ui->session.logBook();
        // Declared before the interface that is set up in it, so it is destroyed after it.
        QMainWindow otherWindow;
        Ui_MainWindow other;
        other.setupUi(&otherWindow, std::move(recovered));
        otherWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&otherWindow));
        QCOMPARE(other.session.logBook(), ui->session.logBook());
        QCOMPARE(other.Table_2->item(1, 2)->text(), QString("10"));
        // Both selectors show index 0 here; the frame on just one of them proves that the flag
        // came back and was not worked out from the entry.
        QVERIFY(!framed(qobject_cast<QComboBox*>(other.Table_2->cellWidget(1, 0))));
        QVERIFY(framed(qobject_cast<QComboBox*>(other.Table_2->cellWidget(1, 1))));
    }

    // An empty reason stands for a plausible dose. An empty amount is accepted, as are a decimal
    // comma, a decimal point and spaces around the number.
    void dosesAreChecked_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("reason");
        const QString notANumber = "Množství není číslo (desetinná čárka nebo tečka je v pořádku)";
        const QString negative = "Množství je záporné";
        const QString unit = "Množství obsahuje jednotku – jednotku vyberte v prvním sloupci";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("whole") << "150"
                               << "";
        QTest::newRow("decimal comma") << "0,5"
                                       << "";
        QTest::newRow("decimal point") << "0.5"
                                       << "";
        QTest::newRow("leading comma") << ",5"
                                       << "";
        QTest::newRow("spaces around") << " 5 "
                                       << "";
        QTest::newRow("word") << "abc" << notANumber;
        // The hyphen is not in front, so this is no negative number but no number at all.
        QTest::newRow("range") << "5-10" << notANumber;
        QTest::newRow("two commas") << "1,2,3" << notANumber;
        QTest::newRow("negative") << "-10" << negative;
        // The typographic minus sign is a different character from the hyphen on the keyboard and
        // has to be recognised as well.
        QTest::newRow("minus sign") << QString::fromUtf8("−10") << negative;
        QTest::newRow("unit after") << "5 mg" << unit;
        QTest::newRow("unit joined") << "100mg" << unit;
        // Several units in one amount give the reason once.
        QTest::newRow("two units") << QString::fromUtf8("5 mg µg") << unit;
        QTest::newRow("unit before") << "mg 5" << unit;
        QTest::newRow("percent") << "2%" << unit;
        // When two reasons apply they are joined by a semicolon, the negative sign first.
        QTest::newRow("negative with unit") << "-10 mg" << negative + "; " + unit;
    }
    void dosesAreChecked()
    {
        QFETCH(QString, amount);
        QFETCH(QString, reason);
        // Set beforehand to show that a plausible dose leaves the caller's text untouched instead
        // of emptying it.
        QString given = "(none)";
        QCOMPARE(plausibleDose(amount, &given), reason.isEmpty());
        QCOMPARE(given, reason.isEmpty() ? QString("(none)") : reason);
    }

    void implausibleDoseIsMarkedAndKept_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("marked");
        QTest::newRow("word") << "abc" << true;
        QTest::newRow("unit") << "5 mg" << true;
        QTest::newRow("dose") << "0,5" << false;
    }
    void implausibleDoseIsMarkedAndKept()
    {
        QFETCH(QString, typed);
        QFETCH(bool, marked);
        RecordingFixture::typeIntoCell(ui->Table_2, 4, 2, typed);
        QTRY_VERIFY(ui->Table_2->item(4, 2));
        const QTableWidgetItem* amount = ui->Table_2->item(4, 2);
        QCOMPARE(amount->text(), typed);
        // An implausible dose is marked but neither refused nor altered: it goes into the record
        // as typed.
        QCOMPARE(ui->currentRecord().drugs.first()[2], typed);
        QString reason;
        // The expected tooltip comes from the check itself. For the plausible 0,5 the reason stays
        // empty, and so must the tooltip.
        plausibleDose(typed, &reason);
        QCOMPARE(amount->toolTip(), reason);
        QCOMPARE(amount->background().color() == QColor(255, 176, 0), marked);

        RecordingFixture::typeIntoCell(ui->Table_2, 4, 2, "5");
        QTRY_COMPARE(ui->Table_2->item(4, 2)->text(), QString("5"));
        QVERIFY(ui->Table_2->item(4, 2)->toolTip().isEmpty());
        // Correcting the dose has to remove the background altogether, not paint it in another
        // colour.
        QCOMPARE(ui->Table_2->item(4, 2)->background().style(), Qt::NoBrush);
    }

    // A warning raised while a cell is being typed into takes none of the typed keys.
    void warningLeavesTheTypingAlone()
    {
        // The test asks which widget has the focus, and that needs an active window.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        RecordingFixture::clickCell(ui->Table_1, 0, 0);
        QTest::keyClick(ui->Table_1->viewport(), Qt::Key_F2);
        QLineEdit* editor = nullptr;
        QTRY_VERIFY((editor = RecordingFixture::openEditor(ui->Table_1)));
        QTest::keyClicks(editor, "Rin");
        ui->recovery.reportFailure("Záchrannou kopii záznamu nelze zapsat.");
        QMessageBox* box = nullptr;
        QTRY_VERIFY((box = window->findChild<QMessageBox*>()) && box->isVisible());
        // Gives the box time to take the focus, in case it did so only after being shown.
        QTest::qWait(50);
        QCOMPARE(QApplication::focusWidget(), editor);
        // The rest is typed into whatever has the focus and not into the editor directly. If the
        // box had it, these letters would be lost and Return could dismiss the box.
        QTest::keyClicks(QApplication::focusWidget(), "ger");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(stampOf(ui->Table_1, 0, 0), QString("Ringer"));
        QVERIFY(box->isVisible());
        QVERIFY(box->text().contains("Záchrannou kopii záznamu nelze zapsat."));
        // Becomes null when the box is deleted, so the last check can tell that it is gone and not
        // merely hidden.
        const QPointer<QMessageBox> shown = box;
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        QTRY_VERIFY(!shown);
    }

    void noCurrentRowStampsNothing()
    {
        // A row of -1 means that no cell is current. The handlers are called directly with it and
        // must leave both time columns without items.
        ui->Table_1_clicked(-1);
        ui->Table_2_clicked(-1);
        for (int row = 0; row < 50; ++row)
            QVERIFY(!ui->Table_1->item(row, 2) && !ui->Table_2->item(row, 3));
    }

private:
    // Notches of the wheel over a widget, downwards.
    static void wheel(QWidget* target, int notches)
    {
        const QPoint at = target->rect().center();
        // One notch is 120, and negative values turn downwards: two notches give -240.
        QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    }
    // An amber frame around the selector.
    static bool framed(QComboBox* selector)
    {
        // Looks at the painted picture instead of the style sheet: the pixel halfway down the left
        // edge is amber exactly when a frame is drawn there.
        return selector->grab().toImage().pixelColor(0, selector->height() / 2) ==
               QColor(255, 176, 0);
    }
    void tick(int count)
    {
        // Starts the recording just once, so later calls add to the same time: tick(2) followed by
        // tick(1) stands at 00:15.
        if (!ui->started)
            ui->Start_clicked();
        for (int i = 0; i < count; ++i)
            ui->update_plot_data();
    }
    // Gives the text of a cell, or "(none)" if it has no item, so that an unstamped cell differs
    // from one with empty text and a failed comparison shows which it was.
    static QString stampOf(QTableWidget* table, int row, int column)
    {
        const QTableWidgetItem* item = table->item(row, column);
        return item ? item->text() : QString("(none)");
    }

    std::unique_ptr<RecordingFixture> fixture;
    // Both point into the fixture and are set anew by init(); they must not be used once cleanup()
    // has released it.
    QMainWindow* window = nullptr;
    Ui_MainWindow* ui = nullptr;
};

QTEST_MAIN(LogTablesTest)
#include "tst_logtables.moc"
