// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "tests/soak/soak.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

// The peak resident memory of this process, as the kernel reports it.
QString peakMemory()
{
    // Linux only: where this file can't be opened, the answer is "unknown" and the run still
    // prints its other figures.
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return "unknown";
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The prefix is six characters long, so mid(6) leaves the number and its unit;
        // simplified() strips the tab and the padding between them.
        if (line.startsWith("VmHWM:"))
            return QString::fromLatin1(line.mid(6).simplified());
    }
    return "unknown";
}

int usage()
{
    std::fprintf(stderr, "Usage: velmora_soak [TICKS [SEED]]\n");
    return 2;
}

} // namespace

// A simulated day of recording at a 1 s period; prints its figures, exits non-zero on a broken
// invariant.
int main(int argc, char** argv)
{
    // The platform plugin is chosen in the QApplication constructor, so this has to come first. A
    // platform set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    SoakOptions options;
    bool ok = true;
    if (arguments.size() > 2)
        return usage();
    if (arguments.size() > 0)
        options.ticks = arguments[0].toInt(&ok);
    // The check of ok keeps a bad TICKS from being hidden by a good SEED: for "x 5" the second
    // conversion is not run and ok stays false.
    if (ok && arguments.size() > 1)
        options.seed = arguments[1].toUInt(&ok);
    // Zero and negative ticks parse well but are refused here; a negative seed already fails in
    // toUInt.
    if (!ok || options.ticks < 1)
        return usage();
    // Lives until main returns, so the directory outlasts runSoak and is removed with its contents
    // afterwards.
    QTemporaryDir workingDirectory;
    if (!workingDirectory.isValid())
        return 1;
    options.workingDirectory = workingDirectory.path();

    QElapsedTimer wall;
    wall.start();
    const SoakFigures figures = runSoak(options);
    const double seconds = wall.elapsed() / 1000.0;

    QTextStream out(stdout);
    out << "ticks:              " << figures.ticks << " of " << options.ticks << " (seed "
        << options.seed << ")\n"
        << "exports:            " << figures.exports << ", each read back and compared\n"
        << "pauses / resumes:   " << figures.pauses << " / " << figures.resumes << "\n"
        << "log edits:          " << figures.logEdits << "\n"
        << "invariants checked: " << figures.invariantsChecked << "\n"
        << "monitor versions:  ";
    for (auto kind = figures.monitorVersions.cbegin(); kind != figures.monitorVersions.cend();
         ++kind)
        out << " " << kind.key() << " " << kind.value();
    // A run that broke before its first tick has 0 ticks, hence the qMax in the division. 43.2 s
    // over 86400 ticks prints as 0.50 ms.
    out << "\n"
        << "peak memory:        " << peakMemory() << "\n"
        << "wall time:          " << QString::number(seconds, 'f', 1) << " s ("
        << QString::number(seconds * 1e3 / qMax<qint64>(1, figures.ticks), 'f', 2)
        << " ms a tick)\n";
    // The figures are printed before this on failure too. Exit code 1 means a broken invariant or
    // no working directory, 2 wrong arguments.
    if (!figures.failure.isEmpty()) {
        out << "FAILED: " << figures.failure << "\n";
        return 1;
    }
    out << "all invariants held\n";
    return 0;
}
