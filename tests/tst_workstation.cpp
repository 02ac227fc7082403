// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

// What a workstation's set-up changes: the working folder its settings file names, and Qt's own
// Czech texts in the toolkit's dialogs.
#include "record/recordreader.h"
#include "shell/base.h"
#include "startup/toolkittranslation.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Opening for append creates a missing file. The file is closed again on return, so a reader never
// finds it held open between two lines.
bool append(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::Append) && file.write(bytes) == bytes.size();
}

// A monitor export whose every line gives the heart rate hr.
class MonitorExport
{
public:
    // The header and a first line are on disk before the constructor returns, so the export exists
    // before the program starts. Further lines come every 250 ms, but only while this process runs
    // an event loop, as runDriver does.
    MonitorExport(const QString& folder, int hr)
        : path(QDir(folder).filePath("AS3DataExport.csv")),
          line(QString("16.12.2026 10:00:00,%1,120,80,90,97,35\r\n").arg(hr).toUtf8())
    {
        append(path, "Time,HR,SYS,DIA,MAP,SpO2,ETCO2\r\n" + line);
        QObject::connect(&timer, &QTimer::timeout, [this] { append(path, line); });
        timer.start(250);
    }

private:
    QString path;
    QByteArray line;
    QTimer timer;
};

// What the program started through velmora-test-driver said, with the record it exported.
struct DriverRun
{
    // Text of the last "message" line; empty when the program reported none.
    QString message;
    QVector<int> heartRates;
    // Stays empty when the run ended without an export, so the tests look at it before they rely
    // on the path.
    QString exported;
    // Standard output, then standard error, shown when a check on exported fails.
    QString output;
};

// Runs the program in startFolder with the user's settings file holding settings, and drives it
// from the start screen to an Export (tests/testdriver.cpp).
DriverRun runDriver(const QString& startFolder, const QString& configHome,
                    const QByteArray& settings)
{
    // The place below configHome matches XDG_CONFIG_HOME set further down, which keeps the user's
    // own settings out of the test.
    QDir(configHome).mkpath("velmora");
    QFile file(QDir(configHome).filePath("velmora/velmora.conf"));
    if (!file.open(QIODevice::WriteOnly) || file.write(settings) != settings.size())
        return {};
    // Closing flushes the buffered settings; otherwise the program could start on an empty file.
    file.close();

    QProcess driver;
    driver.setWorkingDirectory(startFolder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_CONFIG_HOME", configHome);
    environment.insert("VELMORA_TEST_DRIVER_EXPORT", "1");
    driver.setProcessEnvironment(environment);
    DriverRun run;
    QObject::connect(&driver, &QProcess::readyReadStandardOutput, [&] {
        // Output may arrive in pieces, so only whole lines are taken and an unfinished one waits
        // for its end.
        while (driver.canReadLine()) {
            const QString line = QString::fromUtf8(driver.readLine()).trimmed();
            run.output += line + '\n';
            // Everything after the first word, so a message or path keeps its own spaces. A
            // sample's heart rate is its fourth word, which section() counts as 3.
            const QString rest = line.section(' ', 1);
            if (line.startsWith("message "))
                run.message = rest;
            else if (line.startsWith("sample "))
                run.heartRates << line.section(' ', 3, 3).toInt();
            else if (line.startsWith("exported "))
                run.exported = rest;
        }
    });
    driver.start(VELMORA_TEST_DRIVER, QStringList());
    // Waiting this way keeps the event loop turning, which delivers the driver's output and also
    // fires the MonitorExport timers. A blocking wait would stop the export from growing. After 60
    // seconds the driver is killed.
    if (!QTest::qWaitFor([&] { return driver.state() == QProcess::NotRunning; }, 60000))
        driver.kill();
    driver.waitForFinished();
    run.output += driver.readAllStandardError();
    return run;
}

// The heart rate every tick read, or -1 when they differ; the sample drawn at Start, before the
// first tick, holds zeros.
int tickedHeartRates(const QVector<int>& samples)
{
    // Samples 0, 71, 71 give 71; 0, 71, 72 give -1, and so does a lone 0, since no tick followed
    // it.
    const QVector<int> ticked = samples.mid(1);
    if (ticked.isEmpty() || ticked.count(ticked[0]) != ticked.size())
        return -1;
    return ticked[0];
}

// Hidden entries are listed too, so a leftover dot file also shows up.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

} // namespace

// Qt Test calls the slots in the order they are declared, which the two toolkit tests depend on.
// The working folder tests drive the program in a process of its own, while the toolkit tests
// build their widgets in this one.
class WorkstationTest : public QObject
{
    Q_OBJECT

private slots:
    // Two exports grow at once, 66 in the start folder and 71 in the configured one, so the heart
    // rate alone tells which file the program read.
    void recordsAndExportsInTheConfiguredFolder()
    {
        // Declared ahead of the exports, so the timers are gone before the folders are removed.
        QTemporaryDir start, config, monitorParent;
        // Named with Czech letters, as the settings file gives them in UTF-8.
        const QString monitorFolder = monitorParent.filePath("monitor-záznamy");
        QVERIFY(QDir().mkpath(monitorFolder));
        MonitorExport elsewhere(start.path(), 66);
        MonitorExport monitor(monitorFolder, 71);

        const DriverRun run =
            runDriver(start.path(), config.path(),
                      "# a comment\n[paths]\nworkingFolder=" + monitorFolder.toUtf8() + "\n");

        QVERIFY2(!run.exported.isEmpty(), qPrintable(run.output));
        QVERIFY(run.message.isEmpty());
        // The sample drawn at Start and at least two ticks, so that there are values to compare.
        QVERIFY(run.heartRates.size() >= 3);
        QCOMPARE(tickedHeartRates(run.heartRates), 71);
        QCOMPARE(QFileInfo(run.exported).absolutePath(), QDir(monitorFolder).filePath("Export"));
        // Reading the file back shows that the value reached the saved record and not only the
        // driver's output.
        const std::optional<OperationRecord> record = readRecordFile(run.exported);
        QVERIFY(record);
        QCOMPARE(tickedHeartRates(record->HR), 71);
        // Nothing may be created in the start folder, not even an Export folder.
        QCOMPARE(entries(start.path()), QStringList("AS3DataExport.csv"));
    }

    // Each folder is a name inside the start folder: "chybi" is never created, while
    // AS3DataExport.csv is the file MonitorExport writes there. The problem is the wording
    // expected in the message.
    void aFolderThatCannotBeUsedIsNamedAndTheStartScreenWorks_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("problem");
        QTest::newRow("missing") << "chybi"
                                 << "složka neexistuje";
        QTest::newRow("a file") << "AS3DataExport.csv"
                                << "není to složka";
    }
    void aFolderThatCannotBeUsedIsNamedAndTheStartScreenWorks()
    {
        QFETCH(QString, folder);
        QFETCH(QString, problem);
        QTemporaryDir start, config;
        MonitorExport monitor(start.path(), 72);
        const QString named = start.filePath(folder);

        const DriverRun run = runDriver(start.path(), config.path(),
                                        "[paths]\nworkingFolder=" + named.toUtf8() + "\n");

        // Passing the three texts in one arg() call replaces them in a single pass, so a percent
        // sign in a path cannot be taken for a placeholder.
        QCOMPARE(run.message, QString("Pracovní složku „%1“ z nastavení pracoviště (velmora.conf) "
                                      "nelze použít: %2. Program pracuje ve složce „%3“.")
                                  .arg(named, problem, start.path()));
        // The start screen goes on to a recording in the folder the program started in.
        QVERIFY2(!run.exported.isEmpty(), qPrintable(run.output));
        QCOMPARE(tickedHeartRates(run.heartRates), 72);
        QCOMPARE(QFileInfo(run.exported).absolutePath(), start.filePath("Export"));
    }

    // Runs first: once installed, a translation stays for the rest of the process.
    void toolkitStaysEnglishWithoutItsTranslation()
    {
        // A folder without any translation file makes the installation report false.
        QTemporaryDir empty;
        QVERIFY(!installToolkitTranslation(empty.path()));
        QMessageBox box(QMessageBox::Warning, "Velmora", "", QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QString("Cancel"));
    }

    void toolkitDialogsSpeakCzechAndTheProgramsTextsStay()
    {
        if (!QFile::exists(toolkitTranslationsFolder() + "/qtbase_cs.qm"))
            QSKIP("Qt's Czech translation is not installed (qttranslations5-l10n or "
                  "qt6-translations-l10n); scripts/test installs it");
        QVERIFY(installToolkitTranslation());

        QMessageBox box(QMessageBox::Warning, "Velmora", "", QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QString("Zrušit"));
        QFileDialog dialog;
        // A native dialog would have no QDialogButtonBox child to find.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        const auto* buttons = dialog.findChild<QDialogButtonBox*>();
        QVERIFY(buttons);
        QCOMPARE(buttons->button(QDialogButtonBox::Open)->text(), QString("&Otevřít"));

        // The program's own window is set up after Qt's translation is installed, to show that its
        // texts do not change.
        QMainWindow window;
        Ui_Base start;
        start.setupUi(&window);
        QCOMPARE(window.windowTitle(), QString("Velmora"));
        QCOMPARE(start.newOperation->text(), QString("Nová Operace"));
        QCOMPARE(start.History->text(), QString("Historie"));
    }
};

// Supplies main() with the application object that the widgets and the event loop need.
QTEST_MAIN(WorkstationTest)
#include "tst_workstation.moc"
