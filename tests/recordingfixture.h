// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "recording/mainBase.h"

#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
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

    QTemporaryDir workDir;
    std::unique_ptr<QMainWindow> window;
    std::unique_ptr<Ui_MainWindow> ui;

private:
    QString previousDir;
};
