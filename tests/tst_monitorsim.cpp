// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "recording/monitorexport.h"
#include "tools/monitor-sim/monitorsim.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Checks the monitor simulator at three levels: the lines it generates, the functions that write
// them to an export, and the finished program run as a process. Generated lines are compared with
// the optional values delivered beside them, then written to a file and read back with
// readMonitorExport, so simulator and reader are held to one format. The process tests run the
// program on a temporary folder and check exit code, messages and the bytes left in the file.
// Simulated times are passed in, so an hour of lines takes no hour to make.
const QString exportName = QStringLiteral("AS3DataExport.csv");
// Two seconds before a full hour, so the second line already crosses it, at 09:00:03, and the zero
// padding of the time gets tested.
const QDateTime start(QDate(2026, 12, 15), QTime(8, 59, 58));
constexpr int period = 5;
// 720 lines. The limits on gaps and changes below are worked out for this number.
constexpr int hourOfLines = 3600 / period;

// Each call starts a fresh simulator, so a result depends on seed and count alone and equal calls
// can be compared.
QList<MonitorLine> generate(quint32 seed, int count)
{
    MonitorSimulator simulator(seed);
    QList<MonitorLine> lines;
    for (int i = 0; i < count; ++i)
        lines << simulator.next(start.addSecs(qint64(i) * period));
    return lines;
}

// What the program reads from a line: fields 1, 2, 3, 5 and 6, a missing value as 0.
MonitorReading expectedReading(const MonitorLine& line)
{
    // vitals has no entry for the time, so field 1 is at index 0. The fallback 0 is also what the
    // reader gives for a dash.
    const auto value = [&](int field) { return line.vitals[field - 1].value_or(0); };
    return {value(1), value(2), value(3), value(5), value(6)};
}

QStringList fieldsOf(QString line)
{
    // A line without CR LF gives an empty list, which makes the callers' checks on fields fail
    // instead of passing a wrong ending.
    if (!line.endsWith(QLatin1String("\r\n")))
        return {};
    line.chop(2);
    return line.split(',');
}

// A file that cannot be opened gives an empty array, so a missing file compares equal to an empty
// one. Callers that care about the difference check for the file itself.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class MonitorSimTest : public QObject
{
    Q_OBJECT

private slots:
    void linesHaveTheExportsShape()
    {
        const QStringList header = fieldsOf(MonitorSimulator::header());
        QCOMPARE(header.mid(0, 7), QString("Time,ECG_HR,NIBP_Systolic,NIBP_Diastolic,NIBP_Mean,"
                                           "SpO2,ET_CO2")
                                       .split(','));
        QVERIFY(header.size() >= 40 && header.size() <= 60);

        // A missing value is written as a single dash; an empty field would not match.
        const QRegularExpression vital("^(\\d+|-)$");
        const QRegularExpression decimal("^(\\d+\\.\\d+|-)$");
        const QList<MonitorLine> lines = generate(1, hourOfLines);
        for (int i = 0; i < lines.size(); ++i) {
            const QStringList fields = fieldsOf(lines[i].text);
            QCOMPARE(fields.size(), header.size());
            // fieldsOf has already found one CR LF at the end, so a count of 2 rules out further
            // breaks inside the line.
            QCOMPARE(lines[i].text.count('\r') + lines[i].text.count('\n'), 2);
            QCOMPARE(fields[0], start.addSecs(qint64(i) * period).toString("dd-MM-yyyy HH:mm:ss"));
            for (int f = 1; f <= 6; ++f) {
                QVERIFY2(vital.match(fields[f]).hasMatch(), qPrintable(fields[f]));
                // The text and the optional must tell the same story, since expectedReading later
                // relies on the optional alone.
                const std::optional<int>& value = lines[i].vitals[f - 1];
                QCOMPARE(fields[f], value ? QString::number(*value) : QString("-"));
            }
            // The remaining columns need a decimal point even for whole numbers: 4.0 matches, 4
            // does not.
            for (int f = 7; f < fields.size(); ++f)
                QVERIFY2(decimal.match(fields[f]).hasMatch(), qPrintable(fields[f]));
        }
    }

    void valuesArePlausibleAndDrift_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::newRow("seed 1") << 1u;
        QTest::newRow("seed 2") << 2u;
        // Above 2147483647, so the seed would turn negative if it passed through a signed 32-bit
        // int.
        QTest::newRow("seed 4000000000") << 4000000000u;
    }
    void valuesArePlausibleAndDrift()
    {
        QFETCH(quint32, seed);
        const QList<MonitorLine> lines = generate(seed, hourOfLines);
        // Limits for fields 1 to 6 in line order, index 0 being the heart rate. Both ends are
        // allowed.
        const int low[6] = {50, 95, 50, 60, 95, 35};
        const int high[6] = {100, 145, 90, 110, 100, 40};
        int missing[6] = {};
        QSet<int> heartRates;
        int pressureChanges = 0;
        int lastPressureChange = 0;
        for (int i = 0; i < lines.size(); ++i) {
            const auto& vitals = lines[i].vitals;
            for (int v = 0; v < 6; ++v) {
                if (!vitals[v])
                    ++missing[v];
                else
                    QVERIFY2(*vitals[v] >= low[v] && *vitals[v] <= high[v],
                             qPrintable(QString("field %1: %2").arg(v + 1).arg(*vitals[v])));
            }
            if (vitals[0])
                heartRates << *vitals[0];
            if (vitals[1] && vitals[3])
                QVERIFY(*vitals[2] < *vitals[3] && *vitals[3] < *vitals[1]);
            // Optionals are compared, so a change to or from a missing value counts as well. At 5
            // seconds a line, 30 seconds means at least 6 lines since the last change.
            if (i > 0 && vitals[1] != lines[i - 1].vitals[1]) {
                // The cuff measures every few minutes, a failed measurement is retried sooner.
                QVERIFY2((i - lastPressureChange) * period >= 30, qPrintable(QString::number(i)));
                lastPressureChange = i;
                ++pressureChanges;
            }
        }
        // The upper limit is 30 changes in the hour, on average one every two minutes; the lower
        // one fails a pressure that stands still.
        QVERIFY(pressureChanges >= 5 && pressureChanges <= 3600 / 120);
        QVERIFY(heartRates.size() >= 5);
        // Gaps must occur in these fields, or the reader would not be tested with dashes. The next
        // check keeps them rare for the heart rate: fewer than 36 of 720 lines.
        QVERIFY(missing[0] > 0 && missing[4] > 0 && missing[5] > 0);
        QVERIFY(missing[0] < hourOfLines / 20);
    }

    void seedRepeatsARun()
    {
        const auto texts = [](quint32 seed) {
            QStringList texts;
            for (const MonitorLine& line : generate(seed, 50))
                texts << line.text;
            return texts;
        };
        QCOMPARE(texts(7), texts(7));
        // Without this a simulator that ignored its seed would pass.
        QVERIFY(texts(7) != texts(8));
    }

    // The program's own reader must take from every line the values the simulator wrote.
    void programReadsTheGeneratedValues()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(exportName);
        QString error;
        // The file does not exist yet, so this append must create it and put the byte-order mark
        // first.
        QVERIFY(appendToExport(path, MonitorSimulator::header(), error));
        QVERIFY(readAll(path).startsWith("\xEF\xBB\xBFTime,"));
        QVERIFY(readMonitorExport(path).headerOnly);

        // The export is read again after each append, as it grows line by line, so the reader is
        // tested on 720 different last lines.
        for (const MonitorLine& line : generate(3, hourOfLines)) {
            QVERIFY(appendToExport(path, line.text, error));
            const MonitorRead read = readMonitorExport(path);
            QVERIFY(!read.headerOnly);
            QCOMPARE(read.reading, expectedReading(line));
        }

        // A restarted export appends another header, without a second byte-order mark.
        QVERIFY(appendToExport(path, MonitorSimulator::header(), error));
        QCOMPARE(readAll(path).count("\xEF\xBB\xBF"), 1);
        // The new header is now the last line, so the reader reports no data despite the 720 lines
        // above it.
        QVERIFY(readMonitorExport(path).headerOnly);
    }

    void appendFailureSaysWhy()
    {
        QTemporaryDir dir;
        QString error;
        // The folder is not there. The append must fail with a text and not create the folder.
        QVERIFY(!appendToExport(dir.filePath("missing/" + exportName), "x\r\n", error));
        QVERIFY(!error.isEmpty());
    }

    void createLeavesAFileThereAlone()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(exportName);
        // Starts as true so that the check after the call proves createExport cleared it.
        bool alreadyThere = true;
        QString error;
        QVERIFY(createExport(path, MonitorSimulator::header(), alreadyThere, error));
        QVERIFY(!alreadyThere);
        QCOMPARE(readAll(path), "\xEF\xBB\xBF" + MonitorSimulator::header().toUtf8());

        const QByteArray before = readAll(path);
        QVERIFY(!createExport(path, "x\r\n", alreadyThere, error));
        QVERIFY(alreadyThere);
        QCOMPARE(readAll(path), before);

        // A folder in the file's place is a failure to write, not a monitor's export.
        QVERIFY(QDir(dir.path()).mkpath("blocked/" + exportName));
        // alreadyThere is still true from the call before, so a failure has to reset it, or the
        // caller would take the folder for an existing export.
        QVERIFY(!createExport(dir.filePath("blocked/" + exportName), "x\r\n", alreadyThere, error));
        QVERIFY(!alreadyThere);
        QVERIFY(!error.isEmpty());
    }

    void program_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("before"); // the export already there; null: none
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("dataLines"); // -1: nothing written

        // Splitting comes before DIR is replaced in program(), so a temporary path with a space in
        // it stays one argument.
        const auto row = [](const char* name, const QString& arguments, int exitCode, int dataLines,
                            const QByteArray& before = QByteArray()) {
            QTest::newRow(name) << arguments.split(' ', Qt::SkipEmptyParts) << before << exitCode
                                << dataLines;
        };
        const QByteArray monitors =
            "\xEF\xBB\xBFTime,ECG_HR\r\n15-12-2026 09:00:00,71\r\n15-12-2026 09:00:05,72\r\n";
        row("three lines back to back", "--count 3 --period 0 --seed 5", 0, 3);
        row("two lines at a short period", "--count 2 --period 0.05", 0, 2);
        row("header only", "--header-only", 0, 0);
        row("help", "--help", 0, -1);
        row("version", "--version", 0, -1);
        // Exit code 2 means the request was refused, for bad arguments or an export already there;
        // 1 means that writing failed.
        row("unknown option", "--bogus", 2, -1);
        row("period not a number", "--period abc --count 1", 2, -1);
        row("negative period", "--period -1 --count 1", 2, -1);
        row("period 0 without count", "--period 0", 2, -1);
        row("count 0", "--count 0", 2, -1);
        row("count not a number", "--count x", 2, -1);
        row("negative seed", "--seed -1 --count 1", 2, -1);
        row("header only with count", "--header-only --count 2", 2, -1);
        row("stray argument", "--count 1 extra", 2, -1);
        row("missing directory", "--dir DIR/missing --count 1", 2, -1);
        row("export is a directory", "--dir DIR/blocked --count 1", 1, -1);
        row("export is a directory, append", "--dir DIR/blocked --count 1 --append", 1, -1);
        row("existing export", "--count 2 --period 0", 2, -1, monitors);
        row("existing export, header only", "--header-only", 2, -1, monitors);
        // The empty literal gives an array that is empty but not null, so the file is created with
        // no bytes. An empty export is still protected unless --append is given.
        row("existing empty export", "--count 2 --period 0", 2, -1, "");
        row("existing export, append", "--count 2 --period 0 --append", 0, 2, monitors);
        row("existing empty export, append", "--count 2 --period 0 --append", 0, 2, "");
        row("no export yet, append", "--count 2 --period 0 --append", 0, 2);
    }
    void program()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, before);
        QFETCH(int, exitCode);
        QFETCH(int, dataLines);

        QTemporaryDir dir;
        // Made for every row, though just the two blocked rows use it: a folder bearing the
        // export's name cannot be opened for writing.
        QVERIFY(QDir(dir.path()).mkpath("blocked/" + exportName));
        arguments.replaceInStrings("DIR", dir.path());
        // Rows without a folder of their own are pointed at the temporary one, so the program does
        // not write to the directory the test runs in.
        if (!arguments.contains("--dir"))
            arguments << "--dir" << dir.path();
        const QString path = dir.filePath(exportName);
        // isNull, not isEmpty: the rows with an empty export need the file to exist.
        if (!before.isNull()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(before), qint64(before.size()));
        }

        QProcess sim;
        // The list goes to the program without a shell, so no argument needs quoting.
        sim.start(VELMORA_MONITOR_SIM, arguments);
        QVERIFY(sim.waitForFinished(10000));
        QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
        QCOMPARE(sim.exitCode(), exitCode);
        const QByteArray out = sim.readAllStandardOutput();
        const QByteArray err = sim.readAllStandardError();
        if (exitCode != 0)
            QVERIFY(err.startsWith("velmora-monitor-sim: "));
        // When an export is in the way, the message must name the option that allows adding to it.
        if (exitCode == 2 && !before.isNull())
            QVERIFY2(err.contains("--append"), err.constData());
        if (arguments.contains("--help"))
            QVERIFY(out.contains("--header-only") && out.contains("--append"));
        if (arguments.contains("--version"))
            QCOMPARE(out, QByteArray("velmora-monitor-sim " VELMORA_VERSION "\n"));

        // The file must exist if the run wrote something or if it was there before. A refused run
        // must not leave an empty one behind.
        QCOMPARE(QFile::exists(path), dataLines >= 0 || !before.isNull());
        if (dataLines < 0) {
            // Nothing written: an export that was there is as it was.
            QCOMPARE(readAll(path), before);
            return;
        }
        const QByteArray contents = readAll(path);
        // Appending may not touch the earlier bytes; all checks below look at what follows them.
        QVERIFY(contents.startsWith(before));
        const QByteArray written = contents.mid(before.size());
        // The mark belongs at the very start of a file, so it is expected for a new or empty
        // export but not behind existing lines.
        const QByteArray byteOrderMark = before.isEmpty() ? "\xEF\xBB\xBF" : "";
        QVERIFY(written.startsWith(byteOrderMark + MonitorSimulator::header().toUtf8()));
        // The header accounts for the one: three data lines give four line ends.
        QCOMPARE(written.count("\r\n"), 1 + dataLines);
        QCOMPARE(readMonitorExport(path).headerOnly, dataLines == 0);
    }
};

// Creates a QCoreApplication without a GUI, so the tests run on a machine with no display.
QTEST_GUILESS_MAIN(MonitorSimTest)
#include "tst_monitorsim.moc"
