// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

// One whole recording driven through the window as a user would, with the monitor export broken
// in the ways a theatre sees (a missing value, a missing file, a line caught half written, a new
// export file, an unchanged one), exported and compared byte for byte with the record this
// sequence has always given. Any change of the recording's logic that alters a single exported
// byte fails here.

#include "recordingfixture.h"

#include <QFile>
#include <QtTest>

class GoldenExportTest : public QObject
{
    Q_OBJECT

private slots:
    void sameStepsGiveTheSameRecord()
    {
        RecordingFixture fixture;
        QVERIFY(fixture.open("5"));
        Ui_MainWindow* ui = fixture.ui.get();
        ui->reportExportFailure = [](const QString& reason) { QFAIL(qPrintable(reason)); };

        // Logged before the first Start.
        RecordingFixture::typeIntoCell(ui->Table_1, 0, 0, "Ringer");
        RecordingFixture::typeIntoCell(ui->Table_1, 0, 1, "500 ml");

        fixture.writeMonitor("10:00:00,72,120,80,93,98,35\r\n");
        fixture.click("Start");
        fixture.writeMonitor("10:00:05,74,-,79,93,97,36\r\n");
        ui->update_plot_data();
        fixture.writeMonitor("10:00:10,75,118,--,93,-1,37");
        ui->update_plot_data();
        ui->update_plot_data(); // nothing new from the monitor
        QVERIFY(QFile::remove(fixture.monitorFile()));
        ui->update_plot_data();
        ui->update_plot_data();
        fixture.writeMonitor("10:00:30,76,117,7");
        ui->update_plot_data();
        fixture.writeMonitor("");
        ui->update_plot_data(); // a new export file pauses the recording
        QVERIFY(!ui->timer->isActive());
        fixture.writeMonitor("10:01:00,80,130,85,93,99,33\n");
        fixture.click("Start");
        ui->update_plot_data();

        fixture.pick(0, 0, 1);
        fixture.pick(0, 1, 4);
        RecordingFixture::typeIntoCell(ui->Table_2, 0, 2, "150");
        RecordingFixture::typeIntoCell(ui->Table_1, 1, 0, "NaCl, 0,9% \"B\"");
        RecordingFixture::typeIntoCell(ui->Table_1, 1, 1, "0,5 l");
        fixture.click("Stop");
        fixture.click("Start");
        ui->update_plot_data();
        fixture.pick(2, 0, 2);
        fixture.pick(2, 1, 11);
        RecordingFixture::typeIntoCell(ui->Table_2, 2, 2, "0,5");
        RecordingFixture::typeIntoCell(ui->Table_1, 3, 0, "no amount");
        for (int tick = 0; tick < 3; ++tick)
            ui->update_plot_data();

        fixture.click("Export");
        const QStringList files = QDir("Export").entryList({"*.csv"}, QDir::Files);
        QCOMPARE(files.size(), 1);
        QCOMPARE(readAll(QDir("Export").filePath(files[0])), readAll(VELMORA_GOLDEN_RECORD));
    }

private:
    static QByteArray readAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
    }
};

QTEST_MAIN(GoldenExportTest)
#include "tst_goldenexport.moc"
