// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "startup/commandline.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The environment of a machine without any display, on which the toolkit cannot start.
QProcessEnvironment withoutDisplay()
{
    // Starting from the system's own environment keeps whatever else the program needs to load,
    // such as a library search path.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too: a test run set to "offscreen" would otherwise pass that on, and
    // the toolkit could start without a display.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(name);
    return environment;
}

// What a process left behind, copied out because the QProcess it came from ends with runVelmora.
struct Run
{
    QProcess::ExitStatus status;
    int exitCode;
    QByteArray out;
    QByteArray err;
};

// Each run gets an empty temporary folder as its working directory, so nothing lying in the test's
// own folder can change the result.
Run runVelmora(const QStringList& arguments)
{
    QTemporaryDir workingDirectory;
    QProcess program;
    program.setProcessEnvironment(withoutDisplay());
    program.setWorkingDirectory(workingDirectory.path());
    program.start(VELMORA_PROGRAM, arguments);
    if (!program.waitForFinished(20000))
        program.kill();
    return {program.exitStatus(), program.exitCode(), program.readAllStandardOutput(),
            program.readAllStandardError()};
}

} // namespace

// The same rule is checked twice: on commandLineAnswer directly, and on the built program, whose
// output must match what that function returns.
class CommandLineTest : public QObject
{
    Q_OBJECT

private slots:
    void answersOnlyASoleOption_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("answerStart"); // empty: the toolkit's arguments

        QTest::newRow("help") << QStringList{"--help"} << "Usage: velmora ";
        // The version macro is joined to its neighbours as a string literal; the line end after it
        // makes a longer version number fail.
        QTest::newRow("version") << QStringList{"--version"} << "velmora " VELMORA_VERSION "\n";
        QTest::newRow("no arguments") << QStringList() << QString();
        QTest::newRow("toolkit option") << QStringList{"-platform", "offscreen"} << QString();
        QTest::newRow("version among others")
            << QStringList{"--version", "-platform", "offscreen"} << QString();
        QTest::newRow("help after others")
            << QStringList{"-platform", "offscreen", "--help"} << QString();
        QTest::newRow("help twice") << QStringList{"--help", "--help"} << QString();
        QTest::newRow("other case") << QStringList{"--Version"} << QString();
        QTest::newRow("one dash") << QStringList{"-version"} << QString();
        QTest::newRow("with a value") << QStringList{"--help=all"} << QString();
    }
    void answersOnlyASoleOption()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, answerStart);
        const std::optional<QString> answer = commandLineAnswer(arguments);
        // Whether there is an answer is compared first, because startsWith with an empty text
        // would accept anything.
        QCOMPARE(answer.has_value(), !answerStart.isEmpty());
        if (answer)
            QVERIFY2(answer->startsWith(answerStart), qPrintable(*answer));
    }

    void helpNamesTheFilesAndTheOptions()
    {
        // Without an answer the help is empty, and the first part looked for fails.
        const QString help = commandLineAnswer({"--help"}).value_or(QString());
        for (const char* part : {"AS3DataExport.csv", "Export", "working directory", "Czech",
                                 "--help", "--version", "velmora(1)"})
            QVERIFY2(help.contains(part), part);
        // At most 79 characters a line, so that the help does not wrap in a terminal of 80
        // columns.
        for (const QString& line : help.split('\n'))
            QVERIFY2(line.size() < 80, qPrintable(line));
    }

    // Answered as a process on a machine without a display, where any window would fail.
    void printsAndExitsWithoutADisplay_data()
    {
        QTest::addColumn<QString>("option");
        QTest::newRow("help") << "--help";
        QTest::newRow("version") << "--version";
    }
    void printsAndExitsWithoutADisplay()
    {
        QFETCH(QString, option);
        const Run run = runVelmora({option});
        QCOMPARE(run.status, QProcess::NormalExit);
        QCOMPARE(run.exitCode, 0);
        // If the function gave no answer, "?" takes its place, so empty output cannot pass as a
        // match.
        QCOMPARE(QString::fromLocal8Bit(run.out), commandLineAnswer({option}).value_or("?"));
        QCOMPARE(run.err, QByteArray());
    }

    // Among other arguments the option is the toolkit's: here it is asked for a platform that does
    // not exist, and says so, which shows it got every argument.
    void otherCommandLinesGoToTheToolkit()
    {
        const Run run = runVelmora({"--version", "-platform", "velmora-no-such-platform"});
        // A toolkit that finds no platform may abort or exit with a code; either counts as
        // refusal.
        QVERIFY(run.status != QProcess::NormalExit || run.exitCode != 0);
        QVERIFY(!run.out.contains(VELMORA_VERSION));
        QVERIFY2(run.err.contains("velmora-no-such-platform"), run.err.constData());
    }
};

// Without a GUI application the test itself needs no display.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_commandline.moc"
