// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "recording/mainBase.h"
#include "shell/base.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// A recording window shown on screen, run in an empty working directory of its own so each test
// writes the monitor export it needs.
class RecordingFixture
{
public:
    RecordingFixture() : previousDir(QDir::currentPath()) {}
    ~RecordingFixture() { QDir::setCurrent(previousDir); }

    // Opens a fresh window with the given refresh period; false if it could not be shown.
    bool open(const QString& period)
    {
        ui.reset();
        window = std::make_unique<QMainWindow>();
        ui = std::make_unique<Ui_MainWindow>();
        // As the ventilation form hands them on.
        ui->restart = restartProgram;
        ui->setupUi(window.get(), period, {"SIMV", "25", "450", "12", "1:2", "5", period});
        window->show();
        return workDir.isValid() && QDir::setCurrent(workDir.path()) &&
               QTest::qWaitForWindowExposed(window.get());
    }

    QString monitorFile() const { return workDir.filePath("AS3DataExport.csv"); }

    static void clickCell(QTableWidget* table, int row, int column)
    {
        table->scrollTo(table->model()->index(row, column));
        const QRect cell = table->visualRect(table->model()->index(row, column));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    }

    static QLineEdit* openEditor(QTableWidget* table)
    {
        for (QLineEdit* editor : table->viewport()->findChildren<QLineEdit*>())
            if (editor->isVisible())
                return editor;
        return nullptr;
    }

    // Clicks the cell, types the text into its editor (replacing what it held) and presses Return.
    static void typeIntoCell(QTableWidget* table, int row, int column, const QString& text)
    {
        clickCell(table, row, column);
        QTest::keyClick(table->viewport(), Qt::Key_F2);
        QLineEdit* editor = nullptr;
        QTRY_VERIFY((editor = openEditor(table)));
        editor->selectAll();
        if (text.isEmpty())
            QTest::keyClick(editor, Qt::Key_Delete);
        else
            QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
    }

    // Picks the menu's action of that object name with a click on it, as a user would.
    static void pickAction(QMenu* menu, const char* name)
    {
        QAction* action = menu->findChild<QAction*>(name);
        QVERIFY(action && action->isEnabled());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    }

    // The window's dialog of that object name once it is shown; nullptr if none comes.
    static QDialog* shownDialog(QWidget* window, const char* name)
    {
        QDialog* dialog = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            dialog = window->findChild<QDialog*>(name);
            return dialog && dialog->isVisible();
        });
        return shown ? dialog : nullptr;
    }

    // Right-clicks the row's time cell and picks "Opravit čas…" from its menu; the dialog that asks
    // for the time, nullptr if none comes.
    static QDialog* askToCorrectStamp(QWidget* window, QTableWidget* table, int row)
    {
        const QRect cell = table->visualItemRect(table->item(row, table->columnCount() - 1));
        QTest::mouseClick(table->viewport(), Qt::RightButton, {}, cell.center());
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, cell.center(),
                                     table->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(table->viewport(), &rightClick);
        auto* menu = table->findChild<QMenu*>("rowMenu");
        if (!menu || !menu->isVisible())
            return nullptr;
        if (menu->findChild<QAction*>("correctStamp")->text() != QString("Opravit čas…"))
            return nullptr;
        pickAction(menu, "correctStamp");
        return shownDialog(window, "stampTimeDialog");
    }

    void click(const char* button) const
    {
        QTest::mouseClick(window->findChild<QPushButton*>(button), Qt::LeftButton);
    }

    // Writes the monitor export as the monitor's tool does: its header, then the given last line.
    // An empty line leaves the header alone, as a freshly started export does.
    void writeMonitor(const QByteArray& lastLine) const
    {
        QFile file(monitorFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(
            "\xEF\xBB\xBFTime,ECG_HR,NIBP_Systolic,NIBP_Diastolic,NIBP_Mean,SpO2,ET_CO2\r\n");
        file.write(lastLine);
    }

    // Opens the drug table row's selector with a click, walks its list with the arrow keys and
    // takes the entry with Return, as a user would.
    void pick(int row, int column, int index) const
    {
        auto* selector = qobject_cast<QComboBox*>(ui->Table_2->cellWidget(row, column));
        QTest::mouseClick(selector, Qt::LeftButton);
        QAbstractItemView* entries = selector->view();
        QVERIFY(entries->isVisible());
        while (entries->currentIndex().row() != index)
            QTest::keyClick(entries,
                            entries->currentIndex().row() < index ? Qt::Key_Down : Qt::Key_Up);
        QTest::keyClick(entries, Qt::Key_Return);
        QVERIFY(!entries->isVisible());
        QCOMPARE(selector->currentIndex(), index);
        // The offscreen platform leaves the closed popup active; a real one gives focus back.
        QApplication::setActiveWindow(window.get());
    }

    QTemporaryDir workDir;
    std::unique_ptr<QMainWindow> window;
    std::unique_ptr<Ui_MainWindow> ui;

private:
    QString previousDir;
};
