// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "record/recordreader.h"
#include "record/recordwriter.h"
#include "recovery/recoverycopy.h"
#include "recovery/recoveryfolder.h"
#include "tests/filesizelimit.h"
#include "tests/recordsamples.h"

#include <QDir>
#include <QLockFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#include <atomic>
#include <thread>

namespace {

const QDateTime started(QDate(2026, 12, 16), QTime(9, 32), Qt::UTC);

// The first `samples` samples of the record, as a recording holds them after that many ticks.
OperationRecord firstSamples(const OperationRecord& record, int samples)
{
    OperationRecord part = record;
    part.timeLabels = record.timeLabels.mid(0, samples);
    for (QVector<int>* series : {&part.HR, &part.SYS, &part.DIA, &part.SpO2, &part.ETCO2})
        *series = series->mid(0, samples);
    part.infusions.clear();
    part.drugs.clear();
    return part;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A log with an amount typed empty again, a corrected stamp, a selector nobody chose and a row
// with a chosen selector alone.
LogBook someLog()
{
    LogBook log;
    const auto stamp = [](qint64 seconds) {
        return SupplementStamp{seconds, started.addSecs(seconds)};
    };
    const std::pair<LogChange, SupplementStamp> changes[] = {
        {LogChange::begin(LogEntry::Infusions, 0), stamp(1)},
        {LogChange::type(LogEntry::Infusions, 0, 0, "Ringer, laktát"), {}},
        {LogChange::type(LogEntry::Infusions, 0, 1, ""), {}},
        {LogChange::begin(LogEntry::Drugs, 4), stamp(2)},
        {LogChange::type(LogEntry::Drugs, 4, 2, "0,5"), {}},
        {LogChange::choose(4, 0, 2, true), {}},
        {LogChange::choose(4, 1, 12, false), {}},
        {LogChange::correctStamp(LogEntry::Drugs, 4, 1), stamp(1)},
        {LogChange::choose(5, 1, 0, true), {}}};
    for (const auto& [change, at] : changes)
        log.apply(change, at, started.addSecs(30));
    return log;
}

LogBook withChange(LogBook log, const LogChange& change)
{
    log.apply(change, {}, started);
    return log;
}

bool noSync(int)
{
    return true;
}

} // namespace

// The recovery copy on its own: what it writes as a recording goes on, what it reads back, and
// how it meets a torn line, a slow disk, a full disk and another owner.
class RecoveryCopyTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        record = longRecord(40, 0);
    }
    void cleanup() { folder.reset(); }

    void samplesAreTheRecordsFirstSectionsAppendedRowByRow()
    {
        auto copy = create(firstSamples(record, 1));
        QVERIFY(copy);
        const QString samples = QDir(copy->folder()).filePath(RecoveryFiles::samples);
        QByteArray before = fileBytes(samples);
        for (int n = 2; n <= record.timeLabels.size(); ++n) {
            QVERIFY(copy->appendSamples(firstSamples(record, n)));
            const QByteArray after = fileBytes(samples);
            QByteArray row;
            appendSampleRows(row, record, n - 1, n);
            QCOMPARE(after, before + row);
            before = after;
        }
        QByteArray whole = before;
        appendRecordTail(whole, {}, {});
        QCOMPARE(whole, writeRecord(firstSamples(record, record.timeLabels.size())));
    }

    void readsBackSamplesTablesAndStart()
    {
        auto copy = create(firstSamples(record, 5), someLog());
        QVERIFY(copy);
        QVERIFY(copy->appendSamples(firstSamples(record, 9)));
        const LogBook changed =
            withChange(someLog(), LogChange::type(LogEntry::Infusions, 49, 0, "Plasmalyte \"B\""));
        QVERIFY(copy->writeLog(changed));
        const QString path = copy->folder();
        QCOMPARE(QFileInfo(path).fileName(), QString("20261216T093200Z"));
        copy.reset();

        const CopyContents contents = readRecoveryCopy(path);
        QVERIFY(contents.record);
        QCOMPARE(*contents.record, firstSamples(record, 9));
        QVERIFY(contents.state);
        QCOMPARE(contents.state->log, changed);
        QCOMPARE(contents.started, started);
        QVERIFY(!contents.allExported());

        QString reason;
        const std::optional<RecoveredRecording> recovered =
            recoverRecording(path, noSync, {}, &reason);
        QVERIFY2(recovered, qPrintable(reason));
        QCOMPARE(recovered->record, firstSamples(record, 9));
        QCOMPARE(recovered->log, changed);
        QCOMPARE(recovered->started, started);
    }

    // Copies kept before the tables held what was chosen list a selector without it: it counts as
    // never chosen, so its row is marked for checking once recovered.
    void selectorsOfAnOlderCopyCountAsNeverChosen()
    {
        auto copy = create(firstSamples(record, 3), someLog());
        QVERIFY(copy);
        const QString path = copy->folder();
        copy.reset();
        const QStringList states = QDir(path).entryList({"state-*.json"}, QDir::Files);
        QCOMPARE(states.size(), 1);
        QFile state(QDir(path).filePath(states.first()));
        QVERIFY(state.open(QIODevice::WriteOnly | QIODevice::Truncate));
        state.write(R"({"format": 1, "exportedSamples": 0, "tablesExported": false,
                        "cells": [[2, 4, 2, "0,5"]], "selectors": [[4, 0, 2], [4, 1, 12]]})");
        state.close();
        const CopyContents contents = readRecoveryCopy(path);
        QVERIFY(contents.state);
        const LogBookEntry* entry = contents.state->log.entryAt(LogEntry::Drugs, 4);
        QVERIFY(entry);
        QCOMPARE(entry->selectors[0], (LogSelector{2, false}));
        QCOMPARE(entry->selectors[1], (LogSelector{12, false}));
    }

    // A copy made by the program before the log book, which kept the tables' cells and the rows'
    // stamps by row: its rows come back as entries, the record file's rows as that program wrote
    // them, and the supplement's entries with the full stamps it kept; a row with a time label
    // alone (kept before the stamps were, or stamped past the samples recovered) shows it still.
    // The copy goes on in the log book's own form.
    void aCopyOfTablesComesBackAsALogBook()
    {
        auto copy = create(firstSamples(record, 30));
        QVERIFY(copy);
        const QString path = copy->folder();
        copy.reset();
        for (const QString& file : stateFiles(path))
            QVERIFY(QFile::remove(file));
        QVERIFY(writeFile(QDir(path).filePath("state-3.json"), R"({"format": 1,
            "exportedSamples": 0, "tablesExported": false,
            "cells": [[1, 0, 0, "Ringer"], [1, 0, 1, "500 ml"], [1, 0, 2, "00:20"],
                      [1, 2, 0, "bez času"], [1, 2, 1, ""], [1, 2, 2, "00:07"],
                      [2, 1, 2, "150"], [2, 1, 3, "00:10"], [2, 3, 2, ""], [2, 3, 3, "00:25"]],
            "selectors": [[1, 0, 1, true], [1, 1, 4, true], [3, 1, 3, false]],
            "rowStamps": [{"table": 1, "row": 0,
                    "stamp": {"elapsedSeconds": 20, "clockTime": "2026-12-16T10:32:20+01:00"},
                    "original": {"elapsedSeconds": 15, "clockTime": "2026-12-16T10:32:15+01:00"}},
                {"table": 2, "row": 1,
                    "stamp": {"elapsedSeconds": 10, "clockTime": "2026-12-16T09:32:10Z"}},
                {"table": 2, "row": 3,
                    "stamp": {"elapsedSeconds": 3625, "clockTime": "2026-12-16T10:32:25Z"}}]})"));

        QString reason;
        std::optional<RecoveredRecording> recovered = recoverRecording(path, noSync, {}, &reason);
        QVERIFY2(recovered, qPrintable(reason));
        OperationRecord logged;
        recovered->log.appendTo(logged);
        QCOMPARE(logged.infusions,
                 (QVector<QStringList>{{"Ringer", "500 ml", "00:20"}, {"bez času", "", "00:07"}}));
        QCOMPARE(logged.drugs, (QVector<QStringList>{{"mg", "Propofol", "150", "00:10"},
                                                     {"%", "Exacyl", "", "00:25"}}));
        const QVector<LogEntry> entries = recovered->log.supplementEntries();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].id, 1);
        QCOMPARE(entries[0].stamp.clockTime, started.addSecs(20));
        QCOMPARE(entries[0].original.value_or(SupplementStamp()),
                 (SupplementStamp{15, started.addSecs(15)}));
        QCOMPARE(entries[1].id, 3);
        QCOMPARE(entries[1].fields, (QStringList{"mg", "Propofol", "150"}));
        QVERIFY(!entries[1].unitNeverChosen && !entries[1].drugNeverChosen);
        QCOMPARE(recovered->log.entryAt(LogEntry::Drugs, 3)->selectors[1], (LogSelector{3, false}));

        const LogBook changed =
            withChange(recovered->log, LogChange::type(LogEntry::Infusions, 5, 0, "NaCl"));
        QVERIFY(recovered->copy->writeLog(changed));
        recovered->copy.reset();
        QVERIFY(fileBytes(stateFiles(path).value(0)).contains("\"log\""));
        QCOMPARE(readRecoveryCopy(path).state.value_or(CopyState()).log, changed);
    }

    // What the record file cannot hold comes back as it was kept: the runs, the events with their
    // corrections, the rows' stamps with their originals, and the failed-feed ranges, of which
    // feed.csv holds the changes alone, no line for a tick that changes nothing.
    void factsComeBackAsTheyWereKept()
    {
        auto copy = create(firstSamples(record, 1), someLog());
        QVERIFY(copy);
        const QString path = copy->folder();
        const QMap<int, FeedState> failed{{3, FeedState::Missing},    {4, FeedState::Missing},
                                          {7, FeedState::Stale},      {8, FeedState::Stale},
                                          {9, FeedState::Unreadable}, {11, FeedState::Stale}};
        RecordSupplement marks;
        for (int n = 2; n <= 12; ++n) {
            marks.appendSampleState(
                n - 1, failed.contains(n - 1) ? std::optional(failed.value(n - 1)) : std::nullopt);
            QVERIFY(copy->appendSamples(firstSamples(record, n), marks.feedFailures));
        }
        QCOMPARE(fileBytes(QDir(path).filePath(RecoveryFiles::feed)),
                 QByteArray("3,missing\n5,ok\n7,stale\n9,unreadable\n10,ok\n11,stale\n"));
        CopyFacts facts;
        facts.runs = {{0, started}, {6, started.addSecs(100)}};
        facts.events = {{"Indukce", "", {10, started.addSecs(10)}, SupplementStamp{5, started}},
                        {"Jiná…", "Bolus \"tekutin\"", {50, started.addSecs(150)}, {}}};
        QVERIFY(copy->writeFacts(facts));
        copy.reset();

        QString reason;
        std::optional<RecoveredRecording> recovered = recoverRecording(path, noSync, {}, &reason);
        QVERIFY2(recovered, qPrintable(reason));
        QCOMPARE(recovered->facts, facts);
        QCOMPARE(recovered->feedFailures, marks.feedFailures);
        QCOMPARE(recovered->log, someLog());
        // Going on, the range the recording stopped in grows.
        marks.appendSampleState(12, FeedState::Stale);
        QVERIFY(recovered->copy->appendSamples(firstSamples(record, 13), marks.feedFailures));
        recovered->copy.reset();
        recovered = recoverRecording(path, noSync, {}, &reason);
        QVERIFY2(recovered, qPrintable(reason));
        QCOMPARE(recovered->feedFailures.last(), (FeedFailure{11, 12, FeedState::Stale}));
        QCOMPARE(recovered->feedFailures, marks.feedFailures);
    }

    // A stale feed found late marks samples already written: their states are written again from
    // the first one changed, and read back as the recording holds them, also from a block that a
    // crash tore; a copy of the program before, whose lines only go forward, reads as it did.
    void feedStatesWrittenAgainComeBack()
    {
        auto copy = create(firstSamples(record, 1), someLog());
        QVERIFY(copy);
        const QString path = copy->folder();
        RecordSupplement marks;
        for (int n = 2; n <= 8; ++n) {
            marks.appendSampleState(n - 1, n - 1 == 4 ? std::optional(FeedState::LineNotReadable)
                                                      : std::nullopt);
            QVERIFY(copy->appendSamples(firstSamples(record, n), marks.feedFailures));
        }
        const std::optional<int> changed = marks.markSamples(2, 8, FeedState::Stale);
        QVERIFY(copy->appendSamples(firstSamples(record, 9), marks.feedFailures, changed));
        const QString feedPath = QDir(path).filePath(RecoveryFiles::feed);
        const QByteArray lines = "4,lineNotReadable\n5,ok\n"
                                 "2,stale,again\n4,lineNotReadable\n5,stale\n";
        QCOMPARE(fileBytes(feedPath), lines);
        copy.reset();
        QString reason;
        std::optional<RecoveredRecording> recovered = recoverRecording(path, noSync, {}, &reason);
        QVERIFY2(recovered, qPrintable(reason));
        QCOMPARE(recovered->feedFailures, marks.feedFailures);
        // Recovery writes the changes anew, in order.
        QCOMPARE(fileBytes(feedPath), QByteArray("2,stale\n4,lineNotReadable\n5,stale\n"));
        recovered->copy.reset();

        // Torn after the block's first line, every sample of the spell is still failed.
        QVERIFY(writeFile(feedPath, "4,lineNotReadable\n5,ok\n2,stale,again\n4,line"));
        recovered = recoverRecording(path, noSync, {}, &reason);
        QVERIFY2(recovered, qPrintable(reason));
        QCOMPARE(recovered->feedFailures, (QVector<FeedFailure>{{2, 8, FeedState::Stale}}));
        recovered->copy.reset();

        // A line that goes back without "again" ends what is read, as it always did.
        QVERIFY(writeFile(feedPath, "4,lineNotReadable\n5,ok\n2,stale\n"));
        recovered = recoverRecording(path, noSync, {}, &reason);
        QVERIFY2(recovered, qPrintable(reason));
        QCOMPARE(recovered->feedFailures,
                 (QVector<FeedFailure>{{4, 4, FeedState::LineNotReadable}}));
    }

    // A fact that cannot be read, or that lies past the samples, is left out, and nothing else
    // is lost: the samples and the tables come back whole; a copy without runs counts as one run
    // from its start.
    void factsThatCannotBeReadAreLeftOut_data()
    {
        QTest::addColumn<QByteArray>("facts"); // the state file's fields after the tables
        QTest::addColumn<QByteArray>("feed");  // feed.csv, when there is one
        QTest::addColumn<int>("runs");
        QTest::addColumn<int>("events");
        QTest::addColumn<int>("rowStamps");
        QTest::addColumn<QByteArray>("feedAfter"); // feed.csv once recovered
        QTest::addColumn<QString>("keptAside");    // the file kept for inspection

        const QByteArray runs = R"("runs": [{"firstSample": 0, "clockTime": "2026-12-16T09:32:00Z"},
                                            {"firstSample": 3, "clockTime": "2026-12-16T09:40:00Z"}])";
        const QByteArray events =
            R"("events": [{"name": "Indukce", "text": "",
                           "stamp": {"elapsedSeconds": 10, "clockTime": "2026-12-16T10:32:10+01:00"}}])";
        const QByteArray stamps =
            R"("rowStamps": [{"table": 1, "row": 0,
                              "stamp": {"elapsedSeconds": 5, "clockTime": "2026-12-16T09:32:05Z"}}])";
        const QByteArray good = runs + ", " + events + ", " + stamps;
        QTest::newRow("all read") << good << QByteArray("2,missing\n4,ok\n") << 2 << 1 << 1
                                  << QByteArray("2,missing\n4,ok\n") << QString("");
        QTest::newRow("an older copy")
            << QByteArray() << QByteArray() << 1 << 0 << 0 << QByteArray() << QString("");
        QTest::newRow("runs no list") << QByteArray(R"("runs": "x", )") + events + ", " + stamps
                                      << QByteArray() << 1 << 1 << 1 << QByteArray() << QString("");
        QTest::newRow("runs out of order")
            << QByteArray(R"("runs": [{"firstSample": 3, "clockTime": "2026-12-16T09:40:00Z"},
                                      {"firstSample": 0, "clockTime": "2026-12-16T09:32:00Z"}], )") +
                   events
            << QByteArray() << 1 << 1 << 0 << QByteArray() << QString("");
        QTest::newRow("an event without a name")
            << runs + R"(, "events": [{"name": 5, "text": "",
                      "stamp": {"elapsedSeconds": 10, "clockTime": "2026-12-16T09:32:10Z"}}])"
            << QByteArray() << 2 << 0 << 0 << QByteArray() << QString("state-7.json.unreadable");
        QTest::newRow("a bad event among good ones")
            << runs + R"(, "events": [{"name": "Indukce", "text": "",
                      "stamp": {"elapsedSeconds": 10, "clockTime": "2026-12-16T09:32:10Z"}},
                      {"name": 5}, {"name": "Intubace", "text": "",
                      "stamp": {"elapsedSeconds": 20, "clockTime": "2026-12-16T09:32:20Z"}}])"
            << QByteArray() << 2 << 2 << 0 << QByteArray() << QString("state-7.json.unreadable");
        QTest::newRow("a stamp of no table")
            << runs + R"(, "rowStamps": [{"table": 3, "row": 0,
                      "stamp": {"elapsedSeconds": 5, "clockTime": "2026-12-16T09:32:05Z"}}])"
            << QByteArray() << 2 << 0 << 0 << QByteArray() << QString("");
        QTest::newRow("facts past the samples")
            << QByteArray(R"("runs": [{"firstSample": 0, "clockTime": "2026-12-16T09:32:00Z"},
                                      {"firstSample": 40, "clockTime": "2026-12-16T09:40:00Z"}],
                             "events": [{"name": "Indukce", "text": "",
                                 "stamp": {"elapsedSeconds": 30, "clockTime": "2026-12-16T09:32:30Z"}}],
                             "rowStamps": [{"table": 2, "row": 1,
                                 "stamp": {"elapsedSeconds": 25, "clockTime": "2026-12-16T09:32:25Z"},
                                 "original": {"elapsedSeconds": 99, "clockTime": "2026-12-16T09:33:39Z"}}])")
            << QByteArray("2,missing\n4,ok\n6,stale\n") << 1 << 0 << 0
            << QByteArray("2,missing\n4,ok\n") << QString("");
        QTest::newRow("a line of the feed that is none")
            << good << QByteArray("2,missing\nxyz\n4,stale\n") << 2 << 1 << 1
            << QByteArray("2,missing\n4,stale\n") << QString("feed.csv.unreadable");
        QTest::newRow("lines of the feed that are none between spells")
            << good << QByteArray("1,missing\n2,ok\n\x01garbage\n4,stale\n5,ok\n") << 2 << 1 << 1
            << QByteArray("1,missing\n2,ok\n4,stale\n5,ok\n") << QString("feed.csv.unreadable");
        QTest::newRow("feed changes out of order")
            << good << QByteArray("4,missing\n2,ok\n") << 2 << 1 << 1 << QByteArray("4,missing\n")
            << QString("feed.csv.unreadable");
        QTest::newRow("a torn feed line") << good << QByteArray("2,missing\n4,o") << 2 << 1 << 1
                                          << QByteArray("2,missing\n") << QString("");
    }
    void factsThatCannotBeReadAreLeftOut()
    {
        QFETCH(QByteArray, facts);
        QFETCH(QByteArray, feed);
        QFETCH(int, runs);
        QFETCH(int, events);
        QFETCH(int, rowStamps);
        QFETCH(QByteArray, feedAfter);
        QFETCH(QString, keptAside);
        auto copy = create(firstSamples(record, 6));
        QVERIFY(copy);
        const QString path = copy->folder();
        copy.reset();
        for (const QString& file : stateFiles(path))
            QVERIFY(QFile::remove(file));
        QVERIFY(writeFile(QDir(path).filePath("state-7.json"),
                          R"({"format": 1, "exportedSamples": 0, "tablesExported": false,
                              "cells": [[1, 0, 0, "Ringer"]], "selectors": [])" +
                              (facts.isEmpty() ? QByteArray() : ", " + facts) + "}"));
        const QString feedPath = QDir(path).filePath(RecoveryFiles::feed);
        QVERIFY(QFile::remove(feedPath));
        if (!feed.isEmpty())
            QVERIFY(writeFile(feedPath, feed));

        QString reason;
        const std::optional<RecoveredRecording> recovered =
            recoverRecording(path, noSync, {}, &reason);
        QVERIFY2(recovered, qPrintable(reason));
        QCOMPARE(recovered->record, firstSamples(record, 6));
        QCOMPARE(recovered->log.entries().size(), 1);
        QCOMPARE(recovered->log.entries()[0].cells, (QMap<int, QString>{{0, "Ringer"}}));
        QCOMPARE(recovered->facts.runs.size(), runs);
        QCOMPARE(recovered->facts.runs.first(), (SupplementRun{0, started}));
        QCOMPARE(recovered->facts.events.size(), events);
        QCOMPARE(int(recovered->log.entries()[0].stampKnown()), rowStamps);
        QCOMPARE(fileBytes(feedPath), feedAfter);
        // A file with an event or a line that cannot be read is kept for inspection as it was.
        QCOMPARE(QDir(path).entryList({"*.unreadable"}, QDir::Files),
                 keptAside.isEmpty() ? QStringList() : QStringList(keptAside));
        if (keptAside == "feed.csv.unreadable")
            QCOMPARE(fileBytes(feedPath + ".unreadable"), feed);
    }

    // The copy counts as exported only while the export holds every fact: an event or a stamp
    // after it keeps the copy for recovery; a Start with no sample since does not.
    void aFactAfterTheExportKeepsTheCopy()
    {
        auto copy = create(firstSamples(record, 3));
        QVERIFY(copy);
        const QString path = copy->folder();
        CopyFacts facts;
        facts.runs = {{0, started}};
        QVERIFY(copy->writeFacts(facts));
        QVERIFY(copy->markExported(3));
        QVERIFY(readRecoveryCopy(path).allExported());
        facts.runs.append({3, started.addSecs(100)});
        QVERIFY(copy->writeFacts(facts));
        QVERIFY(readRecoveryCopy(path).allExported());
        QVERIFY(copy->writeLog(someLog()));
        QVERIFY(!readRecoveryCopy(path).allExported());
        QVERIFY(copy->markExported(3));
        facts.events.append({"Extubace", "", {10, started.addSecs(110)}, {}});
        QVERIFY(copy->writeFacts(facts));
        QVERIFY(!readRecoveryCopy(path).allExported());
        copy.reset();
        QVERIFY(QFileInfo(QDir(path).filePath(RecoveryFiles::samples)).isFile());
    }

    void aTornLastLineIsLeftOutAndCutOffWhenRecovered()
    {
        auto copy = create(firstSamples(record, 6));
        const QString path = copy->folder();
        copy.reset();
        QFile samples(QDir(path).filePath(RecoveryFiles::samples));
        QVERIFY(samples.open(QIODevice::Append));
        samples.write("00:06,61,10");
        samples.close();

        QCOMPARE(*readRecoveryCopy(path).record, firstSamples(record, 6));
        QString reason;
        std::optional<RecoveredRecording> recovered = recoverRecording(path, noSync, {}, &reason);
        QVERIFY2(recovered, qPrintable(reason));
        QCOMPARE(recovered->record, firstSamples(record, 6));
        QVERIFY(recovered->copy->appendSamples(firstSamples(record, 8)));
        recovered->copy.reset();
        QCOMPARE(*readRecoveryCopy(path).record, firstSamples(record, 8));
    }

    void syncsRunOffTheCallingThreadAndFoldTogether()
    {
        QSemaphore entered;
        QSemaphore release;
        std::atomic<bool> blocking{false};
        std::atomic<int> syncs{0};
        std::atomic<bool> onCallingThread{false};
        const std::thread::id caller = std::this_thread::get_id();
        auto copy = create(firstSamples(record, 1), {}, [&](int descriptor) {
            const bool hangs = blocking;
            onCallingThread = onCallingThread || std::this_thread::get_id() == caller;
            ++syncs;
            entered.release();
            if (hangs)
                release.acquire();
            return syncFileToDisk(descriptor);
        });
        QVERIFY(copy);
        // Should a check fail, the copy still finishes its syncs as it goes.
        const auto letGo = qScopeGuard([&] {
            blocking = false;
            release.release(2);
        });
        // The first state file.
        QVERIFY(entered.tryAcquire(1, 5000));
        const QString samples = QDir(copy->folder()).filePath(RecoveryFiles::samples);

        // The samples' first sync hangs as on a slow disk; the ticks go on, their rows already
        // written.
        blocking = true;
        QVERIFY(copy->appendSamples(firstSamples(record, 2)));
        QVERIFY(entered.tryAcquire(1, 5000));
        for (int n = 3; n <= 6; ++n)
            QVERIFY(copy->appendSamples(firstSamples(record, n)));
        QByteArray written = fileBytes(samples);
        appendRecordTail(written, {}, {});
        QCOMPARE(readRecord(written).value_or(OperationRecord()), firstSamples(record, 6));
        QCOMPARE(syncs.load(), 2);

        // The four appends made meanwhile fold into one more sync, here the one the end waits for.
        release.release(2);
        copy.reset();
        QCOMPARE(syncs.load(), 3);
        QVERIFY(!onCallingThread);
    }

    void samplesAreSyncedAtMostOnceInTwoSecondsAndAtTheLatestThen()
    {
        std::atomic<int> syncs{0};
        auto copy = create(firstSamples(record, 1), {}, [&syncs](int descriptor) {
            ++syncs;
            return syncFileToDisk(descriptor);
        });
        // The first state file, then the first samples at once.
        QVERIFY(copy->appendSamples(firstSamples(record, 2)));
        QTRY_COMPARE(syncs.load(), 2);
        for (int n = 3; n <= record.timeLabels.size(); ++n)
            QVERIFY(copy->appendSamples(firstSamples(record, n)));
        QTest::qWait(200);
        QCOMPARE(syncs.load(), 2);
        // No further call is needed for the rest to reach the disk.
        QTRY_COMPARE_WITH_TIMEOUT(syncs.load(), 3, 10000);
    }

    void aFailedSyncIsReported()
    {
        QSemaphore failed;
        auto copy = create(firstSamples(record, 1), {}, [&failed](int) {
            failed.release();
            return false;
        });
        QVERIFY(copy->appendSamples(firstSamples(record, 2)));
        QVERIFY(failed.tryAcquire(1, 5000));
        // The next call after the sync has ended says so.
        bool reported = false;
        for (int attempt = 0; attempt < 500 && !reported; ++attempt) {
            reported = !copy->appendSamples(firstSamples(record, 2));
            if (!reported)
                QTest::qWait(10);
        }
        QVERIFY(reported);
        QVERIFY(!copy->errorString().isEmpty());
    }

    void aFullDiskLosesNoRowAndLeavesNoTornOne()
    {
#ifndef Q_OS_UNIX
        QSKIP("A file size limit needs POSIX.");
#else
        auto copy = create(firstSamples(record, 10));
        const QString samples = QDir(copy->folder()).filePath(RecoveryFiles::samples);
        const QByteArray before = fileBytes(samples);
        {
            // Room for part of a row.
            FileSizeLimit full(before.size() + 10);
            QVERIFY(!copy->appendSamples(firstSamples(record, 11)));
            // The system's reason, as every writer gives it, though part of the rows went in.
            QCOMPARE(copy->errorString(),
                     QString("Soubor %1 nelze zapsat (soubor by byl větší, než systém dovoluje).")
                         .arg(QDir::toNativeSeparators(samples)));
            QVERIFY(!copy->appendSamples(firstSamples(record, 12)));
            QVERIFY(!copy->writeLog(someLog()));
        }
        QVERIFY(!copy->errorString().isEmpty());
        QCOMPARE(fileBytes(samples), before);

        QVERIFY(copy->appendSamples(firstSamples(record, 13)));
        const QString path = copy->folder();
        copy.reset();
        const CopyContents contents = readRecoveryCopy(path);
        QCOMPARE(contents.record.value_or(OperationRecord()), firstSamples(record, 13));
        QCOMPARE(contents.wholeLines, contents.fileLength);
        QCOMPARE(contents.state.value_or(CopyState()).log, someLog());
#endif
    }

    // A .velmora that is a link leads elsewhere: nothing is made there, and the link is named.
    void noFolderIsMadeThroughALinkAtVelmora_data()
    {
        QTest::addColumn<QString>("target"); // in a folder of its own
        QTest::newRow("to a folder") << "elsewhere";
        QTest::newRow("dangling") << "missing";
    }
    void noFolderIsMadeThroughALinkAtVelmora()
    {
        QFETCH(QString, target);
        QTemporaryDir outside;
        QVERIFY(QDir(outside.path()).mkdir("elsewhere"));
        const QString velmora = folder->filePath(".velmora");
        QVERIFY(QFile::link(outside.filePath(target), velmora));
        QString reason;
        QVERIFY(!RecoveryCopy::create(recoveryFolderIn(folder->path()), started,
                                      firstSamples(record, 1), {}, noSync, &reason));
        QCOMPARE(reason,
                 QString("Záchrannou kopii nelze vytvořit: %1 je symbolický odkaz, program ho "
                         "nesleduje.")
                     .arg(QDir::toNativeSeparators(QDir::current().relativeFilePath(velmora))));
        QCOMPARE(
            QDir(outside.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System),
            QStringList("elsewhere"));
        QVERIFY(QDir(outside.filePath("elsewhere")).isEmpty());
        QVERIFY(QFileInfo(velmora).isSymLink());
    }

    void aCopyIsHeldByOneProgramAtATime()
    {
        auto copy = create(firstSamples(record, 3));
        QString reason;
        QVERIFY(!recoverRecording(copy->folder(), noSync, {}, &reason));
        QVERIFY(!reason.isEmpty());
        bool held = false;
        QVERIFY(!lockRecoveryCopy(copy->folder(), &reason, &held));
        QVERIFY(held);
        QCOMPARE(reason, QString("záznam právě zapisuje jiný spuštěný program"));

        // Let go for a restart, it is free; taken back, it is held again.
        copy->suspend();
        QVERIFY(lockRecoveryCopy(copy->folder()));
        QVERIFY2(copy->resume(&reason), qPrintable(reason));
        QVERIFY(!lockRecoveryCopy(copy->folder(), nullptr, &held));
        QVERIFY(held);
        QVERIFY(copy->appendSamples(firstSamples(record, 4)));
    }

    // Only a running program on this machine that holds the lock hides a copy. A lock left by a
    // program that has ended, one that names none, or a process that runs but holds nothing (a
    // number used again, this program's own), is taken over; one that names another machine, or
    // anything but a file at its place, is told of and left as it is. ("{pid}", "{program}" and
    // "{host}" stand for this process's.)
    void aBadLockHidesNoCopy_data()
    {
        QTest::addColumn<QByteArray>("lock");
        QTest::addColumn<QString>("told"); // in the problem line; empty when taken over
        QTest::newRow("empty") << QByteArray() << "";
        QTest::newRow("garbage") << QByteArray("\x01\xff garbage\n") << "";
        QTest::newRow("a process that has ended")
            << QByteArray("2147483632\n{program}\n{host}\n") << "";
        QTest::newRow("this program's own process")
            << QByteArray("{pid}\n{program}\n{host}\n") << "";
        QTest::newRow("a running process of another name")
            << QByteArray("1\n{program}\n{host}\n") << "";
        QTest::newRow("another machine")
            << QByteArray("12345\nvelmora\njiny-pocitac\n") << "jiny-pocitac";
        QTest::newRow("a folder") << QByteArray("folder")
                                  << "na místě zámku kopie je složka; program ji nechává, jak je";
#ifdef Q_OS_UNIX
        QTest::newRow("a pipe") << QByteArray("pipe")
                                << "zámek kopie není běžný soubor; program ho nechává, jak je";
#endif
    }
    void aBadLockHidesNoCopy()
    {
        QFETCH(QByteArray, lock);
        QFETCH(QString, told);
        auto copy = create(firstSamples(record, 3));
        const QString path = copy->folder();
        copy.reset();
        const QString lockPath = QDir(path).filePath(RecoveryFiles::lock);
        QLockFile probe(QDir(path).filePath("probe"));
        QVERIFY(probe.tryLock());
        QString host;
        QString program;
        QVERIFY(probe.getLockInfo(nullptr, &host, &program));
        probe.unlock();
        lock.replace("{pid}", QByteArray::number(QCoreApplication::applicationPid()))
            .replace("{program}", program.toUtf8())
            .replace("{host}", host.toUtf8());
        if (lock == "folder")
            QVERIFY(QDir().mkdir(lockPath));
#ifdef Q_OS_UNIX
        else if (lock == "pipe")
            QCOMPARE(::mkfifo(QFile::encodeName(lockPath).constData(), 0600), 0);
#endif
        else
            QVERIFY(writeFile(lockPath, lock));

        const RecoveryReview review = reviewRecoveryCopies(folder->filePath("recovery"));
        QCOMPARE(review.offer.has_value(), told.isEmpty());
        if (!told.isEmpty()) {
            QCOMPARE(review.problems.size(), 1);
            QVERIFY2(review.problems[0].contains(told), qPrintable(review.problems[0]));
            if (QFileInfo(lockPath).isFile())
                QCOMPARE(fileBytes(lockPath), lock);
            QVERIFY(QFileInfo::exists(lockPath));
            return;
        }
        QVERIFY(review.problems.isEmpty());
        QString reason;
        const std::optional<RecoveredRecording> recovered =
            recoverRecording(path, noSync, {}, &reason);
        QVERIFY2(recovered, qPrintable(reason));
        QCOMPARE(recovered->record, firstSamples(record, 3));
        // Taken over, it is held as any lock of this program is.
        bool held = false;
        QVERIFY(!lockRecoveryCopy(path, nullptr, &held));
        QVERIFY(held);
    }

    // A damaged copy gives back everything that can be read: a row that cannot be read (a stray
    // header line among them) stays a sample of missing values, marked as a failed feed, and the
    // rows after it come back in their places; a damaged settings row leaves the settings to be
    // given again; a bad event or feed line costs only itself. The message names each, and the
    // damaged file is kept as it was, a second recovery of the same damage keeping its own
    // beside the first.
    void aDamagedCopyGivesBackEverythingReadable_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QByteArray>(
            "bad");                        // what replaces a sample row, the settings row or a line
        QTest::addColumn<QString>("kept"); // the file kept for inspection
        QTest::addColumn<QString>("message");
        const QString rowMessage =
            "Obnoveno 10 měření. 1 řádků záchranné kopie nelze přečíst (řádky 10); jejich měření "
            "chybí a záznam je ukazuje jako výpadek monitoru. Celý soubor zůstává ke kontrole jako "
            "%1.";
        QTest::newRow("a row of no numbers")
            << "row" << QByteArray("00:06,7x,1,2,3,4\r\n") << "samples.csv" << rowMessage;
        QTest::newRow("a stray samples header")
            << "row" << QByteArray("Time,HR,HR_SYS,HR_DIA,SpO2,ETCO2\r\n") << "samples.csv"
            << rowMessage;
        QByteArray tail;
        appendRecordTail(tail, {}, {});
        QTest::newRow("a stray infusions header")
            << "row" << tail.left(tail.indexOf('\n') + 1) << "samples.csv" << rowMessage;
        QTest::newRow("a quote left open")
            << "row" << QByteArray("\"00:06,61,10\r\n") << "samples.csv" << rowMessage;
        QTest::newRow("a damaged settings row")
            << "settings" << QByteArray("PCV,2\x01\r\n") << "samples.csv"
            << "Nastavení ventilace záchranné kopie nelze přečíst; zadejte ho prosím znovu. Celý "
               "soubor zůstává ke kontrole jako %1.";
        QTest::newRow("a bad event")
            << "event" << QByteArray("5") << "state"
            << "1 událostí záchranné kopie nelze přečíst; záznam se obnovil bez nich a soubor "
               "zůstává ke kontrole jako %1.";
        QTest::newRow("a bad change of the trail")
            << "change" << QByteArray("5") << "state"
            << "1 změn záznamu záchranné kopie nelze přečíst; záznam se obnovil bez nich a soubor "
               "zůstává ke kontrole jako %1.";
        QTest::newRow("a bad feed line")
            << "feed" << QByteArray("1,missing\nxyz\n3,ok\n") << "feed.csv"
            << "1 řádků výpadků monitoru nelze přečíst; záznam se obnovil bez nich a soubor "
               "zůstává ke kontrole jako %1.";
    }
    void aDamagedCopyGivesBackEverythingReadable()
    {
        QFETCH(QString, damage);
        QFETCH(QByteArray, bad);
        QFETCH(QString, kept);
        QFETCH(QString, message);
        const RecordEvent induction{"Indukce", "", {2, started.addSecs(2)}, std::nullopt};
        const RecordEvent intubation{"Intubace", "", {4, started.addSecs(4)}, std::nullopt};
        OperationRecord expected = firstSamples(record, 10);
        QVector<FeedFailure> failures;
        QVector<RecordEvent> events{induction, intubation};
        const RecordChange removal{RecordChange::Kind::EventRemoved,
                                   started.addSecs(5),
                                   "novakova",
                                   "Extubace",
                                   "0:00:04",
                                   QString(),
                                   QString()};
        const RecordChange correction{RecordChange::Kind::EventCorrected,
                                      started.addSecs(6),
                                      "novakova",
                                      "Intubace",
                                      "0:00:03",
                                      "0:00:04",
                                      QString()};
        QVector<RecordChange> changes{removal, correction};
        if (damage == "change")
            changes = {correction};
        if (damage == "row") {
            for (QVector<int>* series :
                 {&expected.HR, &expected.SYS, &expected.DIA, &expected.SpO2, &expected.ETCO2})
                (*series)[6] = 0;
            failures = {{6, 6, FeedState::LineNotReadable}};
        }
        if (damage == "settings")
            expected.ventilation.clear();
        if (damage == "event")
            events = {intubation};
        if (damage == "feed")
            failures = {{1, 2, FeedState::Missing}};

        auto copy = create(firstSamples(record, 10));
        const QString path = copy->folder();
        CopyFacts facts;
        facts.events = {induction, intubation};
        facts.changes = {removal, correction};
        QVERIFY(copy->writeFacts(facts));
        copy.reset();
        const QString samples = QDir(path).filePath(RecoveryFiles::samples);
        // Damaged, recovered and let go of again, twice over.
        QMap<QString, QByteArray> keptBefore;
        for (int round = 0; round < 2; ++round) {
            QString named = QDir(path).filePath(kept);
            QByteArray bytes = fileBytes(samples);
            if (damage == "row") {
                // The row as the copy holds it, given back as missing values after the first round.
                QByteArray row;
                appendSampleRows(row, round == 0 ? record : expected, 6, 7);
                QVERIFY(bytes.contains(row));
                QVERIFY(writeFile(samples, bytes.replace(row, bad)));
            } else if (damage == "settings") {
                QByteArray head;
                appendRecordHead(head, record.ventilation);
                const QByteArray settings = head.split('\n').value(1) + '\n';
                QVERIFY(bytes.contains(settings));
                QVERIFY(writeFile(samples, bytes.replace(settings, bad)));
            } else if (damage == "event" || damage == "change") {
                const QByteArray good = damage == "event" ? "\"Indukce\"" : "\"eventRemoved\"";
                named = stateFiles(path).value(0);
                bytes = fileBytes(named);
                QVERIFY(bytes.contains(good));
                QVERIFY(writeFile(named, bytes.replace(good, bad)));
            } else {
                QVERIFY(writeFile(named, bad));
            }
            const QByteArray damaged = fileBytes(named);
            // A file kept before keeps its name: the same file damaged again goes beside it.
            const QString keptFile = inspectionPath(named);
            if (damage != "event" && damage != "change")
                QCOMPARE(keptFile, named + (round == 0 ? ".unreadable" : ".unreadable-2"));

            QString reason;
            std::optional<RecoveredRecording> recovered =
                recoverRecording(path, noSync, {}, &reason);
            QVERIFY2(recovered, qPrintable(reason));
            QCOMPARE(recovered->record, expected);
            QCOMPARE(recovered->feedFailures, failures);
            QCOMPARE(recovered->facts.events, events);
            QCOMPARE(recovered->facts.changes, changes);
            QVERIFY(recovered->damaged());
            QCOMPARE(recoveredDamageText(*recovered), message.arg(QFileInfo(keptFile).fileName()));
            QCOMPARE(fileBytes(keptFile), damaged);
            // Nothing kept before is overwritten.
            for (auto before = keptBefore.cbegin(); before != keptBefore.cend(); ++before)
                QCOMPARE(fileBytes(before.key()), before.value());
            keptBefore.insert(keptFile, damaged);

            // The recording goes on: settings given again, the events as the user has them.
            OperationRecord goesOn = expected;
            if (damage == "settings") {
                QVERIFY2(giveSettings(*recovered, record.ventilation, &reason), qPrintable(reason));
                goesOn.ventilation = record.ventilation;
                QCOMPARE(recovered->record, goesOn);
            }
            QVERIFY(recovered->copy->writeFacts(facts));
            if (round == 1) {
                // Two more samples follow the gap, each in its place.
                const OperationRecord twelve = firstSamples(record, 12);
                goesOn.timeLabels += twelve.timeLabels.mid(10);
                for (auto series :
                     {&OperationRecord::HR, &OperationRecord::SYS, &OperationRecord::DIA,
                      &OperationRecord::SpO2, &OperationRecord::ETCO2})
                    goesOn.*series += (twelve.*series).mid(10);
                QVERIFY(recovered->copy->appendSamples(goesOn, recovered->feedFailures));
            }
            recovered->copy.reset();
            const CopyContents contents = readRecoveryCopy(path);
            QCOMPARE(contents.record.value_or(OperationRecord()), goesOn);
            QVERIFY(contents.unreadableRows.isEmpty());
            QVERIFY(!contents.settingsUnreadable);
            QCOMPARE(contents.feedFailures, failures);
        }
    }

    // The offer names what a recovery would leave out, and a folder that is no copy.
    void theOfferSaysWhatCannotBeRead_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("line");
        QTest::newRow("a bad event")
            << "event"
            << "Záchranná kopie je poškozená: %1 (1 událostí nelze přečíst); záznam se obnoví bez "
               "nich a soubor zůstane ke kontrole";
        QTest::newRow("a bad line of the feed")
            << "feed"
            << "Záchranná kopie je poškozená: %1 (2 řádků výpadků monitoru nelze přečíst); záznam "
               "se obnoví bez nich a soubor zůstane ke kontrole";
        QTest::newRow("a folder that is no copy")
            << "folder"
            << "%1 není záchranná kopie: její název neudává čas začátku záznamu; program ji "
               "nechává, jak je";
    }
    void theOfferSaysWhatCannotBeRead()
    {
        QFETCH(QString, damage);
        QFETCH(QString, line);
        auto copy = create(firstSamples(record, 6));
        const QString path = copy->folder();
        CopyFacts facts;
        facts.events = {{"Indukce", "", {10, started.addSecs(10)}, std::nullopt}};
        QVERIFY(copy->writeFacts(facts));
        copy.reset();
        QString named;
        if (damage == "event") {
            named = stateFiles(path).value(0);
            QByteArray bytes = fileBytes(named);
            QVERIFY(bytes.contains("\"Indukce\""));
            QVERIFY(writeFile(named, bytes.replace("\"Indukce\"", "5")));
        }
        if (damage == "feed") {
            named = QDir(path).filePath(RecoveryFiles::feed);
            QVERIFY(writeFile(named, "1,missing\nxyz\n\n3,ok\n"));
        }
        if (damage == "folder") {
            named = folder->filePath("recovery/notes");
            QVERIFY(QDir().mkdir(named));
        }

        const RecoveryReview review = reviewRecoveryCopies(folder->filePath("recovery"));
        QVERIFY(review.offer);
        QCOMPARE(review.problems, QStringList(line.arg(QDir::toNativeSeparators(
                                      QDir::current().relativeFilePath(named)))));
        QVERIFY(QFileInfo::exists(named));
    }

    // Recovery tells how far the reading of samples.csv is, up to the whole file.
    void recoveryTellsHowFarItHasRead()
    {
        auto copy = create(firstSamples(record, 40));
        const QString path = copy->folder();
        copy.reset();
        const qint64 length = QFileInfo(QDir(path).filePath(RecoveryFiles::samples)).size();
        QVector<qint64> told;
        QString reason;
        std::optional<RecoveredRecording> recovered = recoverRecording(
            path, noSync,
            [&](qint64 done, qint64 total) {
                QCOMPARE(total, length);
                told << done;
            },
            &reason);
        QVERIFY2(recovered, qPrintable(reason));
        QCOMPARE(recovered->record, firstSamples(record, 40));
        QVERIFY(!told.isEmpty());
        QCOMPARE(told.last(), length);
        QVERIFY(std::is_sorted(told.cbegin(), told.cend()));
    }

    // State files numbered past 32 bits go on counting, and the newest is read back; one whose
    // number cannot grow further numbers the states afresh, the newest kept throughout.
    void stateNumbersGoOnPastThirtyTwoBits_data()
    {
        QTest::addColumn<qint64>("newest");
        QTest::addColumn<qint64>("written"); // the number of the state file after one change
        QTest::newRow("2^31 - 1") << qint64(2147483647) << qint64(2147483648);
        QTest::newRow("2^31") << qint64(2147483648) << qint64(2147483649);
        QTest::newRow("2^32") << qint64(4294967296) << qint64(4294967297);
        QTest::newRow("largest") << std::numeric_limits<qint64>::max() << qint64(2);
    }
    void stateNumbersGoOnPastThirtyTwoBits()
    {
        QFETCH(qint64, newest);
        QFETCH(qint64, written);
        // The one before holds an older log.
        auto copy = create(firstSamples(record, 3));
        const QString path = copy->folder();
        const QByteArray older = fileBytes(stateFiles(path).value(0));
        QVERIFY(copy->writeLog(someLog()));
        copy.reset();
        const QString only = stateFiles(path).value(0);
        const auto named = [&path](qint64 number) {
            return QDir(path).filePath(QString("state-%1.json").arg(number));
        };
        QVERIFY(writeFile(named(newest - 1), older));
        QVERIFY(QFile::rename(only, named(newest)));
        QCOMPARE(stateFiles(path), QStringList({named(newest), named(newest - 1)}));
        QCOMPARE(readRecoveryCopy(path).state.value_or(CopyState()).log, someLog());

        QString reason;
        std::optional<RecoveredRecording> recovered = recoverRecording(path, noSync, {}, &reason);
        QVERIFY2(recovered, qPrintable(reason));
        QCOMPARE(recovered->log, someLog());
        const LogBook changed = withChange(someLog(), LogChange::type(LogEntry::Drugs, 7, 2, "20"));
        QVERIFY(recovered->copy->writeLog(changed));
        recovered->copy.reset();
        QCOMPARE(stateFiles(path), QStringList{named(written)});
        QCOMPARE(readRecoveryCopy(path).state.value_or(CopyState()).log, changed);
        recovered = recoverRecording(path, noSync, {}, &reason);
        QVERIFY2(recovered, qPrintable(reason));
        QCOMPARE(recovered->log, changed);
    }

    // Numbering afresh leaves the state read as the newest at every step: a crash once the new
    // file is written, but before the other goes, recovers the same state.
    void numberingAfreshNeverLosesTheNewestState()
    {
        auto copy = create(firstSamples(record, 3), someLog());
        const QString path = copy->folder();
        copy.reset();
        const QString largest =
            QDir(path).filePath(QString("state-%1.json").arg(std::numeric_limits<qint64>::max()));
        QVERIFY(QFile::rename(stateFiles(path).value(0), largest));
        // An older file and one a crash cut short, numbered where the fresh one would go.
        QVERIFY(writeFile(QDir(path).filePath("state-1.json"), "{\"format\": 2"));
        // The sync that would let the file read go never comes: the crash.
        auto recovered = recoverRecording(path, [](int) { return false; });
        QVERIFY(recovered);
        recovered->copy.reset();
        QCOMPARE(stateFiles(path).size(), 2);
        QCOMPARE(stateFiles(path).value(0), largest);
        QCOMPARE(readRecoveryCopy(path).state.value_or(CopyState()).log, someLog());
        QVERIFY(QFile::remove(largest));
        QCOMPARE(readRecoveryCopy(path).state.value_or(CopyState()).log, someLog());
    }

#ifdef Q_OS_UNIX
    // A state file the disk has no room for is not left behind, empty or cut.
    void aStateFileThatDoesNotFitLeavesNothing()
    {
        auto copy = create(firstSamples(record, 3));
        const QStringList before = stateFiles(copy->folder());
        {
            FileSizeLimit full(20);
            QVERIFY(!copy->writeLog(someLog()));
        }
        QVERIFY2(copy->errorString().contains("větší, než systém dovoluje"),
                 qPrintable(copy->errorString()));
        QCOMPARE(stateFiles(copy->folder()), before);
    }
#endif

    void aCopyGoesWhenEverythingInItIsExported_data()
    {
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("kept");
        QTest::newRow("exported") << "" << false;
        QTest::newRow("a sample after the export") << "sample" << true;
        QTest::newRow("log changed after the export") << "log" << true;
        QTest::newRow("log set as it was") << "same log" << false;
    }
    void aCopyGoesWhenEverythingInItIsExported()
    {
        QFETCH(QString, after);
        QFETCH(bool, kept);
        auto copy = create(firstSamples(record, 5), someLog());
        QVERIFY(copy->appendSamples(firstSamples(record, 7)));
        QVERIFY(copy->markExported(7));
        if (after == "sample")
            QVERIFY(copy->appendSamples(firstSamples(record, 8)));
        if (after == "log")
            QVERIFY(copy->writeLog({}));
        if (after == "same log")
            QVERIFY(copy->writeLog(someLog()));
        const QString path = copy->folder();
        QCOMPARE(readRecoveryCopy(path).allExported(), !kept);
        copy.reset();
        QCOMPARE(QFileInfo::exists(path), kept);
    }

private:
    std::unique_ptr<RecoveryCopy> create(const OperationRecord& part, const LogBook& log = {},
                                         SyncFile sync = syncFileToDisk)
    {
        QString reason;
        auto copy = RecoveryCopy::create(folder->filePath("recovery"), started, part, log,
                                         std::move(sync), &reason);
        if (!copy)
            qWarning("no copy: %s", qPrintable(reason));
        return copy;
    }

    std::unique_ptr<QTemporaryDir> folder;
    OperationRecord record;
};

QTEST_GUILESS_MAIN(RecoveryCopyTest)
#include "tst_recoverycopy.moc"
