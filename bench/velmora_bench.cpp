// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

// Measures how the program holds up through the longest operation: a tick late in a day-long
// recording, what its status line and its recovery copy add to it, the monitor read of a huge
// export, opening a day's record and its supplement and redrawing it shown whole, exporting and
// printing it, recovering one after a crash, the memory a day of samples takes, and start-up.
// Prints a Markdown table of medians and their ratios; all figures come from one run so the ratios
// hold on a noisy machine. Linux only (memory is read from /proc). Sizes are options, so a tiny run
// can keep the benchmark from rotting.
#include "fhir/fhirbundle.h"
#include "files/filewriting.h"
#include "history/history.h"
#include "record/recordreader.h"
#include "record/recordreading.h"
#include "record/recordsupplement.h"
#include "record/recordwriter.h"
#include "record/timelabels.h"
#include "record/vitalsigns.h"
#include "recording/mainBase.h"
#include "recording/monitorexport.h"
#include "recovery/recoverycopy.h"
#include "recovery/recoveryfolder.h"
#include "report/recordreport.h"
#include "report/reportpdf.h"
#include "shell/base.h"
#include "signing/recordsigning.h"
#include "tests/recordsamples.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QProcess>
#include <QSaveFile>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWindow>

#include <qcustomplot.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

struct Sizes
{
    int runs = 11;
    QVector<int> ticks{100, 10000, 86400};
    QVector<qint64> monitorBytes{1000, 10000000, 200000000};
    int recordSamples = 86400;
    int logRows = 50;
    qint64 copyRows = 10000000;
    // Measure only this figure; empty for all.
    QString only;
};

struct Figure
{
    QString name;
    QString value;
    QString comparedWith;
    QString ratio;
    QString target;
    bool met = false;
};

[[noreturn]] void fail(const QString& what)
{
    throw std::runtime_error(what.toStdString());
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double millisecondsOf(const std::function<void()>& work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return clock.nsecsElapsed() / 1e6;
}

QString ms(double value)
{
    return QString("%1 ms").arg(value, 0, 'f', value < 10 ? 3 : 1);
}

QString times(double ratio)
{
    return QString("%1 ×").arg(ratio, 0, 'f', 2);
}

QString bytesText(qint64 bytes)
{
    if (bytes >= 1000000)
        return QString("%1 MB").arg(bytes / 1e6, 0, 'g', 4);
    if (bytes >= 1000)
        return QString("%1 kB").arg(bytes / 1e3, 0, 'g', 4);
    return QString("%1 B").arg(bytes);
}

QString count(int samples)
{
    return QLocale(QLocale::English).toString(samples);
}

// A figure set against a reference measured in the same runs.
Figure versus(const QString& name, double value, const QString& reference, double referenceValue,
              const QString& target = QString(), bool met = false)
{
    return {name,
            ms(value),
            QString("%1: %2").arg(reference, ms(referenceValue)),
            times(value / referenceValue),
            target,
            met};
}

QString recordFigureName(const QString& what, const Sizes& sizes, qint64 bytes)
{
    return QString("%1, %2 samples, %3 + %3 log rows (%4)")
        .arg(what, count(sizes.recordSamples))
        .arg(sizes.logRows)
        .arg(bytesText(bytes));
}

// --- Ticks and memory ----------------------------------------------------------------------------

// Row `row` of both logs as a user fills it: an infusion with its amount, a drug's amount, each
// row stamped as it is entered.
QVector<LogChange> rowLogged(int row)
{
    return {LogChange::begin(LogEntry::Infusions, row),
            LogChange::type(LogEntry::Infusions, row, LogBookEntry::InfusionName,
                            QString("Infuze %1").arg(row)),
            LogChange::type(LogEntry::Infusions, row, LogBookEntry::InfusionAmount, "0,5"),
            LogChange::begin(LogEntry::Drugs, row),
            LogChange::type(LogEntry::Drugs, row, LogBookEntry::DrugAmount, QString::number(row))};
}

// A recording window, started and then driven tick by tick without its timer.
struct Recording
{
    QMainWindow window;
    Ui_MainWindow ui;

    Recording()
    {
        ui.setupUi(&window, "1", {"SIMV", "25", "450", "12", "1:2", "5", "1"});
        window.show();
        ui.Start_clicked();
        ui.Stop_clicked();
        QCoreApplication::processEvents();
    }

    int samples() const { return ui.time_short.size(); }

    // A tick as the timer gives it: the new sample, then the repaint the event loop does.
    void tick()
    {
        ui.update_plot_data();
        QCoreApplication::processEvents();
    }

    // Fills the first rows of both logs as the user types them, stamped with the newest label.
    void logRows(int rows)
    {
        for (int row = 0; row < rows && row < LogEntry::logTableRows; ++row) {
            for (const LogChange& change : rowLogged(row))
                ui.session.changeLog(change);
        }
    }

    void growTo(int samples)
    {
        while (ui.time_short.size() < samples)
            ui.update_plot_data();
        QCoreApplication::processEvents();
    }
};

qint64 residentKilobytes()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        fail("cannot read /proc/self/status");
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    fail("no VmRSS in /proc/self/status");
}

void writeMonitorFile(const QString& path, qint64 bytes);

// Recording windows grown to the tick sizes in the working folder, with the memory the longest
// took.
std::vector<std::unique_ptr<Recording>> growRecordings(const Sizes& sizes, qint64& rssBefore,
                                                       qint64& rssAfter)
{
    writeMonitorFile("AS3DataExport.csv", 1000);
    std::vector<std::unique_ptr<Recording>> recordings;
    // The longest first, so its growth is measured before the others take memory.
    for (int i = sizes.ticks.size() - 1; i >= 0; --i) {
        recordings.insert(recordings.begin(), std::make_unique<Recording>());
        if (i == sizes.ticks.size() - 1)
            rssBefore = residentKilobytes();
        recordings.front()->growTo(sizes.ticks[i]);
        if (i == sizes.ticks.size() - 1)
            rssAfter = residentKilobytes();
    }
    return recordings;
}

// The longest recording's tick goes into longestTick too.
QVector<Figure> tickFigures(const Sizes& sizes,
                            const std::vector<std::unique_ptr<Recording>>& recordings,
                            double& longestTick)
{
    std::vector<std::vector<double>> durations(recordings.size());
    for (int run = 0; run < sizes.runs; ++run) {
        for (size_t i = 0; i < recordings.size(); ++i)
            durations[i].push_back(millisecondsOf([&] { recordings[i]->tick(); }));
    }
    QVector<Figure> figures;
    const double shortest = median(durations[0]);
    for (size_t i = 0; i < recordings.size(); ++i) {
        const double tick = median(durations[i]);
        const bool longest = i == recordings.size() - 1;
        figures.append({QString("Tick at %1 samples").arg(count(sizes.ticks[i])), ms(tick),
                        i == 0 ? QString() : QString("tick at %1").arg(count(sizes.ticks[0])),
                        i == 0 ? QString() : times(tick / shortest),
                        longest ? "≤ 1.5 ×, a few ms" : QString(),
                        !longest || (tick / shortest <= 1.5 && tick < 5)});
        longestTick = tick;
    }
    return figures;
}

// The recording session's own tick, with no window to draw it: the sample appended, kept in the
// recovery copy and the export read again, against the window's whole tick at the same length.
Figure sessionTickFigure(const Sizes& sizes, double windowTick)
{
    RecordingSession session(QDir::currentPath(), 1, {"SIMV", "25", "450", "12", "1:2", "5", "1"});
    session.start();
    while (session.timeLabels().size() < sizes.ticks.last())
        session.tick();
    std::vector<double> durations;
    for (int run = 0; run < sizes.runs; ++run)
        durations.push_back(millisecondsOf([&] { session.tick(); }));
    const double tick = median(durations);
    return versus(
        QString("Session tick at %1 samples, without drawing").arg(count(sizes.ticks.last())), tick,
        QString("the window's tick at %1").arg(count(sizes.ticks.last())), windowTick);
}

// A monitor that sends new data at every read, or fails as told.
class SwitchedFeed : public MonitorFeed
{
public:
    bool failing = false;

    FeedReading read(const QDateTime&) override
    {
        if (failing)
            return {{}, FeedState::Missing, false, true};
        return {{72, 120, 80, 98, 35}, std::nullopt, false, true};
    }
    StatusLine recordingLine(const QDateTime&) const override { return {}; }
    StatusLine beganAnewLine() const override { return {}; }
};

// A session tick beside the facts that the record file cannot hold and the recovery copy keeps
// (200 events, a failed-feed range every 100 samples), against a plain session's tick at the same
// length, the two taken in turn, each the mean of a batch; and the same with the feed failing and
// coming back at every tick, the worst case, where each tick appends a line to feed.csv.
QVector<Figure> markedSessionTickFigures(const Sizes& sizes)
{
    const QStringList ventilation{"SIMV", "25", "450", "12", "1:2", "5", "1"};
    auto plainFeed = std::make_unique<SwitchedFeed>();
    auto markedFeed = std::make_unique<SwitchedFeed>();
    SwitchedFeed* const feedOf[] = {plainFeed.get(), markedFeed.get()};
    RecordingSession plain(QDir::currentPath(), 1, ventilation, clockNow, std::move(plainFeed));
    RecordingSession marked(QDir::currentPath(), 1, ventilation, clockNow, std::move(markedFeed));
    plain.start();
    marked.start();
    // The tick's read fails as told, and marks the sample the next tick appends.
    const auto tick = [&](RecordingSession& session, bool failing) {
        feedOf[&session == &marked]->failing = failing;
        session.tick();
    };
    const int samples = sizes.ticks.last();
    constexpr int events = 200;
    while (marked.timeLabels().size() < samples) {
        const int sample = marked.timeLabels().size();
        tick(plain, false);
        tick(marked, sample % 100 >= 90);
        if ((sample - 1) % std::max(samples / events, 1) == 0)
            marked.addEvent("Jiná…", QString("Událost %1").arg(sample));
    }
    constexpr int batch = 100;
    const auto tickOf = [&tick](RecordingSession& session, bool changing) {
        return millisecondsOf([&] {
                   for (int i = 0; i < batch; ++i)
                       tick(session, changing && i % 2 == 0);
               }) /
               batch;
    };
    const QString name = QString("Session tick at %1 samples with %2 events and %3 failed-feed "
                                 "ranges")
                             .arg(count(samples))
                             .arg(events)
                             .arg(marked.feedFailures().size());
    std::vector<double> plainTicks;
    std::vector<double> markedTicks;
    std::vector<double> changingTicks;
    // Taken in turns that start with each session alike, so neither gains from going first.
    for (int run = 0; run < sizes.runs; ++run) {
        if (run % 2 == 0)
            plainTicks.push_back(tickOf(plain, false));
        markedTicks.push_back(tickOf(marked, false));
        changingTicks.push_back(tickOf(marked, true));
        if (run % 2 == 1)
            plainTicks.push_back(tickOf(plain, false));
    }
    const double plainTick = median(plainTicks);
    const double markedTick = median(markedTicks);
    return {versus(name, markedTick, "a plain session's tick", plainTick, "≤ 1.2 ×",
                   markedTick / plainTick <= 1.2),
            versus(name + ", the feed state changing at every tick", median(changingTicks),
                   "a plain session's tick", plainTick)};
}

Figure memoryFigure(const Sizes& sizes, qint64 before, qint64 after)
{
    const double growth = (after - before) / 1024.0;
    return {QString("Resident memory over %1 ticks").arg(count(sizes.ticks.last())),
            QString("+%1 MB").arg(growth, 0, 'f', 1),
            QString("%1 → %2 MB").arg(before / 1024.0, 0, 'f', 1).arg(after / 1024.0, 0, 'f', 1),
            QString(),
            "< 40 MB",
            growth < 40};
}

// What the status line adds to a tick of the longest recording. In an ordinary tick it works out
// its line and finds the text unchanged: that alone, against the whole tick. While the age of stale
// data counts up the text is new at every tick: such ticks against the same ticks with the text
// unchanged, taking turns so the machine's load weighs on both alike.
QVector<Figure> statusFigures(const Sizes& sizes, Recording& recording, double tick)
{
    Ui_MainWindow& ui = recording.ui;
    const int samples = recording.samples();
    // Running, as while recording, but with no tick of the timer's own during the measurement.
    ui.Start_clicked();
    ui.timer->start(3600 * 1000);
    // The export was written before the windows grew; a minute on, its age counts with the clock.
    QDateTime now = QDateTime::currentDateTimeUtc().addSecs(60);
    setClock([&now] { return now; });
    recording.tick();

    constexpr int batch = 200;
    std::vector<double> ordinary;
    for (int run = 0; run < sizes.runs; ++run) {
        ordinary.push_back(millisecondsOf([&] {
                               for (int call = 0; call < batch; ++call)
                                   ui.showStatus();
                           }) /
                           batch);
    }
    std::vector<double> unchanged, changed;
    for (int run = 0; run < 3 * sizes.runs; ++run) {
        const QString before = ui.status->text();
        unchanged.push_back(millisecondsOf([&] { recording.tick(); }));
        if (ui.status->text() != before)
            fail("the status line changed: " + ui.status->text());
        now = now.addSecs(1);
        changed.push_back(millisecondsOf([&] { recording.tick(); }));
        if (ui.status->text() == before)
            fail("the status line did not change: " + before);
    }
    setClock({});
    ui.Stop_clicked();
    ui.timer->setInterval(ui.interval * 1000);
    ui.showStatus();

    const double status = median(ordinary);
    const QString tickName = QString("tick at %1").arg(count(sizes.ticks.last()));
    return {{"Status line in a tick, text unchanged",
             QString("%1 µs").arg(status * 1000, 0, 'f', 2),
             QString("%1: %2").arg(tickName, ms(tick)),
             QString("%1 %").arg(100 * status / tick, 0, 'f', 2), "< 1 % of the tick",
             status < tick / 100},
            versus(QString("Tick at %1 samples, status text new at every tick").arg(count(samples)),
                   median(changed), "the same tick, status text unchanged", median(unchanged))};
}

// --- Monitor read --------------------------------------------------------------------------------

// An export as the capture tool writes it: byte-order mark and header, then lines of 47 fields.
void writeMonitorFile(const QString& path, qint64 bytes)
{
    QByteArray header = "\xEF\xBB\xBFTime,HR,NIBP_SYS,NIBP_DIA,NIBP_MEAN,SpO2,ETCO2";
    QByteArray line = "2026-12-15 14:02:27,72,120,80,93,98,35";
    for (int field = 7; field < 47; ++field) {
        header += ",P" + QByteArray::number(field);
        line += "," + QByteArray::number(field * 1.25, 'f', 2);
    }
    header += "\r\n";
    line += "\r\n";
    QByteArray block;
    while (block.size() < (1 << 20))
        block += line;

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(header) != header.size())
        fail("cannot write " + path);
    qint64 written = header.size();
    while (written + block.size() <= bytes) {
        if (file.write(block) != block.size())
            fail("cannot write " + path);
        written += block.size();
    }
    do {
        if (file.write(line) != line.size())
            fail("cannot write " + path);
        written += line.size();
    } while (written < bytes);
}

QVector<Figure> monitorFigures(const Sizes& sizes, const QDir& work)
{
    QStringList paths;
    for (const qint64 bytes : sizes.monitorBytes) {
        paths << work.filePath(QString("export-%1.csv").arg(bytes));
        writeMonitorFile(paths.last(), bytes);
    }
    // A read takes microseconds; each run times a batch, so the clock's own cost is negligible.
    constexpr int batch = 200;
    std::vector<std::vector<double>> durations(paths.size());
    for (int run = 0; run < sizes.runs; ++run) {
        for (int i = 0; i < paths.size(); ++i) {
            durations[i].push_back(millisecondsOf([&] {
                                       for (int read = 0; read < batch; ++read) {
                                           if (readMonitorExport(paths[i]).reading.HR != 72)
                                               fail("wrong reading of " + paths[i]);
                                       }
                                   }) /
                                   batch);
        }
    }
    for (const QString& path : paths)
        QFile::remove(path);

    QVector<Figure> figures;
    const double smallest = median(durations[0]);
    for (int i = 0; i < paths.size(); ++i) {
        const double read = median(durations[i]);
        const bool largest = i == paths.size() - 1;
        figures.append(
            {QString("Monitor read, %1 export").arg(bytesText(sizes.monitorBytes[i])),
             QString("%1 µs").arg(read * 1000, 0, 'f', 1),
             i == 0 ? QString() : QString("%1 export").arg(bytesText(sizes.monitorBytes[0])),
             i == 0 ? QString() : times(read / smallest), largest ? "≤ 1.2 ×" : QString(),
             !largest || read / smallest <= 1.2});
    }
    return figures;
}

// --- History ------------------------------------------------------------------------------------

// Runs the event loop until the window is exposed and has painted, as the user first sees it.
void showAndWait(QMainWindow& window)
{
    window.show();
    while (!window.windowHandle() || !window.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
}

// The time to open the record's file in the history window, window shown and painted. Closing the
// window is not part of it.
double historyOpen(const QString& path)
{
    QMainWindow window;
    Ui_History history;
    return millisecondsOf([&] {
        if (!history.setupUi(&window, path))
            fail("the history window refused " + path);
        showAndWait(window);
    });
}

// How often the history window reads the record file to open it, and then to print it from what
// it holds.
Figure historyReadsFigure(const QString& path)
{
    QMainWindow window;
    Ui_History history;
    const qint64 before = recordFileReads();
    if (!history.setupUi(&window, path))
        fail("the history window refused " + path);
    const qint64 opened = recordFileReads() - before;
    if (!reportPdf(history.shown, path))
        fail("cannot print " + path);
    const qint64 printed = recordFileReads() - before - opened;
    return {"History: reads of the record file to open it + to print it",
            QString("%1 + %2").arg(opened).arg(printed),
            QString(),
            QString(),
            "1 + 0",
            opened == 1 && printed == 0};
}

// Besides the plain read the issue compares with, a record without samples shows what building
// and showing the window costs whatever the file holds.
QVector<Figure> historyFigures(const Sizes& sizes, const QDir& work, const OperationRecord& record)
{
    const QString path = work.filePath("history.csv");
    const QString emptyPath = work.filePath("history-empty.csv");
    const QByteArray bytes = writeRecord(record);
    OperationRecord empty = record;
    empty.timeLabels.clear();
    if (!writeFile(path, bytes) || !writeFile(emptyPath, writeRecord(empty)))
        fail("cannot write " + path);
    std::vector<double> opens, emptyOpens, plainReads;
    for (int run = 0; run < sizes.runs; ++run) {
        opens.push_back(historyOpen(path));
        emptyOpens.push_back(historyOpen(emptyPath));
        QList<QByteArray> lines;
        plainReads.push_back(millisecondsOf([&] {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                fail("cannot read " + path);
            lines = file.readAll().split('\n');
        }));
        if (lines.size() < sizes.recordSamples)
            fail("short read of " + path);
    }
    const double open = median(opens);
    const double emptyOpen = median(emptyOpens);
    const double plain = median(plainReads);
    const QString reference = "read and split into lines";
    return {versus(recordFigureName("History open", sizes, bytes.size()), open, reference, plain,
                   "< 300 ms and ≤ 5 ×", open < 300 && open / plain <= 5),
            versus("History open's share: window of a record without samples", emptyOpen, reference,
                   plain),
            historyReadsFigure(path)};
}

// --- Record supplement ---------------------------------------------------------------------------

// The supplement a long operation leaves: five runs, 200 events, the log rows of both tables, and
// the feed failures of a day at the monitor: a line caught half written every five minutes, a
// stale spell of 45 s every hour, a two-minute spell without the export file every eight hours
// and half a minute it could not be read.
RecordSupplement daySupplement(const Sizes& sizes, int samples, const QByteArray& recordBytes)
{
    RecordSupplement supplement;
    const QDateTime start(QDate(2026, 12, 15), QTime(14, 2, 27));
    supplement.recordFileName = "20261216-140227.csv";
    supplement.recordSha256 = recordSha256Of(recordBytes);
    supplement.utcOffsetSeconds = start.offsetFromUtc();
    supplement.refreshPeriodSeconds = 1;
    for (int run = 0; run < 5; ++run) {
        const int first = int(qint64(samples) * run / 5);
        supplement.runs.append({first, start.addSecs(first + run * 600)});
    }
    for (int i = 0; i < samples; ++i) {
        std::optional<FeedState> state;
        if (i % 300 == 150)
            state = FeedState::LineNotReadable;
        else if (i % 3600 >= 1800 && i % 3600 < 1845)
            state = FeedState::Stale;
        else if (i % 28800 >= 7200 && i % 28800 < 7320)
            state = FeedState::Missing;
        else if (i >= 40000 && i < 40030)
            state = FeedState::Unreadable;
        supplement.appendSampleState(i, state);
    }
    const qint64 last = samples - 1;
    auto stampAt = [&](qint64 elapsed) { return SupplementStamp{elapsed, start.addSecs(elapsed)}; };
    const QStringList moments{"Indukce",  "Intubace",         "Začátek výkonu", "Konec výkonu",
                              "Extubace", "Předání pacienta", "Jiná…"};
    constexpr int events = 200;
    for (int i = 0; i < events; ++i) {
        const qint64 elapsed = last * i / events;
        RecordEvent event{moments[i % moments.size()], QString(), stampAt(elapsed), std::nullopt};
        if (event.name == moments.last())
            event.text = "Změna polohy pacienta na bok";
        if (i % 5 == 0)
            event.original = stampAt(elapsed / 2);
        supplement.events.append(event);
    }
    for (int row = 0; row < sizes.logRows && row < LogEntry::logTableRows; ++row) {
        const qint64 elapsed = last * row / sizes.logRows;
        LogEntry infusion;
        infusion.id = 2 * row + 1;
        infusion.row = row;
        infusion.fields = QStringList{QString("Infuze %1").arg(row), "0,5"};
        infusion.inRecord = true;
        infusion.stamp = stampAt(elapsed);
        LogEntry drug = infusion;
        drug.id = infusion.id + 1;
        drug.table = LogEntry::Drugs;
        drug.fields = QStringList{"μg", "Fentanyl", QString::number(row)};
        if (row % 4 == 0)
            drug.original = stampAt(elapsed / 2);
        supplement.logEntries << infusion << drug;
    }
    return supplement;
}

// The size of a day's supplement, and reading it against the SHA-256 of its record that the read
// includes.
QVector<Figure> supplementFigures(const Sizes& sizes, const OperationRecord& record)
{
    const QByteArray recordBytes = writeRecord(record);
    const int samples = sampleCount(record);
    const RecordSupplement supplement = daySupplement(sizes, samples, recordBytes);
    const QByteArray bytes = writeSupplement(supplement);
    // A long case's audit trail: a thousand changes, each with a reason.
    RecordSupplement traced = supplement;
    const QDateTime madeAt = supplement.runs.first().firstSampleTime;
    for (int i = 0; i < 1000; ++i)
        traced.changes.append({RecordChange::Kind::LogFieldChanged, madeAt.addSecs(i),
                               "anesteziolog", QString("Léky, řádek %1: množství").arg(i % 50 + 1),
                               QString::number(i), QString::number(i + 1), "překlep"});
    const QByteArray tracedBytes = writeSupplement(traced);
    const auto readOf = [&](const QByteArray& supplementBytes) {
        return millisecondsOf([&] {
            QString reason;
            if (!readSupplement(supplementBytes, recordBytes, samples, &reason))
                fail("the supplement was refused: " + reason);
        });
    };
    std::vector<double> reads, tracedReads, hashes;
    for (int run = 0; run < sizes.runs; ++run) {
        reads.push_back(readOf(bytes));
        tracedReads.push_back(readOf(tracedBytes));
        hashes.push_back(millisecondsOf([&] {
            if (recordSha256Of(recordBytes).isEmpty())
                fail("no SHA-256 of the record");
        }));
    }
    const QString name = QString("Record supplement, %1 samples at 1 s, %2 runs, %3 failure "
                                 "ranges, %4 events, %5 log rows")
                             .arg(count(samples))
                             .arg(supplement.runs.size())
                             .arg(supplement.feedFailures.size())
                             .arg(supplement.events.size())
                             .arg(supplement.logEntries.size());
    const double read = median(reads);
    const double tracedRead = median(tracedReads);
    return {
        {name, bytesText(bytes.size()), QString(), QString(), "< 100 kB", bytes.size() < 100000},
        versus("Supplement read, its record's SHA-256 included", read,
               QString("SHA-256 of the record (%1)").arg(bytesText(recordBytes.size())),
               median(hashes), "< 20 ms", read < 20),
        versus(QString("The same with an audit trail of 1,000 changes (%1)")
                   .arg(bytesText(tracedBytes.size())),
               tracedRead, "without", read, "< 1.10×", tracedRead < 1.10 * read)};
}

// --- Redraw of a whole day -----------------------------------------------------------------------

// A double-click as the user gives it: both charts of the window switch between the usual view and
// the whole recording.
void doubleClick(QCustomPlot* chart)
{
    const QPointF at = chart->axisRect()->center();
    QMouseEvent click(QEvent::MouseButtonDblClick, at, chart->mapToGlobal(at.toPoint()),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(chart, &click);
}

// Both charts of a window redrawn and painted, as each step of a pan or a zoom redraws them.
std::vector<double> redraws(const Sizes& sizes, QCustomPlot* first, QCustomPlot* second)
{
    std::vector<double> durations;
    for (int run = 0; run < sizes.runs; ++run) {
        durations.push_back(millisecondsOf([&] {
            first->replot(QCustomPlot::rpImmediateRefresh);
            second->replot(QCustomPlot::rpImmediateRefresh);
            QCoreApplication::processEvents();
        }));
    }
    return durations;
}

// A window's two charts redrawn showing all its samples, against the same redraw at the usual view.
Figure wholeRedrawFigure(const Sizes& sizes, const QString& name, const QString& usualView,
                         QCustomPlot* first, QCustomPlot* second, int samples)
{
    const double usual = median(redraws(sizes, first, second));
    doubleClick(first);
    if (second->xAxis->range().size() < samples - 1)
        fail("a double-click did not show the whole recording in the " + name);
    const double whole = median(redraws(sizes, first, second));
    doubleClick(second);
    return versus(QString("Redraw, %1, %2 samples shown whole").arg(name, count(samples)), whole,
                  usualView, usual, "≤ 16 ms", whole <= 16);
}

QVector<Figure> redrawFigures(const Sizes& sizes, const QDir& work, const OperationRecord& record,
                              Recording& recording)
{
    const QString path = work.filePath("day.csv");
    if (!writeFile(path, writeRecord(record)))
        fail("cannot write " + path);
    QMainWindow window;
    Ui_History history;
    if (!history.setupUi(&window, path))
        fail("the history window refused " + path);
    showAndWait(window);
    return {wholeRedrawFigure(sizes, "history window", "the first 13 samples", history.Graph_1,
                              history.Graph_2, record.timeLabels.size()),
            wholeRedrawFigure(sizes, "recording window", "the newest 15 samples",
                              recording.ui.Graph_1, recording.ui.Graph_2, recording.samples())};
}

// A day's record with missing values, shown whole in the history window with its supplement: the
// failed-feed bands, 200 events and the log rows' dose marks over the gaps in the curves, against
// the same record shown whole without its supplement.
QVector<Figure> markedRedrawFigure(const Sizes& sizes, const QDir& work, OperationRecord record)
{
    // Sampled once a second, as its supplement says: one of another period is refused.
    record.ventilation[6] = "1";
    // A value the monitor did not send, every few minutes in one sign or another.
    for (int i = 0; i < record.timeLabels.size(); i += 97)
        (record.*vitalSigns()[(i / 97) % 5].series)[i] = 0;
    const QByteArray bytes = writeRecord(record);
    const int samples = sampleCount(record);
    const auto wholeRedraw = [&](const QString& name, bool withSupplement) {
        const QString path = work.filePath(name);
        if (!writeFile(path, bytes))
            fail("cannot write " + path);
        QFile::remove(supplementPathFor(path));
        if (withSupplement && !writeFile(supplementPathFor(path),
                                         writeSupplement(daySupplement(sizes, samples, bytes))))
            fail("cannot write the supplement of " + path);
        QMainWindow window;
        Ui_History history;
        if (!history.setupUi(&window, path) || history.shown.timesKnown != withSupplement)
            fail("the history window did not show " + path + " as written");
        showAndWait(window);
        doubleClick(history.Graph_1);
        const double whole = median(redraws(sizes, history.Graph_1, history.Graph_2));
        if (withSupplement && history.drugMarkers->placed().isEmpty())
            fail("no dose was marked on " + path);
        return whole;
    };
    const double plain = wholeRedraw("plain.csv", false);
    const double marked = wholeRedraw("marked.csv", true);
    return {versus(QString("Whole-day redraw with gaps, bands and marks, history window, %1 "
                           "samples, %2 log rows")
                       .arg(count(samples))
                       .arg(2 * sizes.logRows),
                   marked, "the same record without its supplement", plain, "≤ 16 ms",
                   marked <= 16)};
}

// --- Export --------------------------------------------------------------------------------------

// Export pressed in the longest recording with both logs filled, against writing the bytes it
// wrote to a file in one call. Those bytes saved as the export saves them (a temporary file synced
// to disk, then renamed into place) show what the safety costs.
QVector<Figure> exportFigures(const Sizes& sizes, Recording& recording)
{
    recording.logRows(sizes.logRows);
    recording.ui.reportExportFailure = [](const QString& reason) {
        fail("export failed: " + reason);
    };
    recording.ui.Export_clicked();
    QDir exported("Export");
    const QStringList files = exported.entryList({"*.csv"}, QDir::Files, QDir::Time);
    QFile file(exported.filePath(files.value(0)));
    if (!file.open(QIODevice::ReadOnly))
        fail("Export wrote no file");
    const QByteArray bytes = file.readAll();

    const QString plainPath = "plain.csv";
    std::vector<double> exports, plainWrites, safeWrites, checkedWrites, supplements;
    for (int run = 0; run < sizes.runs; ++run) {
        exports.push_back(millisecondsOf([&] { recording.ui.Export_clicked(); }));
        supplements.push_back(millisecondsOf([&] {
            RecordSupplement supplement = recording.ui.session.record().facts;
            supplement.recordFileName = "plain.csv";
            supplement.recordSha256 = recordSha256Of(bytes);
            if (!saveFileWhole("plain.json", writeSupplement(supplement)))
                fail("cannot save plain.json");
        }));
        plainWrites.push_back(millisecondsOf([&] {
            if (!writeFile(plainPath, bytes))
                fail("cannot write " + plainPath);
        }));
        safeWrites.push_back(millisecondsOf([&] {
            QSaveFile file(plainPath);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
                !file.commit())
                fail("cannot save " + plainPath);
        }));
        checkedWrites.push_back(millisecondsOf([&] {
            if (!saveFileWhole(plainPath, bytes))
                fail("cannot save " + plainPath);
        }));
    }
    exported.removeRecursively();
    const double exportTime = median(exports);
    const double plain = median(plainWrites);
    const double safe = median(safeWrites);
    const QString reference = "one write of the same bytes";
    return {
        versus(QString("Export, %1 samples, %2 + %2 log rows (%3)")
                   .arg(count(recording.samples()))
                   .arg(sizes.logRows)
                   .arg(bytesText(bytes.size())),
               exportTime, reference, plain, "≤ 3 ×", exportTime / plain <= 3),
        versus("Export's share: same bytes saved atomically and synced", safe, reference, plain),
        versus("The same bytes through the checked write (link refused, folder synced)",
               median(checkedWrites), "saved atomically and synced by QSaveFile", safe, "≤ 1.2 ×",
               median(checkedWrites) / safe <= 1.2),
        versus("Export's share: its supplement made, record hashed, saved", median(supplements),
               reference, plain)};
}

// --- Printed record ------------------------------------------------------------------------------

// The record at one sample a second with the supplement of a long operation beside it, written as
// velmora-report writes it: charts with clock time, events and failed-feed bands, values every five
// minutes, totals, logs and events laid out, drawn into a PDF and saved. Reading the record file
// is the history figure's.
Figure reportFigure(const Sizes& sizes, const QDir& work, OperationRecord record)
{
    record.ventilation[6] = "1";
    const QString recordName = "20261215-140227.csv";
    const QString recordPath = work.filePath(recordName);
    const QByteArray recordBytes = writeRecord(record);
    const QByteArray supplement =
        writeSupplement(daySupplement(sizes, sampleCount(record), recordBytes));
    if (!writeFile(recordPath, recordBytes) ||
        !writeFile(supplementPathFor(recordPath), supplement))
        fail("cannot write " + recordPath + " and its supplement");
    const QString pdf = work.filePath("report.pdf");
    const std::optional<Record> read = readRecordAt(recordPath);
    if (!read || !read->timesKnown)
        fail("cannot read " + recordPath + " with its supplement");
    std::vector<double> durations;
    for (int run = 0; run < sizes.runs; ++run) {
        durations.push_back(millisecondsOf([&] {
            QString reason;
            if (!writeReportPdf(*read, recordPath, pdf, &reason))
                fail("cannot write " + pdf + ": " + reason);
        }));
    }
    const qint64 bytes = QFileInfo(pdf).size();
    QFile::remove(pdf);
    const double time = median(durations);
    return {
        QString("Report PDF, %1 samples at 1 s with supplement, %2 + %2 log rows (%3, %4 pages)")
            .arg(count(sizes.recordSamples))
            .arg(sizes.logRows)
            .arg(bytesText(bytes))
            .arg(RecordReport(*read, recordPath).pageCount()),
        ms(time),
        QString(),
        QString(),
        "< 2 s and < 5 MB",
        time < 2000 && bytes < 5000000};
}

// --- Signing -------------------------------------------------------------------------------------

// Runs certutil with the arguments; fails the bench when it does not succeed.
void runCertutil(const QStringList& arguments)
{
    QProcess certutil;
    certutil.start("certutil", arguments);
    certutil.closeWriteChannel();
    if (!certutil.waitForFinished(60000) || certutil.exitCode() != 0)
        fail("certutil " + arguments.join(' ') + " failed (libnss3-tools)");
}

// The same day-long record printed and signed with a 2048-bit RSA key of an NSS store that
// certutil makes, as "Podepsat záznam" and velmora-report --sign do, against printing it alone.
Figure signFigure(const Sizes& sizes, const QDir& work, OperationRecord record)
{
    record.ventilation[6] = "1";
    const QString recordPath = work.filePath("20261215-140227.csv");
    const QByteArray recordBytes = writeRecord(record);
    if (!writeFile(recordPath, recordBytes) ||
        !writeFile(supplementPathFor(recordPath),
                   writeSupplement(daySupplement(sizes, sampleCount(record), recordBytes))))
        fail("cannot write " + recordPath + " and its supplement");
    const std::optional<Record> read = readRecordAt(recordPath);
    if (!read || !read->timesKnown)
        fail("cannot read " + recordPath + " with its supplement");
    const QString store = work.filePath("nss");
    work.mkdir("nss");
    writeFile(work.filePath("noise"), QByteArray::number(QDateTime::currentMSecsSinceEpoch()));
    runCertutil({"-N", "-d", "sql:" + store, "--empty-password"});
    runCertutil({"-S", "-d", "sql:" + store, "-z", work.filePath("noise"), "-n", "bench", "-s",
                 "CN=Velmora Bench", "-x", "-t", "CT,C,C", "-m", "1", "-g", "2048"});
    const PdfSigner signer{"sql:" + store, "bench", QString()};
    std::vector<double> printing;
    std::vector<double> signing;
    for (int run = 0; run < sizes.runs; ++run) {
        printing.push_back(millisecondsOf([&] {
            if (!reportPdf(*read, recordPath))
                fail("cannot print " + recordPath);
        }));
        Record fresh = *read;
        signing.push_back(millisecondsOf([&] {
            QString reason;
            const std::optional<QByteArray> pdf = reportPdf(fresh, recordPath, &reason);
            if (!pdf || !signRecord(recordPath, fresh, *pdf, signer, &reason))
                fail("cannot sign " + recordPath + ": " + reason);
        }));
        QFile::remove(signedPdfPathFor(recordPath, 1));
    }
    const double printed = median(printing);
    const double signedTime = median(signing);
    return versus(
        recordFigureName("Printed record signed (RSA 2048)", sizes, QFileInfo(recordPath).size()),
        signedTime, "printed alone", printed, "< 1 s more than printing",
        signedTime - printed < 1000);
}

// --- FHIR ----------------------------------------------------------------------------------------

// The bundle of the same day-long record with its supplement, made and saved as "FHIR" and
// velmora-report --fhir save it.
Figure fhirFigure(const Sizes& sizes, const QDir& work, OperationRecord record)
{
    record.ventilation[6] = "1";
    const QString recordPath = work.filePath("20261215-140227.csv");
    const QByteArray recordBytes = writeRecord(record);
    const std::optional<Record> read = [&] {
        if (!writeFile(recordPath, recordBytes) ||
            !writeFile(supplementPathFor(recordPath),
                       writeSupplement(daySupplement(sizes, sampleCount(record), recordBytes))))
            fail("cannot write " + recordPath + " and its supplement");
        return readRecordAt(recordPath);
    }();
    if (!read || !read->timesKnown)
        fail("cannot read " + recordPath + " with its supplement");
    const QString bundle = fhirPathBeside(recordPath);
    std::vector<double> durations;
    for (int run = 0; run < sizes.runs; ++run) {
        durations.push_back(millisecondsOf([&] {
            QString reason;
            if (!saveFhirBundle(*read, bundle, QDateTime::currentDateTime(), &reason))
                fail("cannot write " + bundle + ": " + reason);
        }));
    }
    const qint64 bytes = QFileInfo(bundle).size();
    QFile::remove(bundle);
    const double time = median(durations);
    return {recordFigureName("FHIR bundle made and saved", sizes, bytes),
            ms(time),
            QString(),
            QString(),
            "< 0.5 s and < 5 MB",
            time < 500 && bytes < 5000000};
}

// --- Recovery copy -------------------------------------------------------------------------------

// A tick of the longest recording, which keeps its recovery copy, against a tick of a short one
// that keeps none, ticked in turn; and what a tick adds to the copy on disk.
QVector<Figure> recoveryTickFigures(const Sizes& sizes, Recording& longest)
{
    Recording withoutCopy;
    const QString droppedCopy = withoutCopy.ui.recovery.copy()->folder();
    // A keeper with no copy: the recording as it ran before there was one.
    withoutCopy.ui.recovery = RecordingRecovery();
    discardRecoveryCopy(droppedCopy);
    withoutCopy.growTo(sizes.ticks.first());

    const QString samples =
        QDir(longest.ui.recovery.copy()->folder()).filePath(RecoveryFiles::samples);
    const qint64 lengthBefore = QFileInfo(samples).size();
    std::vector<double> withTicks, withoutTicks;
    for (int run = 0; run < sizes.runs; ++run) {
        withoutTicks.push_back(millisecondsOf([&] { withoutCopy.tick(); }));
        withTicks.push_back(millisecondsOf([&] { longest.tick(); }));
    }
    const qint64 perTick = (QFileInfo(samples).size() - lengthBefore) / sizes.runs;
    const OperationRecord record = longest.ui.currentRecord();
    QByteArray lastRow;
    appendSampleRows(lastRow, record, sampleCount(record) - 1, sampleCount(record));

    const double with = median(withTicks);
    const double without = median(withoutTicks);
    return {versus(QString("Tick at %1 samples, recovery copy kept").arg(count(sizes.ticks.last())),
                   with, QString("tick at %1 without one").arg(count(sizes.ticks.first())), without,
                   "≤ 1.2 ×", with / without <= 1.2),
            {QString("Written to the recovery copy per tick at %1 samples")
                 .arg(count(sizes.ticks.last())),
             bytesText(perTick),
             QString("the tick's sample row: %1").arg(bytesText(lastRow.size())),
             times(double(perTick) / lastRow.size()), "one sample row", perTick == lastRow.size()}};
}

// A committed cell goes to the log book through the session, which writes the copy's state file
// (whole and synced): at the start of a recording and a day into it.
Figure logEditFigure(const Sizes& sizes, Recording& shortest, Recording& longest)
{
    std::vector<double> small, large;
    for (int run = 0; run < sizes.runs; ++run) {
        for (auto [recording, durations] :
             {std::pair{&shortest, &small}, std::pair{&longest, &large}}) {
            QTableWidget* infusions = recording->ui.Table_1;
            durations->push_back(millisecondsOf([&] {
                infusions->setItem(infusions->rowCount() - 1, 0,
                                   new QTableWidgetItem(QString("Infuze %1").arg(run)));
            }));
        }
    }
    const double edit = median(large);
    const double reference = median(small);
    return versus(QString("Log edit at %1 samples, log book to the recovery copy")
                      .arg(count(sizes.ticks.last())),
                  edit, QString("at %1 samples").arg(count(sizes.ticks.first())), reference,
                  "≤ 1.2 ×", edit / reference <= 1.2);
}

// The copy a crash leaves a day into a recording, with both logs full.
QString leaveDayLongCopy(const Sizes& sizes)
{
    const OperationRecord record = longRecord(sizes.recordSamples, 0);
    const QDateTime began = QDateTime::currentDateTimeUtc();
    LogBook log;
    for (int row = 0; row < sizes.logRows && row < LogEntry::logTableRows; ++row) {
        const SupplementStamp stamp{row, began.addSecs(row)};
        // Chosen, as in a copy the recording window keeps: a never chosen selector is marked.
        QVector<LogChange> changes = rowLogged(row);
        changes << LogChange::choose(row, LogBookEntry::UnitSelector, 2, true)
                << LogChange::choose(row, LogBookEntry::DrugSelector, row % 13, true);
        for (const LogChange& change : changes)
            log.apply(change, stamp, began);
    }
    QString reason;
    const auto copy = RecoveryCopy::create(recoveryFolderIn(QDir::currentPath()), began, record,
                                           log, syncFileToDisk, &reason);
    if (!copy)
        fail("cannot make a recovery copy: " + reason);
    return QDir(copy->folder()).filePath(RecoveryFiles::samples);
}

// "Obnovit záznam" on the start screen until the recording window is exposed and painted; and the
// start screen itself, which reads the copy to offer it.
QVector<Figure> recoveryOpenFigures(const Sizes& sizes, const QDir& work)
{
    // A working directory of its own, where the day-long copy is the only one.
    const QString folder = work.filePath("crashed");
    const QString startFolder = QDir::currentPath();
    if (!QDir().mkpath(folder) || !QDir::setCurrent(folder))
        fail("cannot make " + folder);
    const QString samples = leaveDayLongCopy(sizes);
    std::vector<double> recoveries, offers;
    for (int run = 0; run < sizes.runs; ++run) {
        QMainWindow startWindow;
        Ui_Base start;
        offers.push_back(millisecondsOf([&] {
            start.setupUi(&startWindow);
            showAndWait(startWindow);
        }));
        if (!start.recover)
            fail("the start screen offered no recovery");
        recoveries.push_back(millisecondsOf([&] {
            start.recover_clicked();
            if (!start.MainWindow)
                fail("the recording was not recovered: " + start.recoveryProblems->text());
            showAndWait(*start.MainWindow);
        }));
    }
    QDir::setCurrent(startFolder);
    const QString name = QString("%1 samples, %2 + %2 log rows (%3)")
                             .arg(count(sizes.recordSamples))
                             .arg(sizes.logRows)
                             .arg(bytesText(QFileInfo(samples).size()));
    return {{"Recovery, Obnovit záznam until the recording window is shown, " + name,
             ms(median(recoveries)), QString(), QString(), "< 500 ms", median(recoveries) < 500},
            {"Start screen offering that copy, until shown", ms(median(offers)), QString(),
             QString(), QString(), false}};
}

// The start screen over a copy of copyRows samples, against the same screen with nothing to offer:
// the offer reads the copy's head and counts its lines, whatever its length.
QVector<Figure> hugeCopyOfferFigures(const Sizes& sizes, const QDir& work)
{
    const QString startFolder = QDir::currentPath();
    const QString empty = work.filePath("nothing-to-offer");
    const QString huge = work.filePath("huge-copy");
    if (!QDir().mkpath(empty) || !QDir().mkpath(huge) || !QDir::setCurrent(huge))
        fail("cannot make " + huge);
    QString reason;
    auto copy = RecoveryCopy::create(recoveryFolderIn(huge), QDateTime::currentDateTime(),
                                     longRecord(1, 0), LogBook(), syncFileToDisk, &reason);
    if (!copy)
        fail("cannot make a recovery copy: " + reason);
    const QString samples = QDir(copy->folder()).filePath(RecoveryFiles::samples);
    // Let go of as a crash leaves it, for the start screen to offer.
    copy->suspend();
    QFile file(samples);
    if (!file.open(QIODevice::Append))
        fail("cannot write " + samples);
    QByteArray block;
    for (qint64 row = 1; row < sizes.copyRows; ++row) {
        block += timeLabel(row).toLatin1() + ",72,120,80,98,35\r\n";
        if (block.size() > (1 << 22) || row + 1 == sizes.copyRows) {
            if (file.write(block) != block.size())
                fail("cannot write " + samples);
            block.clear();
        }
    }
    file.close();
    const auto startScreen = [](const QString& folder) {
        QDir::setCurrent(folder);
        QMainWindow startWindow;
        Ui_Base start;
        const double time = millisecondsOf([&] {
            start.setupUi(&startWindow);
            showAndWait(startWindow);
        });
        if ((start.recover != nullptr) != (folder.endsWith("huge-copy")))
            fail("the start screen in " + folder + " did not offer what it should");
        return time;
    };
    std::vector<double> offers, nothing;
    for (int run = 0; run < sizes.runs; ++run) {
        offers.push_back(startScreen(huge));
        nothing.push_back(startScreen(empty));
    }
    QDir::setCurrent(startFolder);
    const qint64 bytes = QFileInfo(samples).size();
    copy.reset();
    QDir(huge).removeRecursively();
    const double extra = median(offers) - median(nothing);
    return {{QString("Start screen offering a copy of %1 samples (%2), until shown")
                 .arg(count(int(std::min<qint64>(sizes.copyRows, INT_MAX))))
                 .arg(bytesText(bytes)),
             ms(median(offers)), "nothing to offer: " + ms(median(nothing)),
             QString("+%1").arg(ms(extra)), "≤ +500 ms", extra <= 500}};
}

// --- Start-up ------------------------------------------------------------------------------------

Figure startupFigure(const Sizes& sizes, const QDir& work)
{
    std::vector<double> durations;
    for (int run = 0; run < sizes.runs; ++run) {
        QProcess probe;
        probe.setWorkingDirectory(work.path());
        QElapsedTimer clock;
        clock.start();
        probe.start(VELMORA_STARTUP_PROBE, QStringList());
        if (!probe.waitForReadyRead(30000))
            fail("the start-up probe showed no window");
        durations.push_back(clock.nsecsElapsed() / 1e6);
        if (!probe.readAllStandardOutput().startsWith("shown") || !probe.waitForFinished(30000) ||
            probe.exitCode() != 0)
            fail("the start-up probe failed");
    }
    const double startup = median(durations);
    return {"Start-up to start screen shown",
            ms(startup),
            QString(),
            QString(),
            "< 300 ms",
            startup < 300};
}

// --- Options and table ---------------------------------------------------------------------------

template <typename T> QVector<T> numberList(const QString& text, int expected)
{
    QVector<T> values;
    for (const QString& part : text.split(',')) {
        bool ok = false;
        const qint64 value = part.toLongLong(&ok);
        if (!ok || value <= 0)
            fail("not a positive whole number: " + part);
        values.append(T(value));
    }
    if (values.size() != expected)
        fail(QString("expected %1 sizes in %2").arg(expected).arg(text));
    return values;
}

Sizes parseSizes(const QStringList& arguments)
{
    Sizes sizes;
    QCommandLineParser parser;
    parser.setApplicationDescription("Velmora performance benchmark");
    parser.addHelpOption();
    const QCommandLineOption runs("runs", "Runs per figure; the median is shown.", "n", "11");
    const QCommandLineOption ticks("ticks", "Recording lengths of the three tick figures.", "a,b,c",
                                   "100,10000,86400");
    const QCommandLineOption monitor("monitor-bytes", "Sizes of the three monitor exports.",
                                     "a,b,c", "1000,10000000,200000000");
    const QCommandLineOption samples("record-samples", "Samples of the opened and exported record.",
                                     "n", "86400");
    const QCommandLineOption rows("log-rows", "Rows of each log in that record.", "n", "50");
    const QCommandLineOption copyRows("copy-rows", "Samples of the copy the start screen offers.",
                                      "n", "10000000");
    const QCommandLineOption only(
        "only",
        "Measure one figure only: marked-redraw, fhir, supplement or sign (which needs certutil).",
        "figure");
    parser.addOptions({runs, ticks, monitor, samples, rows, copyRows, only});
    parser.process(arguments);
    sizes.runs = numberList<int>(parser.value(runs), 1).first();
    sizes.ticks = numberList<int>(parser.value(ticks), 3);
    sizes.monitorBytes = numberList<qint64>(parser.value(monitor), 3);
    sizes.recordSamples = numberList<int>(parser.value(samples), 1).first();
    sizes.logRows = numberList<int>(parser.value(rows), 1).first();
    sizes.copyRows = numberList<qint64>(parser.value(copyRows), 1).first();
    sizes.only = parser.value(only);
    if (!sizes.only.isEmpty() && sizes.only != "marked-redraw" && sizes.only != "fhir" &&
        sizes.only != "supplement" && sizes.only != "sign")
        fail("no such figure: " + sizes.only);
    return sizes;
}

void printTable(const Sizes& sizes, const QVector<Figure>& figures)
{
    QTextStream out(stdout);
    out << "Medians of " << sizes.runs << " runs.\n\n"
        << "| Figure | Median | Compared with | Ratio | Target | Met |\n"
        << "|---|---:|---|---:|---|---|\n";
    for (const Figure& figure : figures) {
        out << "| " << figure.name << " | " << figure.value << " | " << figure.comparedWith << " | "
            << figure.ratio << " | " << figure.target << " | "
            << (figure.target.isEmpty() ? ""
                : figure.met            ? "yes"
                                        : "**no**")
            << " |\n";
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        const Sizes sizes = parseSizes(app.arguments());
        QTemporaryDir temporary;
        if (!temporary.isValid())
            fail("no temporary folder");
        const QDir work(temporary.path());
        const QString startFolder = QDir::currentPath();
        // The recording windows read the monitor export and export into their working folder.
        QDir::setCurrent(work.path());

        QVector<Figure> figures;
        if (!sizes.only.isEmpty()) {
            const OperationRecord record = longRecord(sizes.recordSamples, sizes.logRows);
            if (sizes.only == "fhir")
                figures += fhirFigure(sizes, work, record);
            else if (sizes.only == "supplement")
                figures += supplementFigures(sizes, record);
            else if (sizes.only == "sign")
                figures += signFigure(sizes, work, record);
            else
                figures += markedRedrawFigure(sizes, work, record);
            QDir::setCurrent(startFolder);
            printTable(sizes, figures);
            return 0;
        }
        qint64 rssBefore = 0;
        qint64 rssAfter = 0;
        const auto recordings = growRecordings(sizes, rssBefore, rssAfter);
        double longestTick = 0;
        figures += tickFigures(sizes, recordings, longestTick);
        figures += sessionTickFigure(sizes, longestTick);
        figures += markedSessionTickFigures(sizes);
        figures += statusFigures(sizes, *recordings.back(), longestTick);
        figures += recoveryTickFigures(sizes, *recordings.back());
        figures += logEditFigure(sizes, *recordings.front(), *recordings.back());
        figures += recoveryOpenFigures(sizes, work);
        figures += hugeCopyOfferFigures(sizes, work);
        figures += monitorFigures(sizes, work);
        const OperationRecord record = longRecord(sizes.recordSamples, sizes.logRows);
        figures += historyFigures(sizes, work, record);
        figures += supplementFigures(sizes, record);
        figures += redrawFigures(sizes, work, record, *recordings.back());
        figures += markedRedrawFigure(sizes, work, record);
        figures += exportFigures(sizes, *recordings.back());
        figures += reportFigure(sizes, work, record);
        figures += fhirFigure(sizes, work, record);
        figures += memoryFigure(sizes, rssBefore, rssAfter);
        figures += startupFigure(sizes, work);
        QDir::setCurrent(startFolder);
        printTable(sizes, figures);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "velmora-bench: %s\n", error.what());
        return 1;
    }
}
