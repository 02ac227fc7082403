// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

// A whole recording driven without any window: the session alone, on a clock of the test's own,
// in a working folder that is not the process's current directory.

#include "record/recordclock.h"
#include "record/recordreader.h"
#include "record/recordsupplement.h"
#include "record/recordwriter.h"
#include "record/valuetable.h"
#include "recovery/recoverycopy.h"
#include "recovery/recoveryfolder.h"
#include "session/recordingsession.h"
#include "settings/workstationuser.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

Q_DECLARE_METATYPE(TypedTimeForm)
Q_DECLARE_METATYPE(FeedFailure)

namespace {

const QStringList ventilation = {"SIMV", "25", "450", "12", "1:2", "5", "5"};

// A monitor of the test's own, in memory: each read gives what the test set last, as new data only
// the first time.
class TestFeed : public MonitorFeed
{
public:
    void give(const FeedReading& reading)
    {
        next = reading;
        next.changed = true;
    }

    FeedReading read(const QDateTime&) override
    {
        const FeedReading reading = next;
        next.changed = false;
        return reading;
    }
    StatusLine recordingLine(const QDateTime&) const override
    {
        return {next.failure ? "test: failed" : "test: good",
                next.failure ? StatusKind::Warning : StatusKind::Neutral};
    }
    StatusLine beganAnewLine() const override { return {"test: anew", StatusKind::Warning}; }

private:
    FeedReading next;
};

// Ringer in the first row of the infusions, stamped now.
void logInfusion(RecordingSession& session)
{
    for (const LogChange& change :
         {LogChange::begin(LogEntry::Infusions, 0),
          LogChange::type(LogEntry::Infusions, 0, LogBookEntry::InfusionName, "Ringer"),
          LogChange::type(LogEntry::Infusions, 0, LogBookEntry::InfusionAmount, "500 ml")})
        QVERIFY(session.changeLog(change));
}

// 150 mg of Propofol in the second row of the drugs, stamped now.
void logDrug(RecordingSession& session)
{
    for (const LogChange& change :
         {LogChange::begin(LogEntry::Drugs, 1),
          LogChange::choose(1, LogBookEntry::UnitSelector, 1, true),
          LogChange::choose(1, LogBookEntry::DrugSelector, 4, true),
          LogChange::type(LogEntry::Drugs, 1, LogBookEntry::DrugAmount, "150")})
        QVERIFY(session.changeLog(change));
}

} // namespace

class RecordingSessionTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Each test records in a folder of its own, and nothing may land in the process's current
        // directory.
        folderDir = std::make_unique<QTemporaryDir>();
        elsewhereDir = std::make_unique<QTemporaryDir>();
        QVERIFY(elsewhere().isValid() && folder().isValid());
        QVERIFY(QDir::setCurrent(elsewhere().path()));
        now = QDateTime(QDate(2026, 12, 16), QTime(9, 30), Qt::UTC);
        states.clear();
    }

    void recordsAWholeOperationWithoutAWindow()
    {
        RecordingSession session(folder().path(), 5, ventilation, [this] { return now; });
        session.stateChanged = [this](RecordingSession::State state) { states << state; };
        QCOMPARE(session.state(), RecordingSession::State::Ready);
        QCOMPARE(session.timeLabels(), QStringList{"00:00"});
        QVERIFY(session.samples().HR.isEmpty());

        writeMonitor("10:00:00,72,120,80,93,98,35\r\n");
        session.start();
        QCOMPARE(session.state(), RecordingSession::State::Recording);
        QCOMPARE(session.samples().HR, QVector<int>{0});
        QCOMPARE(session.heldReading(), (MonitorReading{72, 120, 80, 98, 35}));
        QCOMPARE(session.runs().size(), 1);
        QCOMPARE(session.runs()[0].firstSample, 0);
        QCOMPARE(session.runs()[0].firstSampleTime, now);

        advance();
        writeMonitor("10:00:05,74,-,79,93,97,36\r\n");
        session.tick();
        QCOMPARE(session.timeLabels(), (QStringList{"00:00", "00:05"}));
        QCOMPARE(session.samples().SYS, (QVector<int>{0, 120}));
        QCOMPARE(session.heldReading().SYS, 0);
        logInfusion(session);
        logDrug(session);

        // The monitor's file goes missing: zeros are recorded, and the line says where it was
        // looked for.
        QVERIFY(QFile::remove(monitorFile()));
        advance();
        session.tick();
        advance();
        session.tick();
        QCOMPARE(session.samples().HR, (QVector<int>{0, 72, 74, 0}));
        QVERIFY2(session.statusLine().text.contains(QDir::toNativeSeparators(folder().path())),
                 qPrintable(session.statusLine().text));
        QCOMPARE(session.statusLine().kind, StatusKind::Warning);

        // The monitor restarts its export: the tick records what it held, then pauses.
        writeMonitor("");
        advance();
        session.tick();
        QCOMPARE(session.samples().HR.size(), 5);
        QCOMPARE(session.state(), RecordingSession::State::Paused);
        QCOMPARE(states.last(), RecordingSession::State::Paused);

        // Start again ten minutes later: the labels go on without a gap, the clock times do not.
        now = now.addSecs(600);
        writeMonitor("10:10:00,80,130,85,93,99,33\n");
        session.start();
        QCOMPARE(session.state(), RecordingSession::State::Recording);
        QCOMPARE(session.runs().size(), 2);
        QCOMPARE(session.runs()[1].firstSample, 5);
        QCOMPARE(session.runs()[1].firstSampleTime, now.addSecs(5));
        advance();
        session.tick();
        QCOMPARE(session.timeLabels().last(), QString("00:25"));
        QCOMPARE(session.samples().HR.last(), 80);

        session.stop();
        QCOMPARE(session.state(), RecordingSession::State::Paused);
        session.start();
        advance();
        session.tick();

        QString reason;
        const std::optional<QString> written = session.exportRecord(&reason);
        QVERIFY2(written, qPrintable(reason));
        QCOMPARE(session.state(), RecordingSession::State::Exported);
        QCOMPARE(QFileInfo(*written).absolutePath(), QDir(folder().path()).filePath("Export"));
        QCOMPARE(QFileInfo(*written).fileName(), recordFileName(now));
        QVERIFY(session.statusLine().text.startsWith("Uloženo: Export/" + recordFileName(now)));
        QFile exported(*written);
        QVERIFY(exported.open(QIODevice::ReadOnly));
        QCOMPARE(exported.readAll(), writeRecord(session.record().file));
        const std::optional<OperationRecord> record = readRecordFile(*written);
        QVERIFY(record);
        QCOMPARE(record->infusions, (QVector<QStringList>{{"Ringer", "500 ml", "00:05"}}));
        QCOMPARE(record->drugs, (QVector<QStringList>{{"mg", "Propofol", "150", "00:05"}}));
        QVERIFY(QDir(elsewhere().path()).isEmpty());

        // What the copy kept comes back whole in a session of its own, paused until Start.
        const QString copyFolder = session.recovery.copy()->folder();
        QVERIFY(copyFolder.startsWith(recoveryFolderIn(folder().path())));
        advance();
        session.start();
        advance();
        session.tick();
        session.recovery.suspend();
        std::optional<RecoveredRecording> recovered =
            recoverRecording(copyFolder, syncFileToDisk, {}, &reason);
        QVERIFY2(recovered, qPrintable(reason));
        QCOMPARE(recovered->log, session.logBook());
        RecordingSession continued(folder().path(), 5, ventilation, [this] { return now; });
        continued.continueRecovered(std::move(*recovered));
        QCOMPARE(continued.state(), RecordingSession::State::Paused);
        QCOMPARE(continued.samples(), session.samples());
        QCOMPARE(continued.elapsedSeconds(), session.elapsedSeconds());
        continued.start();
        advance();
        continued.tick();
        QCOMPARE(continued.timeLabels().last(), QString("00:40"));
    }

    void marksTheSamplesOfAFailedFeed()
    {
        RecordingSession session(folder().path(), 5, ventilation, [this] { return now; });
        writeMonitorAtNow("10:00:00,72,120,80,93,98,35\r\n");
        session.start();
        advance();
        session.tick(); // 1
        QVERIFY(QFile::remove(monitorFile()));
        advance();
        session.tick(); // 2 holds the reading before the file went
        advance();
        session.tick(); // 3 read while it was missing
        // It comes back with a missing value, which is no failure of the feed.
        writeMonitorAtNow("10:00:20,74,-,79,93,97,36\r\n");
        advance();
        session.tick(); // 4
        // Written 5 s before sample 4's tick, it is more than 30 s old at sample 10's tick.
        for (int sample = 5; sample <= 12; ++sample) {
            advance();
            session.tick();
        }
        writeMonitorAtNow("10:01:00,75,121,80,93,97,36\r\n");
        advance();
        session.tick(); // 13
        advance();
        session.tick(); // 14
        QCOMPARE(session.samples().SYS.mid(4, 2), (QVector<int>{0, 0}));
        // Found stale at sample 11, the spell reaches back to sample 6, the first to repeat the
        // data that sample 5 was the first to hold.
        QCOMPARE(session.feedFailures(),
                 (QVector<FeedFailure>{{3, 4, FeedState::Missing}, {6, 13, FeedState::Stale}}));

        // A new export file of the monitor pauses; a Start into a header alone marks its sample.
        writeMonitorAtNow("");
        advance();
        session.tick(); // 15 pauses
        QCOMPARE(session.state(), RecordingSession::State::Paused);
        writeMonitorAtNow("x,y\r\n");
        session.start();
        advance();
        session.tick(); // 16
        QCOMPARE(session.feedFailures().size(), 3);
        QCOMPARE(session.feedFailures().last(), (FeedFailure{16, 16, FeedState::LineNotReadable}));
    }

    // A feed that is no file drives a whole recording: the session, its status line, the failed
    // feed ranges and the export know only what the feed said.
    void aFeedOfAnyKindDrivesTheRecording()
    {
        auto owned = std::make_unique<TestFeed>();
        TestFeed& feed = *owned;
        RecordingSession session(
            folder().path(), 5, ventilation, [this] { return now; }, std::move(owned));
        feed.give({{72, 120, 80, 98, 35}, std::nullopt, false, false});
        session.start();
        logInfusion(session);
        QCOMPARE(session.statusLine(), (StatusLine{"test: good", StatusKind::Neutral}));
        advance();
        session.tick(); // 1
        feed.give({{}, FeedState::Unreadable, false, false});
        advance();
        session.tick(); // 2 holds the reading before the failure
        QCOMPARE(session.statusLine(), (StatusLine{"test: failed", StatusKind::Warning}));
        advance();
        session.tick(); // 3 read while it failed
        // The monitor begins anew: the tick records what it held, then the recording waits.
        feed.give({{}, FeedState::HeaderOnly, true, false});
        advance();
        session.tick(); // 4
        QCOMPARE(session.state(), RecordingSession::State::Paused);
        QCOMPARE(session.statusLine(), (StatusLine{"test: anew", StatusKind::Warning}));
        advance();
        feed.give({{80, 130, 85, 99, 33}, std::nullopt, false, false});
        session.start();
        QCOMPARE(session.state(), RecordingSession::State::Recording);
        advance();
        session.tick(); // 5
        advance();
        session.tick(); // 6

        QCOMPARE(session.samples().HR, (QVector<int>{0, 72, 72, 0, 0, 80, 80}));
        QCOMPARE(session.feedFailures(), (QVector<FeedFailure>{{3, 4, FeedState::Unreadable}}));
        QCOMPARE(session.runs().size(), 2);
        QCOMPARE(session.runs()[1].firstSample, 5);
        QCOMPARE(session.samples().SYS, (QVector<int>{0, 120, 120, 0, 0, 130, 130}));
        Exported exported;
        exportAndReadBack(session, exported);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(exported.csv, writeRecord(session.record().file));
        QCOMPARE(exported.supplement.feedFailures, session.feedFailures());
        // No monitor file was looked for or made.
        QCOMPARE(QDir(folder().path()).entryList({"*.csv"}, QDir::Files), QStringList());
    }

    // The monitor writes a new line at every tick up to the tick lastChange, then nothing until
    // the tick back (none: -1); with lastChange -1, its file was last written two hours before
    // Start. Found stale 30 s (or three periods) after the last change, the spell reaches back to
    // its first repeated sample, in the session, the recovery copy, the supplement and the table
    // of values the print makes.
    void aStaleSpellIsMarkedFromItsFirstRepeatedSample_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<int>("lastChange");
        QTest::addColumn<int>("back");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<QVector<FeedFailure>>("stale");
        const auto spell = [](int first, int last) {
            return QVector<FeedFailure>{{first, last, FeedState::Stale}};
        };
        // Found at the read of tick 61, it marked sample 62 on at first.
        QTest::newRow("period 1 s") << 1 << 30 << 70 << 72 << spell(32, 70);
        // Found at the read of tick 62, it marked sample 63 on.
        QTest::newRow("period 5 s") << 5 << 55 << 70 << 72 << spell(57, 70);
        QTest::newRow("period 5 s, never back") << 5 << 55 << -1 << 72 << spell(57, 72);
        // Three periods: found at the read of tick 7, it marked sample 8 on.
        QTest::newRow("period 20 s") << 20 << 3 << 10 << 12 << spell(5, 10);
        QTest::newRow("stale at Start") << 5 << -1 << 14 << 16 << spell(1, 14);
    }
    void aStaleSpellIsMarkedFromItsFirstRepeatedSample()
    {
        QFETCH(int, period);
        QFETCH(int, lastChange);
        QFETCH(int, back);
        QFETCH(int, ticks);
        QFETCH(QVector<FeedFailure>, stale);
        RecordingSession session(folder().path(), period, ventilation, [this] { return now; });
        const auto writeLine = [this](int tick) {
            writeMonitorAtNow(QString("10:00:00,%1,120,80,93,98,35\r\n").arg(60 + tick).toUtf8());
        };
        writeLine(0);
        if (lastChange < 0) {
            QFile file(monitorFile());
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(now.addSecs(-7200), QFileDevice::FileModificationTime));
        }
        session.start();
        logInfusion(session);
        for (int tick = 1; tick <= ticks; ++tick) {
            now = now.addSecs(period);
            if (tick <= lastChange || (back >= 0 && tick >= back))
                writeLine(tick);
            session.tick();
        }
        QCOMPARE(session.feedFailures(), stale);
        // The first sample marked repeats the value of the sample before it, which was new.
        const QVector<int>& HR = session.samples().HR;
        const FeedFailure& spell = stale.first();
        if (lastChange >= 0) {
            QCOMPARE(HR[spell.first], HR[spell.first - 1]);
            QVERIFY(HR[spell.first - 1] != HR[spell.first - 2]);
        }
        if (back >= 0)
            QVERIFY(HR[spell.last + 1] != HR[spell.last]);

        Exported exported;
        exportAndReadBack(session, exported);
        if (QTest::currentTestFailed())
            return;
        const RecordSupplement* const supplement = &exported.supplement;
        QCOMPARE(supplement->feedFailures, stale);
        // The printed table of values marks a row whose sample was taken in the spell.
        bool markInSpell = false;
        for (const VitalValues& values : valuesAtMarks(session.samples(), period)) {
            const bool inSpell = values.sample >= spell.first && values.sample <= spell.last;
            QCOMPARE(supplement->sampleFeedFailed(values.sample), inSpell);
            markInSpell = markInSpell || inSpell;
        }
        QVERIFY(markInSpell);

        const QString copyFolder = session.recovery.copy()->folder();
        session.recovery.suspend();
        QString reason;
        const std::optional<RecoveredRecording> recovered =
            recoverRecording(copyFolder, syncFileToDisk, {}, &reason);
        QVERIFY2(recovered, qPrintable(reason));
        QCOMPARE(recovered->feedFailures, stale);
    }

    void eventsAreStampedRemovedAndCorrected()
    {
        RecordingSession session(folder().path(), 5, ventilation, [this] { return now; });
        QVERIFY(!session.addEvent("Indukce"));
        writeMonitor("10:00:00,72,120,80,93,98,35\r\n");
        const QDateTime began = now;
        session.start();
        advance();
        session.tick();
        now = now.addSecs(2);
        QCOMPARE(session.addEvent("Indukce"), std::optional<int>(0));
        session.stop();
        now = now.addSecs(300);
        QCOMPARE(session.addEvent("Jiná…", "Bolus tekutin"), std::optional<int>(1));
        session.start();
        advance();
        session.tick();
        advance();
        session.tick();
        QCOMPARE(session.addEvent("Intubace"), std::optional<int>(2));

        QCOMPARE(session.events()[0], (RecordEvent{"Indukce", "", {5, began.addSecs(7)}, {}}));
        QCOMPARE(session.events()[1],
                 (RecordEvent{"Jiná…", "Bolus tekutin", {5, began.addSecs(307)}, {}}));
        // The second run began one period after the Start, ten seconds before the last tick.
        QCOMPARE(session.events()[2].stamp, (SupplementStamp{15, now}));

        QString reason;
        QVERIFY(!session.correctEventTime(2, 20, &reason));
        QCOMPARE(reason, QString("Čas je v budoucnosti."));
        QVERIFY(!session.correctEventTime(2, -5, &reason));
        QCOMPARE(reason, QString("Čas je před začátkem záznamu."));
        QVERIFY(session.correctEventTime(2, 10));
        QVERIFY(session.correctEventTime(2, 0));
        QCOMPARE(session.events()[2],
                 (RecordEvent{"Intubace", "", {0, began}, SupplementStamp{15, now}}));
        QCOMPARE(session.stampAt(10), (SupplementStamp{10, now.addSecs(-5)}));

        session.removeEvent(1);
        session.removeEvent(7);
        QCOMPARE(session.events().size(), 2);
        QCOMPARE(session.events()[1].name, QString("Intubace"));
    }

    // Every change of what was already written down is traced in order, with who made it and
    // when; logging a field the first time and filling the case before the first Export are not.
    // The trail and the removed event reach the supplement, and survive a crash.
    void theAuditTrailKeepsEveryChange()
    {
        std::unique_ptr<RecordingSession> session = twentySecondsWithAnInfusion();
        logDrug(*session);
        QCOMPARE(session->addEvent("Intubace"), std::optional<int>(0));
        QCOMPARE(session->addEvent("Extubace"), std::optional<int>(1));
        CaseFacts known;
        known.weight = "70";
        QVERIFY(session->changeCase(known));
        QVERIFY(session->changes().isEmpty());

        const int offset = session->utcOffsetSeconds();
        const auto at = [&](qint64 seconds) {
            return stampText(session->stampAt(seconds), offset);
        };
        const QDateTime firstChange = now.addSecs(60);
        now = firstChange;
        QVERIFY(session->correctEventTime(0, 10));
        QVERIFY(session->changeLog(LogChange::correctStamp(LogEntry::Infusions, 0, 5)));
        QVERIFY(session->changeLog(
            LogChange::type(LogEntry::Infusions, 0, LogBookEntry::InfusionAmount, "250 ml")));
        session->removeEvent(1);
        QString reason;
        QVERIFY2(session->exportRecord(&reason), qPrintable(reason));
        const QString drugBefore = session->logBook().entryAt(LogEntry::Drugs, 1)->fields()[1];
        QVERIFY(session->changeLog(LogChange::choose(1, LogBookEntry::DrugSelector, 5, true)));
        const QString drugAfter = session->logBook().entryAt(LogEntry::Drugs, 1)->fields()[1];
        QVERIFY(session->changeLog(
            LogChange::type(LogEntry::Drugs, 1, LogBookEntry::DrugAmount, QString())));
        known.weight = "72";
        QVERIFY(session->changeCase(known));

        using Kind = RecordChange::Kind;
        const QVector<std::tuple<Kind, QString, QString, QString>> expected{
            {Kind::EventCorrected, "Intubace", at(20), at(10)},
            {Kind::StampCorrected, "Infuze, řádek 1: čas", at(20), at(5)},
            {Kind::LogFieldChanged, "Infuze, řádek 1: množství", "500 ml", "250 ml"},
            {Kind::EventRemoved, "Extubace", at(20), QString()},
            {Kind::LogFieldChanged, "Léky, řádek 2: lék", drugBefore, drugAfter},
            {Kind::LogFieldChanged, "Léky, řádek 2: množství", "150", QString()},
            {Kind::CaseChanged, "Hmotnost (kg)", "70", "72"}};
        QCOMPARE(session->changes().size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            const RecordChange& change = session->changes()[i];
            QCOMPARE(std::tuple(change.kind, change.subject, change.before, change.after),
                     expected[i]);
            QCOMPARE(change.madeAt, firstChange);
            QCOMPARE(change.user, workstationUser());
        }
        QCOMPARE(session->removedEvents().size(), 1);
        QCOMPARE(session->removedEvents()[0].name, QString("Extubace"));

        const QVector<RecordChange> changes = session->changes();
        crashAndRecover(session);
        QCOMPARE(session->changes(), changes);
        QCOMPARE(session->removedEvents().size(), 1);
        // After the crash the record still counts as exported once: the case stays traced.
        known.weight = "71";
        QVERIFY(session->changeCase(known));
        QCOMPARE(session->changes().size(), expected.size() + 1);

        Exported exported;
        exportAndReadBack(*session, exported);
        QCOMPARE(exported.supplement.changes, session->record().facts.changes);
        QCOMPARE(exported.supplement.changes.size(), expected.size() + 1);
        QCOMPARE(exported.supplement.removedEvents, session->record().facts.removedEvents);
    }

    // Once its export is signed, every change of the record is an amendment: made only with a
    // reason, which the trail keeps, and without one nothing changes. The sign-off goes with the
    // next export and with the recovery copy.
    void aSignedRecordChangesOnlyAsAnAmendment()
    {
        std::unique_ptr<RecordingSession> session = twentySecondsWithAnInfusion();
        QVERIFY(session->addEvent("Intubace"));
        QVERIFY(session->addEvent("Extubace"));
        const SignOff signOff{"lekar",
                              now,
                              "CN=MUDr. Jana Testova",
                              "zaznam.podepsano.pdf",
                              QByteArray(64, 'a'),
                              QByteArray(64, 'b'),
                              QByteArray(64, 'c')};
        QString reason;
        QVERIFY(!session->adoptSignOffs({signOff}, &reason));
        QCOMPARE(reason, QString("záznam ještě nebyl exportován."));
        QVERIFY2(session->exportRecord(&reason), qPrintable(reason));
        QVERIFY(session->adoptSignOffs({signOff}, &reason));
        // The sign-off itself changes nothing that was exported.
        QVERIFY(session->holdsLastExport());
        QVERIFY(session->changes().isEmpty());

        QStringList asked;
        std::optional<QString> answer;
        session->askAmendmentReason = [&](const QString& change) {
            asked << change;
            return answer;
        };
        CaseFacts weighed;
        weighed.weight = "72";
        // Each amendment and what the trail calls it, as the reason is asked for.
        const std::vector<std::pair<QString, std::function<bool()>>> amendments{
            {"Změna zápisu: Infuze, řádek 1: množství",
             [&] {
                 return session->changeLog(LogChange::type(
                     LogEntry::Infusions, 0, LogBookEntry::InfusionAmount, "1000 ml"));
             }},
            {"Odstranění události: Extubace", [&] { return session->removeEvent(1, &reason); }},
            {"Oprava času události: Intubace",
             [&] { return session->correctEventTime(0, 5, &reason); }},
            {"Doplnění události: Extubace",
             [&] { return session->addEvent("Extubace").has_value(); }},
            {"Změna údajů o pacientovi a výkonu: Pacient a výkon",
             [&] { return session->changeCase(weighed, &reason); }},
            {"Pokračování záznamu: od 00:20", [&] { return session->start(&reason); }}};

        const Record signedRecord = session->record();
        for (const std::optional<QString>& refusal : {std::optional<QString>(), {" \n"}}) {
            answer = refusal;
            asked.clear();
            for (const auto& [change, make] : amendments) {
                reason.clear();
                QVERIFY2(!make(), qPrintable(change));
                QCOMPARE(asked.last(), change);
            }
            QCOMPARE(reason,
                     QString("Záznam je podepsán: změnit jej lze jen jako dodatek s uvedeným "
                             "důvodem."));
            QCOMPARE(session->state(), RecordingSession::State::Exported);
            QCOMPARE(session->record().file, signedRecord.file);
            QVERIFY(session->record().facts == signedRecord.facts);
        }

        // What the record file does not show is no amendment: a row stamped, a name typed.
        asked.clear();
        QVERIFY(session->changeLog(LogChange::begin(LogEntry::Infusions, 1)));
        QVERIFY(session->changeLog(
            LogChange::type(LogEntry::Infusions, 1, LogBookEntry::InfusionName, "NaCl")));
        QCOMPARE(asked, QStringList());

        answer = " dodatečný zápis ";
        QVERIFY(session->changeLog(
            LogChange::type(LogEntry::Infusions, 1, LogBookEntry::InfusionAmount, "250 ml")));
        for (const auto& [change, make] : amendments)
            QVERIFY2(make(), qPrintable(change));
        QCOMPARE(session->state(), RecordingSession::State::Recording);
        QVERIFY(!session->holdsLastExport(&reason));
        using Kind = RecordChange::Kind;
        const QVector<std::tuple<Kind, QString, QString, QString>> expected{
            {Kind::LogFieldChanged, "Infuze, řádek 2: množství", QString(), "250 ml"},
            {Kind::LogFieldChanged, "Infuze, řádek 1: množství", "500 ml", "1000 ml"},
            {Kind::EventRemoved, "Extubace", stampText(session->stampAt(20), 0), QString()},
            {Kind::EventCorrected, "Intubace", stampText(session->stampAt(20), 0),
             stampText(session->stampAt(5), 0)},
            {Kind::EventAdded, "Extubace", QString(), stampText(session->stampAt(20), 0)},
            {Kind::CaseChanged, "Hmotnost (kg)", QString(), "72"},
            {Kind::RecordingResumed, "od 00:20", QString(), QString()}};
        QCOMPARE(session->changes().size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            const RecordChange& change = session->changes()[i];
            QCOMPARE(std::tuple(change.kind, change.subject, change.before, change.after),
                     expected[i]);
            QCOMPARE(change.reason, QString("dodatečný zápis"));
        }

        // A crash keeps the sign-off, and a recovered recording still asks.
        advance();
        session->tick();
        crashAndRecover(session);
        QCOMPARE(session->signOffs(), QVector<SignOff>{signOff});
        QVERIFY(!session->removeEvent(0, &reason));

        Exported exported;
        exportAndReadBack(*session, exported);
        QCOMPARE(exported.supplement.signOffs, QVector<SignOff>{signOff});
        QCOMPARE(exported.supplement.changes.size(), expected.size());
    }

    // A stamp is corrected to a time typed as recording time or as clock time. The recording,
    // at one sample a minute: from 23:00 to 00:00 of the next day, paused from 00:00:30 to a
    // Start at 00:04 (so the next sample comes at 00:05), then to 00:14; it is now 00:14:30.
    void typedTimesAreCheckedAgainstTheRecording_data()
    {
        QTest::addColumn<TypedTimeForm>("form");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("seconds"); // -1: refused
        QTest::addColumn<QString>("reason");
        const auto recording = TypedTimeForm::Recording;
        const auto clock = TypedTimeForm::Clock;
        const QString recordingForm =
            "Čas záznamu zadejte jako m:ss nebo h:mm:ss, například 5:30 nebo 1:05:30.";
        const QString clockForm = "Čas na hodinách zadejte jako hh:mm, například 10:45.";
        const QString future = "Čas je v budoucnosti.";
        const QString before = "Čas je před začátkem záznamu.";
        QTest::newRow("m:ss") << recording << "5:30" << 330LL << "";
        QTest::newRow("minutes past the hour") << recording << " 65:00 " << 3900LL << "";
        QTest::newRow("h:mm:ss") << recording << "1:05:00" << 3900LL << "";
        QTest::newRow("the newest sample") << recording << "1:10:00" << 4200LL << "";
        QTest::newRow("after the newest sample") << recording << "1:10:01" << -1LL << future;
        QTest::newRow("one digit of seconds") << recording << "5:3" << -1LL << recordingForm;
        QTest::newRow("seconds past 59") << recording << "5:60" << -1LL << recordingForm;
        QTest::newRow("one digit of minutes") << recording << "1:5:00" << -1LL << recordingForm;
        QTest::newRow("negative") << recording << "-1:00" << -1LL << recordingForm;
        QTest::newRow("dot") << recording << "5.30" << -1LL << recordingForm;
        QTest::newRow("empty") << recording << "" << -1LL << recordingForm;
        QTest::newRow("start") << clock << "23:00" << 0LL << "";
        QTest::newRow("in the first run") << clock << "23:30" << 1800LL << "";
        QTest::newRow("before the start") << clock << "22:59" << -1LL << before;
        QTest::newRow("after midnight") << clock << "0:00" << 3600LL << "";
        QTest::newRow("paused: the last sample before") << clock << "00:02" << 3600LL << "";
        QTest::newRow("the second run") << clock << "00:05" << 3660LL << "";
        QTest::newRow("the newest minute") << clock << "00:14" << 4200LL << "";
        QTest::newRow("in the future") << clock << "00:15" << -1LL << future;
        QTest::newRow("nearer yesterday's start") << clock << "20:00" << -1LL << before;
        QTest::newRow("nearer tomorrow") << clock << "03:00" << -1LL << future;
        QTest::newRow("hour 24") << clock << "24:00" << -1LL << clockForm;
        QTest::newRow("clock: one digit of minutes") << clock << "7:5" << -1LL << clockForm;
        QTest::newRow("with seconds") << clock << "0:05:00" << -1LL << clockForm;
    }
    void typedTimesAreCheckedAgainstTheRecording()
    {
        QFETCH(TypedTimeForm, form);
        QFETCH(QString, typed);
        QFETCH(qint64, seconds);
        QFETCH(QString, reason);
        now = QDateTime(QDate(2026, 12, 16), QTime(23, 0));
        RecordingSession session(folder().path(), 60, ventilation, [this] { return now; });
        QString refused;
        QVERIFY(!session.typedRecordingTime("23:00", TypedTimeForm::Clock, &refused));
        QCOMPARE(refused, QString("Čas na hodinách u tohoto záznamu není známý; zadejte čas "
                                  "záznamu."));
        writeMonitor("23:00:00,72,120,80,93,98,35\r\n");
        session.start();
        for (int sample = 1; sample <= 60; ++sample) {
            now = now.addSecs(60);
            session.tick();
        }
        now = now.addSecs(30);
        session.stop();
        now = now.addSecs(210);
        session.start();
        for (int sample = 61; sample <= 70; ++sample) {
            now = now.addSecs(60);
            session.tick();
        }
        now = now.addSecs(30);
        QCOMPARE(session.stampAt(4200).clockTime, QDateTime(QDate(2026, 12, 17), QTime(0, 14)));

        refused.clear();
        const std::optional<qint64> got = session.typedRecordingTime(typed, form, &refused);
        QCOMPARE(got.value_or(-1), seconds);
        QCOMPARE(refused, reason);
    }

    // Only a stamped row is corrected, and a second correction keeps the first stamp as original.
    void rowStampsAreCorrectedKeepingTheFirst()
    {
        RecordingSession session(folder().path(), 5, ventilation, [this] { return now; });
        const QDateTime began = now;
        writeMonitor("10:00:00,72,120,80,93,98,35\r\n");
        session.start();
        for (int sample = 1; sample <= 4; ++sample) {
            advance();
            session.tick();
        }
        logInfusion(session);
        const SupplementStamp first = *session.logBook().entryAt(LogEntry::Infusions, 0)->stamp;
        QString reason;
        QVERIFY(!session.changeLog(LogChange::correctStamp(LogEntry::Infusions, 1, 5), &reason));
        QCOMPARE(reason, QString("Řádek nemá čas."));
        QVERIFY(!session.changeLog(LogChange::correctStamp(LogEntry::Infusions, 0, 25), &reason));
        QCOMPARE(reason, QString("Čas je v budoucnosti."));
        QVERIFY(session.changeLog(LogChange::correctStamp(LogEntry::Infusions, 0, 5)));
        QVERIFY(session.changeLog(LogChange::correctStamp(LogEntry::Infusions, 0, 10)));
        const LogEntry row = session.record().facts.logEntries.value(0);
        QCOMPARE(row.stamp, withLocalOffset({10, began.addSecs(10)}));
        QCOMPARE(row.original, std::optional<SupplementStamp>(withLocalOffset(first)));

        // The copy keeps the correction at once: a crash now loses neither stamp.
        const QString copyFolder = session.recovery.copy()->folder();
        session.recovery.suspend();
        std::optional<RecoveredRecording> recovered =
            recoverRecording(copyFolder, syncFileToDisk, {}, &reason);
        QVERIFY2(recovered, qPrintable(reason));
        RecordingSession continued(folder().path(), 5, ventilation, [this] { return now; });
        continued.continueRecovered(std::move(*recovered));
        QCOMPARE(continued.record().facts.logEntries.value(0), row);
    }

    void exportWritesTheSupplementOfWhatHappened()
    {
        RecordingSession session(folder().path(), 5, ventilation, [this] { return now; });
        const QDateTime began = now;
        writeMonitorAtNow("10:00:00,72,120,80,93,98,35\r\n");
        session.start();
        advance();
        session.tick(); // 1
        QVERIFY(QFile::remove(monitorFile()));
        advance();
        session.tick(); // 2
        advance();
        session.tick(); // 3 missing
        logInfusion(session);
        logDrug(session);
        session.addEvent("Indukce");
        session.stop();
        now = now.addSecs(100);
        writeMonitorAtNow("10:02:00,74,-,79,93,97,36\r\n");
        session.start();
        advance();
        session.tick(); // 4 holds the reading the Start took
        advance();
        session.tick(); // 5
        // A drug row without an amount, which the record leaves out, its drug set back from a copy
        // but never chosen by the user.
        QVERIFY(session.changeLog(LogChange::choose(2, LogBookEntry::DrugSelector, 3, false)));
        QVERIFY(session.changeLog(LogChange::begin(LogEntry::Drugs, 2)));

        QString reason;
        const std::optional<QString> written = session.exportRecord(&reason);
        QVERIFY2(written, qPrintable(reason));
        QFile record(*written);
        QVERIFY(record.open(QIODevice::ReadOnly));
        const QByteArray bytes = record.readAll();
        QCOMPARE(bytes, writeRecord(session.record().file));
        const std::optional<RecordSupplement> supplement =
            readSupplementFor(*written, bytes, 6, &reason);
        QVERIFY2(supplement, qPrintable(reason));
        QCOMPARE(supplement->recordFileName, QFileInfo(*written).fileName());
        QCOMPARE(supplement->refreshPeriodSeconds, 5);
        QCOMPARE(supplement->runs.size(), 2);
        // The file holds local time with its offset, whatever zone the test runs in.
        QCOMPARE(supplement->runs[0], (SupplementRun{0, withLocalOffset({0, began}).clockTime}));
        QCOMPARE(supplement->runs[1].firstSample, 4);
        QCOMPARE(supplement->clockTimeOfSample(5), now);
        QCOMPARE(supplement->feedFailures, (QVector<FeedFailure>{{3, 3, FeedState::Missing}}));
        QCOMPARE(supplement->events.size(), 1);
        QCOMPARE(supplement->events[0].stamp, withLocalOffset({15, began.addSecs(15)}));
        QCOMPARE(supplement->logEntries.size(), 3);
        QCOMPARE(supplement->logEntries[0].fields, (QStringList{"Ringer", "500 ml"}));
        QVERIFY(supplement->logEntries[0].inRecord);
        QCOMPARE(supplement->logEntries[1].fields, (QStringList{"mg", "Propofol", "150"}));
        QCOMPARE(supplement->logEntries[1].stamp, withLocalOffset({15, began.addSecs(15)}));
        QVERIFY(!supplement->logEntries[1].unitNeverChosen &&
                !supplement->logEntries[1].drugNeverChosen);
        QCOMPARE(supplement->logEntries[2].fields, (QStringList{"%", "Exacyl", ""}));
        QVERIFY(!supplement->logEntries[2].inRecord);
        QVERIFY(supplement->logEntries[2].unitNeverChosen &&
                supplement->logEntries[2].drugNeverChosen);
        QCOMPARE(supplement->logEntries[2].stamp, withLocalOffset({25, now}));
    }

    void startsWithoutATickBetweenThemLeaveOneRunPerSample()
    {
        RecordingSession session(folder().path(), 5, ventilation, [this] { return now; });
        const QDateTime began = now;
        writeMonitor("10:00:00,72,120,80,93,98,35\r\n");
        session.start();
        advance();
        session.stop();
        session.start();
        session.stop();
        advance();
        session.start();
        session.tick(); // 1
        session.stop();
        session.start();
        QString reason;
        const std::optional<QString> written = session.exportRecord(&reason);
        QVERIFY2(written, qPrintable(reason));
        QFile record(*written);
        QVERIFY(record.open(QIODevice::ReadOnly));
        const std::optional<RecordSupplement> supplement =
            readSupplementFor(*written, record.readAll(), 2, &reason);
        QVERIFY2(supplement, qPrintable(reason));
        QCOMPARE(supplement->runs,
                 (QVector<SupplementRun>{{0, withLocalOffset({0, began}).clockTime},
                                         {1, withLocalOffset({0, began.addSecs(15)}).clockTime}}));
    }

    // The record file cannot hold runs, failed-feed marks, events and full stamps; the recovery
    // copy keeps them, so a recording recovered after a crash exports the supplement that the same
    // steps give without the crash, but for the run that the Start after recovery begins. The copy
    // counts as exported only while the export holds all of them.
    void aRecoveredRecordingExportsWhatAnUninterruptedOneWould()
    {
        Exported uninterrupted;
        recordTheSteps(false, uninterrupted);
        Exported recovered;
        recordTheSteps(true, recovered);
        if (QTest::currentTestFailed())
            return;

        const QDateTime began(QDate(2026, 12, 16), QTime(9, 30), Qt::UTC);
        const auto at = [&began](int seconds) { return began.addSecs(seconds).toLocalTime(); };
        const auto local = [](const SupplementStamp& stamp) { return withLocalOffset(stamp); };
        const RecordSupplement& supplement = recovered.supplement;
        QCOMPARE(supplement.runs,
                 (QVector<SupplementRun>{{0, at(0)}, {16, at(180)}, {18, at(190)}, {20, at(200)}}));
        QCOMPARE(supplement.utcOffsetSeconds, at(0).offsetFromUtc());
        QCOMPARE(supplement.feedFailures,
                 (QVector<FeedFailure>{{4, 5, FeedState::Missing}, {7, 14, FeedState::Stale}}));
        QCOMPARE(supplement.events,
                 (QVector<RecordEvent>{{"Indukce", "", local({20, began.addSecs(20)}),
                                        local({25, began.addSecs(25)})},
                                       {"Intubace", "", local({90, began.addSecs(190)}),
                                        local({85, began.addSecs(185)})}}));
        QCOMPARE(supplement.logEntries.size(), 2);
        QCOMPARE(supplement.logEntries[0].stamp, local({25, began.addSecs(25)}));
        QCOMPARE(supplement.logEntries[1].stamp, local({95, began.addSecs(195)}));
        QCOMPARE(supplement.clockTimeOfSample(21), at(205));
        QCOMPARE(recovered.csv, uninterrupted.csv);
        QCOMPARE(readRecord(recovered.csv)->SYS.mid(2, 4), (QVector<int>{120, 0, 0, 0}));

        // Without the crash the same, but for the run the recovery began; its samples have the
        // same clock times.
        QCOMPARE(uninterrupted.supplement.runs, supplement.runs.mid(0, 3));
        for (int sample = 0; sample < 22; ++sample)
            QCOMPARE(uninterrupted.supplement.clockTimeOfSample(sample),
                     supplement.clockTimeOfSample(sample));
        RecordSupplement withoutTheExtraRun = supplement;
        withoutTheExtraRun.runs.removeLast();
        QCOMPARE(withoutTheExtraRun, uninterrupted.supplement);
    }

    // The case is one change, kept before the first Start, in the recovery copy, in the export,
    // and after it as an edit that makes the copy no longer exported; a crash loses none of it.
    void theCaseIsOneChangeKeptFromBeforeStartOn()
    {
        auto session = std::make_unique<RecordingSession>(folder().path(), 5, ventilation,
                                                          [this] { return now; });
        int told = 0;
        session->caseChanged = [&told] { ++told; };
        CaseFacts typed;
        typed.patientName = "Nováková\tJana";
        typed.birthNumber = "755210/0006";
        typed.weight = "64";
        QVERIFY(session->changeCase(typed));
        QVERIFY(!session->changeCase(typed));
        QCOMPARE(told, 1);
        // Kept as cleaned: no control character reaches the files.
        QCOMPARE(session->caseFacts().patientName, QString("Nováková Jana"));

        writeMonitorAtNow("10:00:00,72,120,80,93,98,35\r\n");
        session->start();
        advance();
        session->tick();
        Exported exported;
        exportAndReadBack(*session, exported);
        QCOMPARE(exported.supplement.caseFacts, session->caseFacts());
        // The record file keeps its bytes: nothing of the case is in it.
        QCOMPARE(exported.csv, writeRecord(session->record().file));
        QVERIFY(!exported.csv.contains("Nov"));

        const QString copyFolder = session->recovery.copy()->folder();
        QVERIFY(readRecoveryCopy(copyFolder).allExported());
        CaseFacts amended = session->caseFacts();
        amended.procedure = "Cholecystektomie";
        QVERIFY(session->changeCase(amended));
        QCOMPARE(told, 2);
        QVERIFY(!readRecoveryCopy(copyFolder).allExported());

        session.reset();
        QString reason;
        std::optional<RecoveredRecording> recovered =
            recoverRecording(copyFolder, syncFileToDisk, {}, &reason);
        QVERIFY2(recovered, qPrintable(reason));
        QCOMPARE(recovered->facts.caseFacts, amended);
    }

    void exportBeforeStartWritesNothing()
    {
        RecordingSession session(folder().path(), 5, ventilation, [this] { return now; });
        QString reason;
        QVERIFY(!session.exportRecord(&reason));
        QVERIFY(reason.isEmpty());
        QCOMPARE(session.state(), RecordingSession::State::Ready);
        QVERIFY(!QDir(folder().path()).exists("Export"));
        QCOMPARE(session.statusLine().text, QString("Není co uložit – záznam ještě nezačal"));
    }

    void aFailedExportKeepsEverythingAndSaysWhy()
    {
        RecordingSession session(folder().path(), 5, ventilation, [this] { return now; });
        writeMonitor("10:00:00,72,120,80,93,98,35\r\n");
        session.start();
        session.tick();
        // A file where the folder should be.
        QFile blocker(QDir(folder().path()).filePath("Export"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QString reason;
        QVERIFY(!session.exportRecord(&reason));
        QVERIFY(!reason.isEmpty());
        QCOMPARE(session.state(), RecordingSession::State::Paused);
        QCOMPARE(session.samples().HR, (QVector<int>{0, 72}));
        QCOMPARE(session.statusLine().kind, StatusKind::Warning);
    }

    // An export never puts its files over another's: the same second taken by another
    // recording or by this one's earlier export (a clock stepped back), or a name held by a link,
    // moves the whole pair to the next name; every export's record keeps its own supplement.
    void exportsNeverOverwriteARecord_data()
    {
        QTest::addColumn<QString>("clash");
        QTest::newRow("two recordings in one second") << "two recordings";
        QTest::newRow("clock stepped back") << "clock stepped back";
        QTest::newRow("link at the supplement's name") << "supplement link";
        QTest::newRow("link at the record's name") << "record link";
    }
    void exportsNeverOverwriteARecord()
    {
        QFETCH(QString, clash);
        const QDir exportFolder(QDir(folder().path()).filePath("Export"));
        const QString decoy = QDir(elsewhere().path()).filePath("cizi.txt");
        QFile decoyFile(decoy);
        QVERIFY(decoyFile.open(QIODevice::WriteOnly) && decoyFile.write("someone else's") > 0);
        decoyFile.close();
        const QString firstName = QFileInfo(recordFileName(now.addSecs(5))).completeBaseName();
        if (clash.endsWith("link")) {
            QVERIFY(QDir().mkpath(exportFolder.path()));
            const QString extension = clash == "record link" ? ".csv" : ".json";
            QVERIFY(QFile::link(decoy, exportFolder.filePath(firstName + extension)));
        }

        writeMonitor("10:00:00,72,120,80,93,98,35\r\n");
        const QDateTime began = now;
        auto record = [&](int ticks) {
            auto session = std::make_unique<RecordingSession>(folder().path(), 5, ventilation,
                                                              [this] { return now; });
            session->start();
            for (int tick = 0; tick < ticks; ++tick) {
                advance();
                session->tick();
            }
            return session;
        };
        std::vector<std::unique_ptr<RecordingSession>> sessions;
        sessions.push_back(record(1));
        QString reason;
        QStringList written;
        if (clash == "two recordings") {
            // Begun a sample earlier, so the two copies are apart, and ending in the same second.
            now = began.addSecs(-5);
            sessions.push_back(record(2));
            written << sessions[0]->exportRecord(&reason).value_or(QString());
        }
        if (clash == "clock stepped back") {
            written << sessions[0]->exportRecord(&reason).value_or(QString());
            now = began;
            sessions[0]->start();
            advance();
            sessions[0]->tick();
        }
        written << sessions.back()->exportRecord(&reason).value_or(QString());
        QVERIFY2(!written.contains(QString()), qPrintable(reason));

        QStringList names;
        for (const QString& path : written)
            names << QFileInfo(path).fileName();
        QStringList expected{firstName + "-2.csv"};
        if (clash == "two recordings" || clash == "clock stepped back")
            expected.prepend(firstName + ".csv");
        QCOMPARE(names, expected);
        for (int at = 0; at < written.size(); ++at) {
            RecordingSession& session = *sessions[std::min<size_t>(at, sessions.size() - 1)];
            QFile file(written[at]);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            const OperationRecord kept = readRecord(bytes).value_or(OperationRecord());
            QCOMPARE(int(kept.timeLabels.size()), 2 + at);
            QString refusal;
            const std::optional<RecordSupplement> supplement =
                readSupplementFor(written[at], bytes, kept.timeLabels.size(), &refusal);
            QVERIFY2(supplement, qPrintable(refusal));
            QCOMPARE(supplement->recordFileName, names[at]);
            QVERIFY(readRecoveryCopy(session.recovery.copy()->folder()).allExported());
        }
        QFile kept(decoy);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("someone else's"));
        QCOMPARE(exportFolder.entryList(QDir::Files | QDir::Hidden | QDir::System).size(),
                 2 * written.size() + (clash.endsWith("link") ? 1 : 0));
    }

private:
    struct Exported
    {
        QByteArray csv;
        RecordSupplement supplement;
    };

    // A recording with a "-" value, a missing monitor file, a stale one, events, stamped rows, a
    // pause and an Export, then more events and a correction; with `crash`, the program is gone
    // after the tick at 3:15 and the recording is recovered from its copy into a new session.
    void recordTheSteps(bool crash, Exported& exported)
    {
        folderDir = std::make_unique<QTemporaryDir>();
        now = QDateTime(QDate(2026, 12, 16), QTime(9, 30), Qt::UTC);
        auto session = std::make_unique<RecordingSession>(folder().path(), 5, ventilation,
                                                          [this] { return now; });
        writeMonitorAtNow("10:00:00,72,120,80,93,98,35\r\n");
        session->start();
        advance();
        session->tick(); // 1
        advance();
        writeMonitorAtNow("10:00:10,74,-,79,93,97,36\r\n");
        session->tick(); // 2
        advance();
        QFile::remove(monitorFile());
        session->tick(); // 3 holds the "-"
        advance();
        session->tick(); // 4 missing
        advance();
        writeMonitorAtNow("10:00:25,75,121,80,93,97,36\r\n");
        session->tick(); // 5 missing
        logInfusion(*session);
        session->addEvent("Indukce");
        // More than 30 s old at the read of sample 12's tick.
        for (int sample = 6; sample <= 13; ++sample) {
            advance();
            session->tick();
        }
        advance();
        writeMonitorAtNow("10:01:10,76,122,81,93,97,36\r\n");
        session->tick(); // 14 stale
        advance();
        session->tick(); // 15
        session->stop();
        now = now.addSecs(100);
        writeMonitorAtNow("10:02:55,77,123,82,93,97,36\r\n");
        session->start();
        advance();
        session->tick(); // 16
        advance();
        session->tick(); // 17
        QString reason;
        QVERIFY2(session->exportRecord(&reason), qPrintable(reason));
        const QString copyFolder = session->recovery.copy()->folder();
        QVERIFY(readRecoveryCopy(copyFolder).allExported());
        session->addEvent("Intubace");
        QVERIFY(!readRecoveryCopy(copyFolder).allExported());
        QVERIFY(session->correctEventTime(0, 20));
        session->start();
        advance();
        session->tick(); // 18
        session->addEvent("Předání pacienta");
        advance();
        session->tick(); // 19
        session->removeEvent(2);
        logDrug(*session);
        if (crash) {
            crashAndRecover(session);
            session->start();
        }
        advance();
        session->tick(); // 20
        QVERIFY(session->correctEventTime(1, 90));
        advance();
        session->tick(); // 21
        const std::optional<QString> written = session->exportRecord(&reason);
        QVERIFY2(written, qPrintable(reason));
        QFile file(*written);
        QVERIFY(file.open(QIODevice::ReadOnly));
        exported.csv = file.readAll();
        const std::optional<RecordSupplement> supplement =
            readSupplementFor(*written, exported.csv, 22, &reason);
        QVERIFY2(supplement, qPrintable(reason));
        exported.supplement = *supplement;
    }

    // A recording at a sample every 5 s, from 0:00 to 0:20, with Ringer logged at 0:20.
    std::unique_ptr<RecordingSession> twentySecondsWithAnInfusion()
    {
        auto session = std::make_unique<RecordingSession>(folder().path(), 5, ventilation,
                                                          [this] { return now; });
        writeMonitor("10:00:00,72,120,80,93,98,35\r\n");
        session->start();
        for (int i = 0; i < 4; ++i) {
            advance();
            session->tick();
        }
        logInfusion(*session);
        return session;
    }

    // The program is gone: a new session goes on with the recording recovered from the copy.
    void crashAndRecover(std::unique_ptr<RecordingSession>& session)
    {
        const QString copyFolder = session->recovery.copy()->folder();
        session.reset();
        QString reason;
        std::optional<RecoveredRecording> recovered =
            recoverRecording(copyFolder, syncFileToDisk, {}, &reason);
        QVERIFY2(recovered, qPrintable(reason));
        session = std::make_unique<RecordingSession>(folder().path(), 5, ventilation,
                                                     [this] { return now; });
        session->continueRecovered(std::move(*recovered));
    }

    // Exports the session's record, and reads back its bytes and its supplement.
    void exportAndReadBack(RecordingSession& session, Exported& exported)
    {
        QString reason;
        const std::optional<QString> written = session.exportRecord(&reason);
        QVERIFY2(written, qPrintable(reason));
        QFile file(*written);
        QVERIFY(file.open(QIODevice::ReadOnly));
        exported.csv = file.readAll();
        const std::optional<RecordSupplement> supplement =
            readSupplementFor(*written, exported.csv, int(session.timeLabels().size()), &reason);
        QVERIFY2(supplement, qPrintable(reason));
        exported.supplement = *supplement;
    }

    QString monitorFile() const { return QDir(folder().path()).filePath("AS3DataExport.csv"); }
    void writeMonitor(const QByteArray& lastLine)
    {
        QFile file(monitorFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Time,ECG_HR,NIBP_Systolic,NIBP_Diastolic,NIBP_Mean,SpO2,ET_CO2\r\n" + lastLine);
    }
    // The file as the monitor writes it at the test's clock time.
    void writeMonitorAtNow(const QByteArray& lastLine)
    {
        writeMonitor(lastLine);
        QFile file(monitorFile());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(now, QFileDevice::FileModificationTime));
    }
    void advance() { now = now.addSecs(5); }

    const QTemporaryDir& folder() const { return *folderDir; }
    const QTemporaryDir& elsewhere() const { return *elsewhereDir; }

    std::unique_ptr<QTemporaryDir> folderDir;
    std::unique_ptr<QTemporaryDir> elsewhereDir;
    QDateTime now;
    QVector<RecordingSession::State> states;
};

QTEST_MAIN(RecordingSessionTest)
#include "tst_recordingsession.moc"
