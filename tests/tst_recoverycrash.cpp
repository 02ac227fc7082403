// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "history/history.h"
#include "record/recordreader.h"
#include "recording/mainBase.h"
#include "shell/base.h"

#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QByteArray monitorHeader = "Time,HR,SYS,DIA,MAP,SpO2,ETCO2\r\n";

QByteArray monitorLine(int count)
{
    return QString("16.12.2026 10:%1:%2,%3,%4,%5,90,%6,%7\r\n")
        .arg(count / 60 % 60, 2, 10, QChar('0'))
        .arg(count % 60, 2, 10, QChar('0'))
        .arg(60 + count % 40)
        .arg(110 + count % 30)
        .arg(70 + count % 20)
        .arg(90 + count % 10)
        .arg(30 + count % 8)
        .toUtf8();
}

bool append(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::Append) && file.write(bytes) == bytes.size();
}

// What the driver said the recording held, line by line.
struct Reported
{
    QStringList labels;
    QVector<QVector<int>> samples; // HR, SYS, DIA, SpO2, ETCO2 of each
    QMap<std::tuple<int, int, int>, QString> cells;
    QMap<std::pair<int, int>, int> selectors;
    QString error;

    void read(const QByteArray& line)
    {
        const QString text = QString::fromUtf8(line).trimmed();
        const QStringList fields = text.split(' ');
        if (fields[0] == "sample" && fields.size() == 8 && fields[1].toInt() == labels.size()) {
            labels << fields[2];
            QVector<int> values;
            for (int i = 3; i < 8; ++i)
                values << fields[i].toInt();
            samples << values;
        } else if (fields[0] == "cell" && fields.size() >= 4) {
            cells[{fields[1].toInt(), fields[2].toInt(), fields[3].toInt()}] = text.section(' ', 4);
        } else if (fields[0] == "selector" && fields.size() == 4) {
            selectors[{fields[1].toInt(), fields[2].toInt()}] = fields[3].toInt();
        } else {
            error += text + '\n';
        }
    }
};

} // namespace

// The program killed mid-recording, with no chance to clean up, then started again in the same
// working directory: what it had recorded comes back whole and the recording goes on.
//
// The killed process is the program's own entry, runProgram, driven from inside by
// velmora-test-driver (tests/testdriver.cpp): the program has no scripting interface, so the
// screens are worked through their object names in that process. The test writes the monitor
// export meanwhile, a line every 250 ms, and kills the driver with SIGKILL (QProcess::kill on
// Unix) at a random moment after a few ticks and the log edits.
class RecoveryCrashTest : public QObject
{
    Q_OBJECT

private slots:
    void killedMidRecordingLosesNothingItHadRecorded()
    {
        QTemporaryDir workingDirectory;
        QVERIFY(workingDirectory.isValid());
        const QString monitor = workingDirectory.filePath("AS3DataExport.csv");
        int measured = 0;
        QVERIFY(append(monitor, monitorHeader + monitorLine(measured)));
        QTimer monitorExport;
        QObject::connect(&monitorExport, &QTimer::timeout,
                         [&] { QVERIFY(append(monitor, monitorLine(++measured))); });
        monitorExport.start(250);

        QProcess driver;
        driver.setWorkingDirectory(workingDirectory.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        driver.setProcessEnvironment(environment);
        Reported reported;
        QObject::connect(&driver, &QProcess::readyReadStandardOutput, [&] {
            while (driver.canReadLine())
                reported.read(driver.readLine());
        });
        driver.start(VELMORA_TEST_DRIVER, QStringList());
        QVERIFY2(driver.waitForStarted(), qPrintable(driver.errorString()));

        const int samplesBeforeKill = QRandomGenerator::global()->bounded(5, 9);
        const int delay = QRandomGenerator::global()->bounded(1000);
        qInfo("killed %d ms after sample %d is told", delay, samplesBeforeKill - 1);
        QTRY_VERIFY_WITH_TIMEOUT(
            (reported.samples.size() >= samplesBeforeKill && reported.selectors.size() == 2) ||
                !reported.error.isEmpty() || driver.state() == QProcess::NotRunning,
            60000);
        QVERIFY2(reported.error.isEmpty(), qPrintable(reported.error));
        QTest::qWait(delay);
        driver.kill();
        QVERIFY(driver.waitForFinished());
        QCOMPARE(driver.exitStatus(), QProcess::CrashExit);
        monitorExport.stop();
        while (driver.canReadLine())
            reported.read(driver.readLine());
        QVERIFY2(reported.error.isEmpty(), qPrintable(reported.error));

        // The program started again in the same working directory.
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(workingDirectory.path()));
        auto restoreDirectory = qScopeGuard([&] { QDir::setCurrent(before); });
        QMainWindow startWindow;
        Ui_Base start;
        start.setupUi(&startWindow);
        startWindow.show();
        QVERIFY(start.recover && start.recover->isVisible());
        QVERIFY2(start.recoveryOffer->text().startsWith("Neuložený záznam z "),
                 qPrintable(start.recoveryOffer->text()));
        QTest::mouseClick(start.recover, Qt::LeftButton);
        auto* recovered = dynamic_cast<Ui_MainWindow*>(start.ui.get());
        QVERIFY(recovered);

        // Every sample the driver told of, and at most one it had drawn but not yet told of.
        const OperationRecord record = recovered->currentRecord();
        QCOMPARE(record.ventilation, QStringList({"SIMV", "25", "450", "12", "1:2", "5", "1"}));
        const int told = reported.labels.size();
        QVERIFY2(
            record.timeLabels.size() == told || record.timeLabels.size() == told + 1,
            qPrintable(
                QString("%1 samples recovered, %2 told").arg(record.timeLabels.size()).arg(told)));
        QCOMPARE(record.timeLabels.mid(0, told), reported.labels);
        for (int i = 0; i < told; ++i)
            QCOMPARE(QVector<int>({record.HR[i], record.SYS[i], record.DIA[i], record.SpO2[i],
                                   record.ETCO2[i]}),
                     reported.samples[i]);
        QCOMPARE(reported.cells.size(), 3);
        for (auto cell = reported.cells.cbegin(); cell != reported.cells.cend(); ++cell) {
            const auto [table, row, column] = cell.key();
            QTableWidget* widget = table == 1 ? recovered->Table_1 : recovered->Table_2;
            QVERIFY(widget->item(row, column));
            QCOMPARE(widget->item(row, column)->text(), cell.value());
            QVERIFY(widget->item(row, widget->columnCount() - 1));
        }
        for (auto selector = reported.selectors.cbegin(); selector != reported.selectors.cend();
             ++selector) {
            const auto [row, column] = selector.key();
            QCOMPARE(static_cast<QComboBox*>(recovered->Table_2->cellWidget(row, column))
                         ->currentIndex(),
                     selector.value());
        }
        QCOMPARE(record.infusions.size(), 1);
        QCOMPARE(record.drugs,
                 (QVector<QStringList>{{QString::fromUtf8("\u03bcg"), "Isofluran", "0,5",
                                        recovered->Table_2->item(1, 3)->text()}}));

        // Start goes on where the recording stopped; the export holds all of it.
        const int samples = record.timeLabels.size();
        QVERIFY(append(monitor, monitorLine(999)));
        QTest::mouseClick(recovered->Start, Qt::LeftButton);
        recovered->update_plot_data();
        QCOMPARE(recovered->time_short.size(), samples + 1);
        QCOMPARE(recovered->time_long.last(), qint64(samples));
        QCOMPARE(recovered->HR_data.last(), 60 + 999 % 40);
        QString exportFailure;
        recovered->reportExportFailure = [&](const QString& reason) { exportFailure = reason; };
        QTest::mouseClick(recovered->Export, Qt::LeftButton);
        QVERIFY2(exportFailure.isEmpty(), qPrintable(exportFailure));
        const QStringList exported = QDir("Export").entryList({"*.csv"}, QDir::Files);
        QCOMPARE(exported.size(), 1);
        const QString path = QDir("Export").absoluteFilePath(exported[0]);
        QCOMPARE(readRecordFile(path).value_or(OperationRecord()), recovered->currentRecord());
        QMainWindow historyWindow;
        Ui_History history;
        QVERIFY(history.setupUi(&historyWindow, path));
        QCOMPARE(history.count, samples + 1);
        QCOMPARE(history.Table_1->item(0, 0)->text(), QString("Ringer"));
    }
};

QTEST_MAIN(RecoveryCrashTest)
#include "tst_recoverycrash.moc"
