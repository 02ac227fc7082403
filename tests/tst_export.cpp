// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "record/recordreader.h"
#include "recordingfixture.h"
#include "recordsamples.h"
#include "session/clock.h"

#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

namespace {

// Drives a recording window through the fixture and checks what the Export button leaves in the
// Export folder. Each test starts with a fresh fixture: Start begins the recording,
// update_plot_data takes a sample without waiting for the timer, and the exported file is read
// back and compared with what was entered or with what the window still holds. Failure reasons are
// collected in a list instead of being shown, except in the test of the message box, which opens
// the window again.
const QString micrograms = QString::fromUtf8("\u03bcg");

} // namespace

class ExportTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        fixture = std::make_unique<RecordingFixture>();
        QVERIFY(fixture->open("5"));
        ui = fixture->ui.get();
        // Set anew for each window. A modal box would hold up the test until somebody closed it.
        ui->reportExportFailure = [this](const QString& reason) { failures << reason; };
        failures.clear();
    }
    void cleanup() { fixture.reset(); }

    void writesTheRecordByteForByteIntoANewExportFolder()
    {
        fixture->writeMonitor("15-12-2026 10:00:00,72,120,80,93,98,35\r\n");
        fixture->click("Start");
        // Start has already read 72, so the first update stores that and reads this line; the
        // second update stores 74.
        fixture->writeMonitor("15-12-2026 10:00:05,74,118,79,93,97,36\r\n");
        ui->update_plot_data();
        RecordingFixture::typeIntoCell(ui->Table_1, 0, 0, "Ringer");
        RecordingFixture::typeIntoCell(ui->Table_1, 0, 1, "500 ml");
        fixture->pick(0, 0, 1);
        fixture->pick(0, 1, 4);
        RecordingFixture::typeIntoCell(ui->Table_2, 0, 2, "100");
        ui->update_plot_data();

        // Shows that the export makes the folder itself.
        QVERIFY(!QDir("Export").exists());
        fixture->click("Export");
        QVERIFY(failures.isEmpty());
        QCOMPARE(readExport(), exampleBytes);
        QVERIFY(!ui->timer->isActive());
    }

    // A value in a row's last column is what logs it. Ringer has only a name, row 2 is only
    // clicked and drug row 0 only picked, so none of them is written.
    void writesOnlyLoggedRowsInTableOrder()
    {
        fixture->writeMonitor("t,72,120,80,93,98,35\n");
        fixture->click("Start");
        RecordingFixture::typeIntoCell(ui->Table_1, 0, 0, "Ringer");
        RecordingFixture::typeIntoCell(ui->Table_1, 1, 0, "NaCl, 0,9%");
        RecordingFixture::typeIntoCell(ui->Table_1, 1, 1, "500");
        // Emptying the amount does not take the row out again: it is written with an empty amount
        // and its time, 00:00.
        RecordingFixture::typeIntoCell(ui->Table_1, 1, 1, "");
        RecordingFixture::clickCell(ui->Table_1, 2, 1);
        ui->update_plot_data();
        RecordingFixture::typeIntoCell(ui->Table_1, 5, 0, "Plasmalyte \"B\"");
        RecordingFixture::typeIntoCell(ui->Table_1, 5, 1, "1000");

        fixture->pick(0, 1, 6);
        fixture->pick(3, 0, 2);
        fixture->pick(3, 1, 8);
        RecordingFixture::typeIntoCell(ui->Table_2, 3, 2, "2");
        RecordingFixture::typeIntoCell(ui->Table_2, 4, 2, "0,5");
        RecordingFixture::typeIntoCell(ui->Table_2, 7, 2, "1");
        RecordingFixture::typeIntoCell(ui->Table_2, 7, 2, "");
        ui->update_plot_data();
        // Chosen a sample after the dose was typed: the record takes the new drug, Vzduch, but the
        // row keeps the dose's time, 00:05.
        fixture->pick(4, 1, 12);

        fixture->click("Export");
        const auto record = readRecordFile(exportPath());
        QVERIFY(record);
        QCOMPARE(record->infusions, (QVector<QStringList>{{"NaCl, 0,9%", "", "00:00"},
                                                          {"Plasmalyte \"B\"", "1000", "00:05"}}));
        QCOMPARE(record->drugs, (QVector<QStringList>{{micrograms, "Isofluran", "2", "00:05"},
                                                      {"%", "Vzduch", "0,5", "00:05"},
                                                      {"%", "Ephedrin", "", "00:05"}}));
        QCOMPARE(record->timeLabels, QStringList({"00:00", "00:05", "00:10"}));
    }

    void beforeStartNothingIsWritten()
    {
        fixture->click("Export");
        QVERIFY(!ui->started);
        // The timer exists only after Start, so here it is checked for null rather than for being
        // stopped.
        QVERIFY(!ui->timer);
        QVERIFY(!QDir("Export").exists());
        QVERIFY(failures.isEmpty());
    }

    void exportPausesAndStartResumesWithoutAGap()
    {
        // The two exports fall in different seconds whatever the machine's speed, so each
        // keeps its own file.
        QDateTime now(QDate(2026, 12, 16), QTime(10, 15, 0));
        // The lambda holds now by reference, so adding ten seconds below moves the clock that the
        // exports see.
        setClock([&now] { return now; });
        fixture->writeMonitor("t,72,120,80,93,98,35\n");
        fixture->click("Start");
        ui->update_plot_data();
        fixture->click("Export");
        QVERIFY(!ui->timer->isActive());
        now = now.addSecs(10);
        fixture->click("Start");
        QVERIFY(ui->timer->isActive());
        ui->update_plot_data();
        fixture->click("Export");
        setClock({});

        const QStringList files = QDir("Export").entryList({"*.csv"}, QDir::Files, QDir::Name);
        QCOMPARE(files.size(), 2);
        const auto first = readRecordFile(QDir("Export").filePath(files[0]));
        const auto second = readRecordFile(QDir("Export").filePath(files[1]));
        QVERIFY(first && second);
        QCOMPARE(first->HR, QVector<int>({0, 72}));
        // The second file holds the whole recording, not just the part since the first. Its labels
        // go on from 00:05 to 00:10, because they count samples and not the time spent paused.
        QCOMPARE(second->timeLabels, QStringList({"00:00", "00:05", "00:10"}));
        QCOMPARE(second->HR, QVector<int>({0, 72, 72}));
    }

    void aFailedWriteIsReportedAndNothingIsLost()
    {
        fixture->writeMonitor("t,72,120,80,93,98,35\n");
        fixture->click("Start");
        ui->update_plot_data();
        // A plain file of that name keeps the folder from being made.
        QFile blocker("Export");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        fixture->click("Export");
        QCOMPARE(failures.size(), 1);
        QVERIFY(!failures[0].isEmpty());
        QVERIFY(ui->started);
        QVERIFY(!ui->timer->isActive());
        QCOMPARE(ui->HR_data, QVector<int>({0, 72}));

        QVERIFY(blocker.remove());
        fixture->click("Export");
        QCOMPARE(failures.size(), 1);
        const auto record = readRecordFile(exportPath());
        QVERIFY(record);
        // The second attempt writes everything recorded before the failure.
        QCOMPARE(*record, ui->currentRecord());
    }

    void theUserSeesAMessageBox()
    {
        // Opening again gives a window without the callback set in init, so the real message box
        // appears; ui must then point to the new window.
        fixture->open("5");
        ui = fixture->ui.get();
        fixture->writeMonitor("t,72,120,80,93,98,35\n");
        fixture->click("Start");
        QFile blocker("Export");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        QString shown;
        // The click does not return while the box is open. This timer is queued beforehand and
        // fires in the box's own event loop, where it reads the texts and closes the box.
        QTimer::singleShot(0, [&shown] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = box->windowTitle() + "|" + box->text();
                box->accept();
            }
        });
        fixture->click("Export");
        // The reason after the colon comes from the system, so only the start is compared.
        QVERIFY(shown.startsWith("Export|Záznam se nepodařilo uložit: "));
    }

private:
    // The one record file in Export.
    static QString exportPath()
    {
        const QStringList files = QDir("Export").entryList({"*.csv"}, QDir::Files);
        // With no file or several the path is empty, and the reading that follows fails.
        return files.size() == 1 ? QDir("Export").filePath(files[0]) : QString();
    }
    static QByteArray readExport()
    {
        QFile file(exportPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no single export)");
    }

    std::unique_ptr<RecordingFixture> fixture;
    // Points into the fixture and is not owned here.
    Ui_MainWindow* ui = nullptr;
    QStringList failures;
};

QTEST_MAIN(ExportTest)
#include "tst_export.moc"
