// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "record/recordreader.h"
#include "record/recordsupplement.h"
#include "record/recordwriter.h"
#include "recording/mainBase.h"
#include "recovery/recoverycopy.h"
#include "shell/base.h"
#include "tests/filesizelimit.h"

#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <optional>

namespace {

// Breaks the files around a recording on purpose and checks that the recording survives. init
// builds a recording window in a temporary working directory, because the monitor file and the
// Export folder are found by relative paths; cleanup undoes this in reverse. The tests damage the
// monitor file between two ticks, block or fill up the place an export is written to, or change a
// record just after it was chosen. Most then take the fault away and check that the same recording
// or record goes through whole.
const QStringList ventilation{"SIMV", "25", "450", "12", "1:2", "5", "5"};
const char* const monitorFile = "AS3DataExport.csv";
// MAP is a column of the monitor file only: the record has no series for it, so the 93 in the rows
// below is never looked for.
const QByteArray monitorHeader = "Time,HR,SYS,DIA,MAP,SpO2,ETCO2\r\n";

// A failed check here leaves only this helper, not the test that called it. The file is closed on
// return, so the window reads it complete.
void writeFile(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(contents), qint64(contents.size()));
}

// The fixed seed gives the same bytes on every run, so a failure can be repeated.
QByteArray garbage(int size)
{
    QRandomGenerator random(9);
    QByteArray bytes(size, '\0');
    for (char& byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

// Builds a record of any length with one value per label in each series. Labels are minutes and
// seconds, one second apart: sample 65 is "01:05". Values run from 60 to 99 and start again at
// sample 40.
OperationRecord recordOf(int samples)
{
    OperationRecord record;
    record.ventilation = ventilation;
    for (int i = 0; i < samples; ++i) {
        record.timeLabels
            << QString("%1:%2").arg(i / 60 % 60, 2, 10, QChar('0')).arg(i % 60, 2, 10, QChar('0'));
        for (QVector<int>* series :
             {&record.HR, &record.SYS, &record.DIA, &record.SpO2, &record.ETCO2})
            *series << 60 + i % 40;
    }
    record.drugs << QStringList{"mg", "Propofol", "100", "00:05"};
    return record;
}

// A device with room for a given number of bytes, taken a few KiB a call as a pipe takes them;
// past them it fails as a full disk does.
class FailingDevice : public QIODevice
{
public:
    explicit FailingDevice(qint64 room) : room(room) {}
    // The bytes taken so far, for comparing with the record's own.
    QByteArray written;

protected:
    // QIODevice requires this method; the device is only written to.
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        // Fails on the call after the room ran out, not on the one that used it up: with room for
        // 10 bytes, the first call takes 10 and the second returns -1.
        if (room == 0) {
            setErrorString("No space left on device");
            return -1;
        }
        // Taking less than offered is not an error, so the writer must go on with the rest. The
        // cast gives std::min three values of one type.
        const qint64 taken = std::min({size, room, qint64(4096)});
        written.append(data, int(taken));
        room -= taken;
        return taken;
    }

private:
    qint64 room;
};

} // namespace

// Faults of the files around a recording: the monitor export breaking between ticks, an export
// that cannot be written, a record file that goes away after it was chosen. Each has its defined
// fallback or message, and nothing recorded is lost.
class FaultInjectionTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        workingDirectory = std::make_unique<QTemporaryDir>();
        QVERIFY(workingDirectory->isValid());
        previousDirectory = QDir::currentPath();
        // Comes before the window is built, so that whatever it opens by a relative name lies in
        // the temporary folder.
        QDir::setCurrent(workingDirectory->path());
        window = std::make_unique<QMainWindow>();
        ui = std::make_unique<Ui_MainWindow>();
        ui->setupUi(window.get(), ventilation.last(), ventilation);
        failures.clear();
        ui->reportExportFailure = [this](const QString& reason) { failures << reason; };
    }
    void cleanup()
    {
        // The ui goes before the window it was set up on, and the working directory is changed
        // back before its folder is removed, since some systems refuse to remove the current one.
        ui.reset();
        window.reset();
        QDir::setCurrent(previousDirectory);
        workingDirectory.reset();
    }

    void monitorFaultBetweenTicks_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("pauses");
        QTest::newRow("deleted") << "deleted" << false;
        QTest::newRow("truncated to nothing") << "truncated to nothing" << false;
        QTest::newRow("truncated mid-line") << "truncated mid-line" << false;
        // The one fault that pauses: a header without a row stops the timer, while the others
        // record zeros and go on.
        QTest::newRow("header only") << "header only" << true;
        QTest::newRow("binary garbage") << "binary garbage" << false;
        QTest::newRow("folder in its place") << "folder in its place" << false;
    }
    void monitorFaultBetweenTicks()
    {
        QFETCH(QString, fault);
        QFETCH(bool, pauses);
        writeFile(monitorFile, monitorHeader + "13:00:00,72,120,80,93,98,35\r\n");
        ui->Start_clicked();
        // A tick stores the values read before it and then reads the next ones. Start has read 72,
        // so this tick stores 72 and reads it again.
        ui->update_plot_data();

        if (fault == "deleted" || fault == "folder in its place")
            QVERIFY(QFile::remove(monitorFile));
        if (fault == "folder in its place")
            QVERIFY(QDir().mkdir(monitorFile));
        if (fault == "truncated to nothing")
            QVERIFY(QFile::resize(monitorFile, 0));
        if (fault == "truncated mid-line")
            writeFile(monitorFile, monitorHeader + "13:00:00,72,120,80,93,98,35\r\n13:00:05,74,1");
        if (fault == "header only")
            writeFile(monitorFile, monitorHeader);
        if (fault == "binary garbage")
            writeFile(monitorFile, garbage(4096));
        // Stores the 72 still held, then meets the fault, which sets the five current values to 0.
        ui->update_plot_data();
        QCOMPARE(ui->timer->isActive(), !pauses);
        QCOMPARE(QVector<int>({ui->HR, ui->SYS, ui->DIA, ui->SpO2, ui->ETCO2}), QVector<int>(5, 0));

        // The monitor writes again; a user resumes a paused recording.
        if (fault == "folder in its place")
            QVERIFY(QDir().rmdir(monitorFile));
        writeFile(monitorFile, monitorHeader + "13:00:10,74,118,79,93,97,36\r\n");
        // Start reads the monitor file afresh, so the zeros held since the fault are replaced
        // before any tick stores them.
        if (pauses)
            ui->Start_clicked();
        else
            ui->update_plot_data();
        ui->update_plot_data();

        // Without a pause one tick stores the zeros, which gives 0, 72, 72, 0, 74; with a pause
        // there is no gap, only 0, 72, 72, 74.
        const QVector<int> gap = pauses ? QVector<int>() : QVector<int>{0};
        QCOMPARE(ui->HR_data, QVector<int>({0, 72, 72}) + gap + QVector<int>{74});
        QCOMPARE(ui->SYS_data, QVector<int>({0, 120, 120}) + gap + QVector<int>{118});
        QCOMPARE(ui->DIA_data, QVector<int>({0, 80, 80}) + gap + QVector<int>{79});
        QCOMPARE(ui->SPo2_data, QVector<int>({0, 98, 98}) + gap + QVector<int>{97});
        QCOMPARE(ui->ETCO2_data, QVector<int>({0, 35, 35}) + gap + QVector<int>{36});
        // Labels, values and chart points must stay equal in number, or values would stand at the
        // wrong times.
        QCOMPARE(ui->time_short.size(), ui->HR_data.size());
        QCOMPARE(ui->HR_line->dataCount(), ui->HR_data.size());
        QCOMPARE(exportAndReadBack(), ui->currentRecord());
    }

    void exportFaultKeepsTheRecording_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("Export is a file") << "Export is a file";
        // The name is taken but leads nowhere, so Export is neither a folder nor free to become
        // one.
        QTest::newRow("Export a dangling link") << "Export a dangling link";
#ifdef Q_OS_UNIX
        QTest::newRow("disk full") << "disk full";
        // The supplement is written first and must go again with the record that failed.
        QTest::newRow("disk full at the record") << "disk full at the record";
        // A supplement of many events, larger than the record: the disk fills up while it is
        // written, and the record file, which fitted, must not stay without it.
        QTest::newRow("disk full at the supplement") << "disk full at the supplement";
#endif
    }
    void exportFaultKeepsTheRecording()
    {
        QFETCH(QString, fault);
        writeFile(monitorFile, monitorHeader + "13:00:00,72,120,80,93,98,35\r\n");
        ui->Start_clicked();
        for (int tick = 0; tick < 60; ++tick)
            ui->update_plot_data();
        ui->Table_1->setCurrentCell(0, 0);
        ui->Table_1->setItem(0, 0, new QTableWidgetItem("Ringer, laktát"));
        ui->Table_1->setItem(0, 1, new QTableWidgetItem("500 ml"));
        // Taken before the fault, as the measure for the window afterwards and for the later
        // export.
        const OperationRecord recorded = ui->currentRecord();
        QCOMPARE(recorded.timeLabels.size(), 61);
        // The amount was entered after 60 ticks of 5 seconds, hence the time 05:00.
        const QVector<QStringList> logged{{"Ringer, laktát", "500 ml", "05:00"}};
        QCOMPARE(recorded.infusions, logged);

        if (fault == "Export is a file")
            writeFile("Export", "not a folder");
        if (fault == "Export a dangling link")
            QVERIFY(QFile::link("chybi", "Export"));
#ifdef Q_OS_UNIX
        {
            // Empty unless the fault is a full disk. The limit ends with this block, so the checks
            // and the second export below write without it.
            std::optional<FileSizeLimit> full;
            // Made beforehand, so that it is the writing of the files that fails and not the
            // making of the folder.
            if (fault.startsWith("disk full"))
                QVERIFY(QDir().mkdir("Export"));
            if (fault == "disk full")
                full.emplace(512);
            // The limit holds for each file by itself, not for their sum: one byte less than the
            // record needs stops the record at its very end.
            if (fault == "disk full at the record")
                full.emplace(rlim_t(writeRecord(recorded).size() - 1));
            if (fault == "disk full at the supplement") {
                // Forty events of 100 characters make over 4000 characters of supplement, while
                // the limit leaves the record 100 bytes to spare. The events are not part of the
                // record, which must still equal the one taken above.
                for (int event = 0; event < 40; ++event)
                    QVERIFY(ui->session.addEvent("Jiná…", QString(100, QChar('x'))));
                full.emplace(rlim_t(writeRecord(recorded).size() + 100));
            }
            ui->Export_clicked();
        }
#else
        ui->Export_clicked();
#endif
        QCOMPARE(failures.size(), 1);
        QVERIFY(!failures[0].isEmpty());
        // A file size limit gives an error of its own, different from that of a full disk, and the
        // user must be told that cause.
        if (fault.startsWith("disk full"))
            QVERIFY2(failures[0].contains("soubor by byl větší, než systém dovoluje"),
                     qPrintable(failures[0]));
        QVERIFY(!ui->session.recovery.copy()->folder().isEmpty());
        // The recovery copy must not count as exported after a failure, or the recording would
        // look saved although no file holds it.
        QVERIFY(!readRecoveryCopy(ui->session.recovery.copy()->folder()).allExported());
        QVERIFY(!ui->timer->isActive());
        QCOMPARE(ui->currentRecord(), recorded);
        if (fault == "Export is a file") {
            QFile file("Export");
            QVERIFY(file.open(QIODevice::ReadOnly));
            // A file that stands in the way is left as it was, not replaced by the export.
            QCOMPARE(file.readAll(), QByteArray("not a folder"));
        } else {
            // Nothing half written is left behind.
            QCOMPARE(QDir("Export").entryList(QDir::Files | QDir::Hidden), QStringList());
        }

        // The fault goes away; the same recording exports whole.
        if (fault == "Export is a file")
            QVERIFY(QFile::remove("Export"));
        // Removes the link itself; its target never existed.
        if (fault == "Export a dangling link")
            QVERIFY(QFile::remove("Export"));
        failures.clear();
        QCOMPARE(exportAndReadBack(), recorded);
        QCOMPARE(failures, QStringList());
    }

    void saveStopsOnAFullDisk_data()
    {
        QTest::addColumn<int>("samples");
        // The labels and values alone take at least 1500 bytes here and 30,000 in the next row.
        // Both pass the limit of 512, but the short record may stay in the buffer until it is
        // flushed, so the error shows at a different step.
        QTest::newRow("record within the write buffer") << 100;
        QTest::newRow("record past the write buffer") << 2000;
    }
    void saveStopsOnAFullDisk()
    {
#ifndef Q_OS_UNIX
        QSKIP("A file size limit needs POSIX; writeStopsOnAFailingDevice covers the failure.");
#else
        QFETCH(int, samples);
        const OperationRecord record = recordOf(samples);
        QVERIFY(QDir().mkdir("Export"));
        // Both saves get the same time, so the second also shows that the failed one left nothing
        // in its way.
        const QDateTime when = QDateTime::currentDateTime();

        QString reason;
        {
            // Lives in its own block, so the limit is lifted before the second save.
            FileSizeLimit limit(512);
            QVERIFY(!saveRecord(record, QDir::currentPath(), when, &reason));
        }
        QVERIFY(!reason.isEmpty());
        QCOMPARE(QDir("Export").entryList(QDir::Files | QDir::Hidden), QStringList());

        const std::optional<QString> saved = saveRecord(record, QDir::currentPath(), when, &reason);
        QVERIFY2(saved, qPrintable(reason));
        // A file that cannot be read turns into an empty record, which never equals the one saved.
        QCOMPARE(readRecordFile(*saved).value_or(OperationRecord()), record);
#endif
    }

    // The save's writing on any platform: a device that runs out of room at any point fails the
    // write and says why; one with room enough gets the record's bytes whole.
    void writeStopsOnAFailingDevice_data()
    {
        // recordOf gives the same record each time, so this size also fits the one the test
        // builds.
        const QByteArray bytes = writeRecord(recordOf(2000));
        QTest::addColumn<qint64>("room");
        QTest::newRow("no room") << qint64(0);
        QTest::newRow("room for a few bytes") << qint64(10);
        // All pieces but the last are taken whole, so a writer that ignored its last result would
        // be caught.
        QTest::newRow("one byte short") << qint64(bytes.size() - 1);
        QTest::newRow("room enough") << qint64(bytes.size());
    }
    void writeStopsOnAFailingDevice()
    {
        QFETCH(qint64, room);
        const OperationRecord record = recordOf(2000);
        const QByteArray bytes = writeRecord(record);
        FailingDevice device(room);
        QVERIFY(device.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const bool written = writeRecordTo(device, record);
        QCOMPARE(written, room == bytes.size());
        // What arrived must be the exact beginning of the record. At 4096 bytes a call the record
        // takes several calls, and no byte may be lost or repeated between them.
        QCOMPARE(device.written, bytes.left(int(room)));
        if (!written)
            QCOMPARE(device.errorString(), QString("No space left on device"));
    }

    void historyFileChangedAfterTheDialog_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("cause");
        QTest::newRow("none") << "none" << true << QString();
        QTest::newRow("deleted") << "deleted" << false << "soubor nebyl nalezen";
        QTest::newRow("emptied") << "emptied" << false << "řádek 1: soubor je prázdný";
        QTest::newRow("binary garbage")
            << "binary garbage" << false << "řádek 1: chybí záhlaví „Rezim,…“";
        QTest::newRow("folder in its place")
            << "folder in its place" << false << "je to složka, ne soubor";
    }
    void historyFileChangedAfterTheDialog()
    {
        QFETCH(QString, fault);
        QFETCH(bool, opens);
        QFETCH(QString, cause);
        OperationRecord record;
        record.ventilation = ventilation;
        record.timeLabels = QStringList{"00:00", "00:05"};
        // One value per label in each of the five series.
        record.HR = record.SYS = record.DIA = record.SpO2 = record.ETCO2 = QVector<int>{0, 70};
        const QString path = QDir::current().filePath("record.csv");
        writeFile(path, writeRecord(record));

        QMainWindow startWindow;
        Ui_Base start;
        start.setupUi(&startWindow);
        startWindow.show();
        // Stands in for the file dialog. The fault happens inside it, after the path is settled
        // and before it is returned, so the file was good when chosen and is bad when read.
        start.askForRecordFile = [&] {
            // Removing the record also frees its name for the folder made below.
            if (fault != "none")
                QFile::remove(path);
            if (fault == "emptied")
                writeFile(path, QByteArray());
            if (fault == "binary garbage")
                writeFile(path, garbage(2048));
            if (fault == "folder in its place")
                QDir().mkdir(path);
            return path;
        };
        QTest::mouseClick(startWindow.findChild<QPushButton*>("History"), Qt::LeftButton);

        // The message has two lines, the general one and the cause; an empty text means that no
        // error is shown.
        const QString refused =
            opens ? QString() : QString("Soubor není platný záznam operace\n") + cause;
        QCOMPARE(startWindow.findChild<QLabel*>("error")->text(), refused);
        QCOMPARE(startWindow.isVisible(), !opens);
        // The pointer is tested first, because a refused file need not have opened a window.
        QCOMPARE(start.MainWindow && start.MainWindow->isVisible(), opens);
    }

private:
    // Exports into an emptied Export folder and reads back the one file that must be there.
    OperationRecord exportAndReadBack()
    {
        // Files of earlier exports are cleared first, so that the count below concerns this export
        // alone.
        QDir folder("Export");
        for (const QString& name : folder.entryList(QDir::Files))
            folder.remove(name);
        ui->Export_clicked();
        // The record, and its supplement beside it.
        const QStringList written = folder.entryList({"*.csv"}, QDir::Files);
        // Returning an empty record makes the caller's comparison fail, as a started recording has
        // at least one sample.
        if (written.size() != 1 || folder.entryList(QDir::Files).size() != 2 ||
            !QFileInfo::exists(supplementPathFor(folder.filePath(written[0]))))
            return {};
        return readRecordFile(folder.filePath(written[0])).value_or(OperationRecord());
    }

    // Members are destroyed from the last to the first, so even without cleanup the ui goes before
    // its window and the folder goes after both.
    std::unique_ptr<QTemporaryDir> workingDirectory;
    QString previousDirectory;
    std::unique_ptr<QMainWindow> window;
    std::unique_ptr<Ui_MainWindow> ui;
    QStringList failures; // the reasons of the export failures shown to the user
};

QTEST_MAIN(FaultInjectionTest)
#include "tst_faultinjection.moc"
