// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "tools/monitor-sim/monitorsim.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>

#include <cmath>
#include <optional>

namespace {

constexpr int usageFailure = 2;
constexpr int writeFailure = 1;
// In seconds. The limit keeps periodMs at 3600000 or below, well within an int.
constexpr double longestPeriod = 3600;

struct Options
{
    QString path;
    // In milliseconds; 0 writes the lines back to back.
    int periodMs = 5000;
    quint32 seed = 0;
    bool headerOnly = false;
    bool append = false;
    // Empty means that lines are written until the program is stopped.
    std::optional<qint64> count;
};

// Hands the code back so that main can report and return in one statement. Only usage errors add
// the hint about --help.
int fail(int code, const QString& message)
{
    QTextStream(stderr) << QCoreApplication::applicationName() << ": " << message << '\n';
    if (code == usageFailure)
        QTextStream(stderr) << "Try '" << QCoreApplication::applicationName() << " --help'.\n";
    return code;
}

// Reads the options into options; on a bad one returns the message to show.
std::optional<QString> readOptions(const QCommandLineParser& parser, Options& options)
{
    if (!parser.positionalArguments().isEmpty())
        return QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first());

    bool ok = false;
    const double period = parser.value("period").toDouble(&ok);
    if (!ok || !std::isfinite(period) || period < 0 || period > longestPeriod)
        return QStringLiteral("--period needs a number of seconds from 0 to %1, not '%2'")
            .arg(longestPeriod)
            .arg(parser.value("period"));
    // A period of 0.5 gives 500. One of 0.0004 rounds to 0 and is then treated as --period 0
    // below.
    options.periodMs = int(std::lround(period * 1000));

    if (parser.isSet("seed")) {
        // toUInt() refuses signs below zero and values beyond 32 bits, so a seed is never silently
        // cut short.
        options.seed = parser.value("seed").toUInt(&ok);
        if (!ok)
            return QStringLiteral("--seed needs a whole number from 0 to 4294967295, not '%1'")
                .arg(parser.value("seed"));
    } else {
        options.seed = QRandomGenerator::global()->generate();
    }

    options.headerOnly = parser.isSet("header-only");
    options.append = parser.isSet("append");
    if (parser.isSet("count")) {
        const qint64 count = parser.value("count").toLongLong(&ok);
        if (!ok || count < 1)
            return QStringLiteral("--count needs a whole number of lines from 1, not '%1'")
                .arg(parser.value("count"));
        if (options.headerOnly)
            return QStringLiteral("--header-only writes no lines, so --count does not go with it");
        options.count = count;
    }
    // Tests the rounded period, after count and headerOnly are known. A header-only run is let
    // through because it never starts the timer.
    if (options.periodMs == 0 && !options.count && !options.headerOnly)
        return QStringLiteral("--period 0 writes as fast as it can, so it needs --count");

    const QString dir = parser.value("dir");
    if (!QFileInfo(dir).isDir())
        return QStringLiteral("'%1' is not a directory").arg(dir);
    options.path = QDir(dir).filePath(QStringLiteral("AS3DataExport.csv"));
    return std::nullopt;
}

} // namespace

// Options are settled first, then the header is written, and only then does the event loop start.
// Problems with the options or the header therefore end the program with a plain return, while a
// failure on a later line has to leave through the event loop.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora-monitor-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Plays a patient monitor's data export for Velmora: writes AS3DataExport.csv into <dir> as "
        "the monitor does, a header line at its start (after a UTF-8 byte-order mark when the "
        "file is new) and then one line of an anaesthetised adult's vital signs every period, "
        "opening and closing the file for every line. Runs until stopped, or until --count lines "
        "are written.\n\nA file already in <dir> may be a real monitor's export, so it is "
        "written into only with --append. See velmora-monitor-sim(1).\n\nExit status: 0 done, "
        "1 the file could not be written, 2 bad options or an existing file without --append.");
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({
        {"dir", "Write AS3DataExport.csv into <dir> (default: the current directory).", "dir", "."},
        {"period",
         "Write a line every <seconds> (default 5; may be a decimal). 0 writes the lines back to "
         "back, for tests, and needs --count.",
         "seconds", "5"},
        {"seed", "Start the random values from <seed>, to repeat a run (default: random).", "seed"},
        {"header-only", "Write only the header line, as a monitor that has measured nothing yet."},
        {"append",
         "Write into an AS3DataExport.csv already in <dir>, with a new header line first, as "
         "when the monitor's export restarts. Without it, an existing file is refused."},
        {"count", "Stop after <n> lines.", "n"},
    });
    // parse() only reports an error, whereas process() would end the program itself with status 1
    // instead of 2. Help and version must then be answered by hand, and are answered before the
    // option values are checked.
    if (!parser.parse(app.arguments()))
        return fail(usageFailure, parser.errorText());
    if (parser.isSet("help")) {
        QTextStream(stdout) << parser.helpText();
        return 0;
    }
    if (parser.isSet("version")) {
        QTextStream(stdout) << QCoreApplication::applicationName() << ' '
                            << QCoreApplication::applicationVersion() << '\n';
        return 0;
    }
    Options options;
    if (const std::optional<QString> problem = readOptions(parser, options))
        return fail(usageFailure, *problem);

    QString error;
    bool alreadyThere = false;
    // Appending also creates a missing file. It leaves alreadyThere false, so the refusal below
    // can come only from createExport.
    const bool started =
        options.append
            ? appendToExport(options.path, MonitorSimulator::header(), error)
            : createExport(options.path, MonitorSimulator::header(), alreadyThere, error);
    // Must be tested before started, which is false here too; otherwise an existing file would end
    // with status 1 instead of 2.
    if (alreadyThere)
        return fail(usageFailure,
                    QStringLiteral("%1 already exists and may be a real monitor's export, so it "
                                   "is left alone. Give --append to write into it all the same, "
                                   "or choose another --dir.")
                        .arg(options.path));
    if (!started)
        return fail(writeFailure, QStringLiteral("cannot write %1: %2").arg(options.path, error));
    if (options.headerOnly)
        return 0;

    MonitorSimulator simulator(options.seed);
    // Counts data lines only; the header is not included.
    qint64 written = 0;
    QTimer timer;
    // Captures main's locals by reference, which is sound because they live until exec() has
    // returned.
    const auto writeLine = [&] {
        const MonitorLine line = simulator.next(QDateTime::currentDateTime());
        if (!appendToExport(options.path, line.text, error)) {
            timer.stop();
            // The returned code is of no use inside the lambda; the exit status travels through
            // exit() on the next line.
            fail(writeFailure, QStringLiteral("cannot write %1: %2").arg(options.path, error));
            QCoreApplication::exit(writeFailure);
        } else if (options.count && ++written == *options.count) {
            timer.stop();
            QCoreApplication::quit();
        }
    };
    QObject::connect(&timer, &QTimer::timeout, writeLine);
    // The first line follows the header at once, as the monitor writes what it has measured.
    QTimer::singleShot(0, &app, [&] {
        // Runs inside the event loop because quit() has no effect before exec(): with --count 1
        // the very first line already ends the run. The timer starts before that line is written,
        // so that a stop() in writeLine is not undone by a later start().
        timer.start(options.periodMs);
        writeLine();
    });
    // Gives 0 after quit() and 1 after a failed write.
    return app.exec();
}
