// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "record/recordsupplement.h"
#include "record/recordwriter.h"
#include "tests/recordsamples.h"

#include <QJsonValue>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>

namespace {

// Checks the JSON supplement that goes with an exported record: writing and reading it back,
// refusing damaged or unfitting input, finding the clock time of a sample, and keeping the ranges
// of failed samples. Most input comes from one example, which is written to bytes and then edited
// piece by piece, so a change to the example or to the written form reaches many rows below. The
// example carries the hash of the bytes from recordBytes(), and the reader must be given those
// same bytes. The record has 20 samples, so valid indexes run from 0 to 19 and, at 5 s a sample,
// elapsed times from 0 to 95 s.
constexpr int samples = 20;

// An empty string gives an invalid QDateTime, which the clock time table uses to say that a sample
// has no time.
QDateTime at(const QString& iso)
{
    return QDateTime::fromString(iso, Qt::ISODateWithMs);
}

const QByteArray& recordBytes()
{
    // Built on the first call and kept, so each test hashes and reads the same bytes.
    static const QByteArray bytes = writeRecord(longRecord(samples, 2));
    return bytes;
}

// Twenty samples 5 s apart in two runs with a pause between; failures, events and log rows of
// every kind, corrected stamps among them.
RecordSupplement exampleSupplement()
{
    RecordSupplement supplement;
    supplement.recordFileName = "20261216-103000.csv";
    // The reader compares this hash with the record it is given; other record bytes make it refuse
    // the supplement.
    supplement.recordSha256 = recordSha256Of(recordBytes());
    supplement.utcOffsetSeconds = 3600;
    supplement.refreshPeriodSeconds = 5;
    // Samples 0 to 11 belong to the first run and 12 to 19 to the second. Sample 12 would fall at
    // 10:01:00 without the pause, and the second run's own start time puts it at 10:20:00.250.
    supplement.runs = {{0, at("2026-12-16T10:00:00+01:00")},
                       {12, at("2026-12-16T10:20:00.250+01:00")}};
    // Both ends of a range count. 3-4 and 5 touch but stay apart because their states differ.
    supplement.feedFailures = {
        {3, 4, FeedState::Missing}, {5, 5, FeedState::LineNotReadable}, {14, 16, FeedState::Stale}};
    // Elapsed seconds count samples and leave the pause out: 70 s is 60 s for the twelve samples
    // of the first run plus 10 s in the second, hence 10:20:10. The quotes and Czech letters in
    // the second event exercise escaping and UTF-8.
    supplement.events = {{"Indukce", "", {10, at("2026-12-16T10:00:10+01:00")}, std::nullopt},
                         {"Jiná…",
                          "Poloha na boku, \"opatrně\"",
                          {70, at("2026-12-16T10:20:10+01:00")},
                          SupplementStamp{65, at("2026-12-16T10:20:05+01:00")}}};
    LogEntry ringer;
    ringer.id = 1;
    ringer.fields = QStringList{"Ringer", "500 ml"};
    ringer.inRecord = true;
    ringer.stamp = {5, at("2026-12-16T10:00:05+01:00")};
    LogEntry noAmount;
    noAmount.id = 2;
    noAmount.row = 1;
    noAmount.fields = QStringList{"NaCl 0,9%", ""};
    // A UTC time, so that the round trip covers the Z form next to the numeric offsets.
    noAmount.stamp = {0, at("2026-12-16T09:58:30Z")};
    LogEntry propofol;
    propofol.id = 3;
    // Drug rows have three fields, unit first, and the rows of the other table two. Row numbers
    // count within one table, so this entry and the Ringer one can both keep the default row.
    propofol.table = LogEntry::Drugs;
    propofol.fields = QStringList{"mg", "Propofol", "150"};
    propofol.inRecord = true;
    propofol.stamp = {15, at("2026-12-16T10:00:15+01:00")};
    // The stamp before its correction: the entry moved from 25 s back to 15 s.
    propofol.original = SupplementStamp{25, at("2026-12-16T10:00:25+01:00")};
    LogEntry untouched;
    untouched.id = 4;
    untouched.table = LogEntry::Drugs;
    untouched.row = 2;
    untouched.fields = QStringList{"%", "Sevofluran", ""};
    // 95 s is the time of the last sample, 19 x 5, and so the latest stamp the reader accepts.
    untouched.stamp = {95, at("2026-12-16T10:21:35+01:00")};
    // This drug row is not in the record, and the reader refuses it when the flag is left out.
    untouched.unitNeverChosen = true;
    supplement.logEntries = {ringer, noAmount, propofol, untouched};
    return supplement;
}

// The example with what later changes add: a corrected and a removed event in the audit trail,
// the event removed, and a sending refused by the server.
RecordSupplement exampleWithTrail()
{
    RecordSupplement supplement = exampleSupplement();
    const QDateTime madeAt = at("2026-12-16T10:30:00+01:00");
    // The texts before and after match the example's second event, whose stamp went from 65 s
    // (0:01:05) to 70 s (0:01:10). The correction has no reason, the removal has one.
    supplement.changes = {{RecordChange::Kind::EventCorrected, madeAt, "novakova", "Jiná…",
                           "0:01:05, 10:20", "0:01:10, 10:20", QString()},
                          {RecordChange::Kind::EventRemoved, madeAt.addSecs(5), "novakova",
                           "Intubace", "0:00:40, 10:00", QString(), "omylem"}};
    // A removed event is kept here with its stamp, 40 s as in the trail's 0:00:40, and the reader
    // holds that stamp to the same limit as the others.
    supplement.removedEvents = {{"Intubace", "", {40, at("2026-12-16T10:00:40+01:00")}, {}}};
    supplement.sendLog = {{at("2026-12-16T11:00:00+01:00"), "https://fhir.example.cz/fhir", false,
                           "Server FHIR záznam odmítl (HTTP 422)"}};
    return supplement;
}

QByteArray supplementBytes()
{
    return writeSupplement(exampleSupplement());
}

// The example's bytes with one piece replaced; the piece must be there.
// The example's bytes, or those given, with from replaced by to.
QByteArray edited(const QByteArray& from, const QByteArray& to,
                  QByteArray bytes = supplementBytes())
{
    // Stops the whole run if the piece is missing. Otherwise a change in the written form would
    // leave the bytes unedited, and a refusal row would fail for a reason hard to see.
    if (!bytes.contains(from))
        qFatal("no %s in the example supplement", from.constData());
    // Every occurrence is replaced, so a piece has to be long enough to hit only the intended
    // place: "id":1 with its comma, for instance, cannot match the start of a longer number.
    return bytes.replace(from, to);
}

// The example as version 1 wrote it: the log by table row, without ids.
QByteArray versionOne(QByteArray bytes = supplementBytes())
{
    // Goes through QString because the regular expression works on it, and back to UTF-8. The
    // comma is removed along with each id, which keeps the JSON valid as long as id is not the
    // last key of its object.
    return QString::fromUtf8(bytes)
        .replace("\"version\":2", "\"version\":1")
        .replace("\"logEntries\"", "\"logRows\"")
        .remove(QRegularExpression("\"id\":\\d+,"))
        .toUtf8();
}

// "3-4 missing, 5 lineNotReadable"
QString describe(const QVector<FeedFailure>& failures)
{
    QStringList ranges;
    for (const FeedFailure& failure : failures) {
        // A range of one sample is shown as a single number, so 5-5 becomes "5".
        const QString span = failure.first == failure.last
                                 ? QString::number(failure.first)
                                 : QString("%1-%2").arg(failure.first).arg(failure.last);
        ranges << span + " " + feedStateName(failure.state);
    }
    return ranges.join(", ");
}

std::optional<FeedState> stateOfLetter(QChar letter)
{
    // Any letter not listed counts as a good sample, not just the dot, so a mistyped letter in a
    // table does not raise an error here.
    switch (letter.toLatin1()) {
    case 'm':
        return FeedState::Missing;
    case 'u':
        return FeedState::Unreadable;
    case 'h':
        return FeedState::HeaderOnly;
    case 'l':
        return FeedState::LineNotReadable;
    case 's':
        return FeedState::Stale;
    default:
        return std::nullopt;
    }
}

} // namespace

class RecordSupplementTest : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip()
    {
        const RecordSupplement supplement = exampleSupplement();
        const QByteArray bytes = writeSupplement(supplement);
        QString reason;
        const std::optional<RecordSupplement> read =
            readSupplement(bytes, recordBytes(), samples, &reason);
        // On failure this returns from the slot, so read is dereferenced below only when it holds
        // a value. The same holds for the other tests that check read first.
        QVERIFY2(read, qPrintable(reason));
        QCOMPARE(*read, supplement);
        // Writing what was read must give the same bytes, not just equal facts.
        QCOMPARE(writeSupplement(*read), bytes);

        // The round trip alone would still pass if writer and reader changed together, so these
        // lines pin the written form itself: sorted keys, no line breaks, milliseconds only where
        // there are some, and Z for UTC.
        QVERIFY(bytes.startsWith("{\"events\":["));
        QVERIFY(bytes.contains("\"format\":\"velmora-record-supplement\""));
        QVERIFY(bytes.contains("\"version\":2"));
        QVERIFY(bytes.contains("\"id\":4,\"inRecord\":false,\"row\":2"));
        QVERIFY(bytes.contains("\"recordSha256\":\"" + recordSha256Of(recordBytes()) + "\""));
        QVERIFY(bytes.contains("{\"clockTime\":\"2026-12-16T10:00:00+01:00\",\"firstSample\":0}"));
        QVERIFY(bytes.contains("\"clockTime\":\"2026-12-16T10:20:00.250+01:00\""));
        QVERIFY(bytes.contains("\"clockTime\":\"2026-12-16T09:58:30Z\""));
        QVERIFY(bytes.contains("{\"first\":14,\"last\":16,\"state\":\"stale\"}"));
        QVERIFY(bytes.contains(QString("\"text\":\"Poloha na boku, \\\"opatrně\\\"\"").toUtf8()));
        QVERIFY(!bytes.contains('\n'));
    }

    // The trail, the removed events and the send log are read back as written, and left out
    // while empty, so a supplement without them has the bytes it always had.
    void trailRemovedEventsAndSendLogRoundTrip()
    {
        const RecordSupplement supplement = exampleWithTrail();
        const QByteArray bytes = writeSupplement(supplement);
        QString reason;
        const std::optional<RecordSupplement> read =
            readSupplement(bytes, recordBytes(), samples, &reason);
        QVERIFY2(read, qPrintable(reason));
        QCOMPARE(*read, supplement);
        QVERIFY(bytes.contains("\"reason\":\"omylem\""));
        // These keys must be missing from the plain example, not present with empty lists.
        // "reason" belongs to a change and so goes with the trail.
        for (const char* key : {"\"changes\"", "\"removedEvents\"", "\"sendLog\"", "\"reason\""})
            QVERIFY2(!supplementBytes().contains(key), key);
    }

    void localTimesAreWrittenWithTheirOffset()
    {
        RecordSupplement supplement = exampleSupplement();
        // The offset of this time depends on the zone of the machine running the test, so the
        // expected offset is taken from the value itself and not written out as a number.
        const QDateTime local = QDateTime(QDate(2026, 7, 1), QTime(8, 30), Qt::LocalTime);
        supplement.runs = {{0, local}};
        const std::optional<RecordSupplement> read =
            readSupplement(writeSupplement(supplement), recordBytes(), samples);
        QVERIFY(read);
        QCOMPARE(read->runs[0].firstSampleTime, local);
        // QDateTime compares instants, so the line above would pass with a different offset; this
        // one checks that the offset survives too.
        QCOMPARE(read->runs[0].firstSampleTime.offsetFromUtc(), local.offsetFromUtc());
    }

    // Times are read as Qt's ISO parser reads them, those in the written form by a quicker way.
    void isoTimesReadAsQtReadsThem_data()
    {
        QTest::addColumn<QString>("text");
        // The rows carry no expected result, since the test asks Qt's parser for it. They mix the
        // written form with near misses: impossible dates, second 60, hour 24, a missing offset, a
        // trailing space, a two-digit fraction and non-ASCII digits.
        for (const char* text : {"2026-12-16T10:19:05+01:00",    "2026-12-16T10:19:05.250+01:00",
                                 "2026-12-16T10:19:05Z",         "2026-07-01T23:59:59.999-09:30",
                                 "2026-12-16T10:19:05+00:00",    "2026-12-16T10:19:05+18:00",
                                 "2026-12-16T10:19:05+19:00",    "2026-02-30T10:19:05Z",
                                 "2026-12-16T24:00:00Z",         "2026-12-16T10:19:60Z",
                                 "2026-12-16T10:19:05",          "2026-12-16T10:19+01:00",
                                 "2026-12-16T10:19:05z",         "2026-12-16T10:19:05+01:00 ",
                                 "2026-12-16T10:19:05.25+01:00", "2026-12-16 10:19:05Z",
                                 "2026-12-16T10:19:05+0100",     "2026-12-16T10:19:05+01:60",
                                 "٢٠٢٦-12-16T10:19:05Z",         ""})
            QTest::newRow(text) << QString::fromUtf8(text);
    }

    void isoTimesReadAsQtReadsThem()
    {
        QFETCH(QString, text);
        const QDateTime qt = QDateTime::fromString(text, Qt::ISODateWithMs);
        QDateTime read;
        const bool taken = readIsoTime(QJsonValue(text), read);
        // Beyond what Qt accepts, the reader wants an offset in the text, since Qt reads a time
        // without one as local, and one of at most 18 hours either way. +18:00 is 64800 s and is
        // taken; +19:00 is 68400 s and is refused.
        QCOMPARE(taken, qt.isValid() && qt.timeSpec() != Qt::LocalTime &&
                            std::abs(qt.offsetFromUtc()) <= 18 * 3600);
        if (taken) {
            QCOMPARE(read, qt);
            QCOMPARE(read.offsetFromUtc(), qt.offsetFromUtc());
        }
    }

    void clockTimeOfSample_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("time");
        QTest::newRow("before the first sample") << -1 << "";
        QTest::newRow("first sample") << 0 << "2026-12-16T10:00:00+01:00";
        QTest::newRow("in the first run") << 3 << "2026-12-16T10:00:15+01:00";
        // 11 x 5 = 55 s after the first run's start. The next sample already counts from the
        // second run.
        QTest::newRow("last before the pause") << 11 << "2026-12-16T10:00:55+01:00";
        QTest::newRow("first after the pause") << 12 << "2026-12-16T10:20:00.250+01:00";
        // Seven samples into the second run: 7 x 5 = 35 s after 10:20:00.250.
        QTest::newRow("last sample") << 19 << "2026-12-16T10:20:35.250+01:00";
        // 17280 x 5 s is 86400 s, one day. The index lies far past the 20 samples: the last run
        // simply goes on, without an upper limit.
        QTest::newRow("a day on") << 12 + 17280 << "2026-12-17T10:20:00.250+01:00";
    }
    void clockTimeOfSample()
    {
        QFETCH(int, index);
        QFETCH(QString, time);
        const QDateTime clock = exampleSupplement().clockTimeOfSample(index);
        QCOMPARE(clock, at(time));
        QCOMPARE(clock.isValid(), !time.isEmpty());
    }

    void clockTimeWithoutRuns()
    {
        RecordSupplement supplement = exampleSupplement();
        // A first run that starts at sample 4 leaves samples 0 to 3 without a time. Sample 5 is
        // one period after the start, hence 10:00:05.
        supplement.runs = {{4, at("2026-12-16T10:00:00+01:00")}};
        QVERIFY(!supplement.clockTimeOfSample(3).isValid());
        QCOMPARE(supplement.clockTimeOfSample(5), at("2026-12-16T10:00:05+01:00"));
        supplement.runs.clear();
        QVERIFY(!supplement.clockTimeOfSample(0).isValid());
    }

    // One letter a sample: m missing, u unreadable, h header only, l line not readable, s stale,
    // "." a good sample.
    void feedFailureRanges_data()
    {
        QTest::addColumn<QString>("states");
        QTest::addColumn<QString>("ranges");
        QTest::newRow("all good") << "....."
                                  << "";
        QTest::newRow("one failed sample") << "..l.."
                                           << "2 lineNotReadable";
        QTest::newRow("a spell") << ".mmm."
                                 << "1-3 missing";
        // The good sample 2 parts the two ranges although their state is the same.
        QTest::newRow("spells apart, same state") << "ss.ss"
                                                  << "0-1 stale, 3-4 stale";
        // Each change of state starts a new range, even with no good sample between them.
        QTest::newRow("states in turn") << "mmuhls.."
                                        << "0-1 missing, 2 unreadable, 3 headerOnly, "
                                           "4 lineNotReadable, 5 stale";
        QTest::newRow("to the last sample") << "...ss"
                                            << "3-4 stale";
    }
    void feedFailureRanges()
    {
        QFETCH(QString, states);
        QFETCH(QString, ranges);
        RecordSupplement supplement;
        // Samples are appended in rising order, good ones too, with an empty optional as their
        // state.
        for (int i = 0; i < states.size(); ++i)
            supplement.appendSampleState(i, stateOfLetter(states[i]));
        QCOMPARE(describe(supplement.feedFailures), ranges);
        // Goes one index past both ends, where no sample exists and none may be reported as
        // failed.
        for (int i = -1; i <= states.size(); ++i) {
            const std::optional<FeedState> expected =
                stateOfLetter(i >= 0 && i < states.size() ? states[i] : QChar('.'));
            FeedState state = FeedState::Missing;
            QCOMPARE(supplement.sampleFeedFailed(i, &state), bool(expected));
            // The state is compared only for a failed sample; for a good one the test expects
            // nothing of it.
            if (expected)
                QCOMPARE(state, *expected);
        }
    }

    void sampleMarkedTwiceKeepsItsRange()
    {
        RecordSupplement supplement;
        supplement.appendSampleState(3, FeedState::Stale);
        supplement.appendSampleState(4, FeedState::Stale);
        // Sample 4 already lies in a range and sample 2 lies before it, so neither call changes
        // anything. Appending only adds behind the last range; going back is the work of
        // markSamples().
        supplement.appendSampleState(4, FeedState::Missing);
        supplement.appendSampleState(2, FeedState::Missing);
        QCOMPARE(describe(supplement.feedFailures), "3-4 stale");
    }

    // A file of version 1 reads as the same facts, its rows given ids in the file's order.
    void versionOneRead()
    {
        const QByteArray bytes = versionOne();
        // Checks the helper first: the bytes must really have the older form, or the reading below
        // would prove nothing about it.
        QVERIFY(bytes.contains("\"logRows\":[{"));
        QVERIFY(!bytes.contains("\"id\":"));
        QString reason;
        const std::optional<RecordSupplement> read =
            readSupplement(bytes, recordBytes(), samples, &reason);
        QVERIFY2(read, qPrintable(reason));
        // Equal to the example because its ids are 1 to 4 in file order, the same numbers the
        // reader hands out to rows without ids.
        QCOMPARE(*read, exampleSupplement());
    }

    // A failure found late marks samples back: only good ones take its state, and ranges of one
    // state that come to touch are joined. states are the samples before, one letter each.
    void samplesMarkedBack_data()
    {
        QTest::addColumn<QString>("states");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<QString>("ranges");
        QTest::addColumn<int>("changedFrom"); // -1: nothing changed
        QTest::newRow("good samples back") << "...s" << 1 << 4 << "1-4 stale" << 1;
        // changedFrom is the first sample whose state really changed. Samples 2 and 3 were stale
        // before, so it is 4, although marking began at 2. Sample 4 lies past the four letters
        // given, and marking reaches it all the same.
        QTest::newRow("the last range lengthened") << "..ss" << 2 << 4 << "2-4 stale" << 4;
        QTest::newRow("marked already") << "..sss" << 3 << 4 << "2-4 stale" << -1;
        QTest::newRow("joins a range before") << "s...." << 1 << 4 << "0-4 stale" << 1;
        // Only samples 0, 3, 5 and 6 are good, so the marking splits around the missing ones and
        // the unreadable line.
        QTest::newRow("other states kept") << ".mm.l." << 0 << 6
                                           << "0 stale, 1-2 missing, 3 stale, "
                                              "4 lineNotReadable, 5-6 stale"
                                           << 0;
        QTest::newRow("ranges before untouched")
            << "uu..h.." << 4 << 6 << "0-1 unreadable, 4 headerOnly, 5-6 stale" << 5;
        QTest::newRow("a range after kept") << ".....m" << 1 << 3 << "1-3 stale, 5 missing" << 1;
        // Samples 2 and 3 close the gap, so 0-1, 2-3 and 4-5 become the single range 0-5.
        QTest::newRow("between two of its state") << "ss..ss" << 2 << 3 << "0-5 stale" << 2;
    }
    void samplesMarkedBack()
    {
        QFETCH(QString, states);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(QString, ranges);
        QFETCH(int, changedFrom);
        RecordSupplement supplement;
        for (int i = 0; i < states.size(); ++i)
            supplement.appendSampleState(i, stateOfLetter(states[i]));
        const std::optional<int> changed = supplement.markSamples(first, last, FeedState::Stale);
        QCOMPARE(describe(supplement.feedFailures), ranges);
        // An empty result means that nothing changed. -1 can stand for it because no sample has
        // that index.
        QCOMPARE(changed.value_or(-1), changedFrom);
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("reason");
        const QByteArray record = recordBytes();
        // Names the first item that cannot be read, with list positions counted from 0, as in
        // runs[1].
        const QString damaged = "doplněk záznamu je poškozený (položka %1)";
        // For a supplement that is well formed but points past the samples or the time of the
        // record.
        const QString notFitting = "doplněk záznamu neodpovídá měřením v záznamu";

        QTest::newRow("empty") << QByteArray() << record << "soubor není doplněk záznamu";
        QTest::newRow("garbage") << QByteArray("\x89PNG\r\n\x1a\n{{{") << record
                                 << "soubor není doplněk záznamu";
        QTest::newRow("cut short")
            << supplementBytes().left(200) << record << "soubor není doplněk záznamu";
        QTest::newRow("JSON array")
            << QByteArray("[1,2]") << record << "soubor není doplněk záznamu";
        QTest::newRow("other format") << edited("velmora-record-supplement", "velmora-record")
                                      << record << "soubor není doplněk záznamu";
        // A newer version gets its own message with both numbers, while a version of the wrong
        // type in the next row counts as damage.
        QTest::newRow("newer version")
            << edited("\"version\":2", "\"version\":3") << record
            << "doplněk záznamu má novější verzi formátu (3), tento program zná verzi 2";
        QTest::newRow("version as text")
            << edited("\"version\":2", "\"version\":\"2\"") << record << damaged.arg("version");
        // The replacement is as long as the original text, so the record keeps its size and only
        // the hash shows the edit.
        QTest::newRow("edited record")
            << supplementBytes() << QByteArray(record).replace("SIMV", "PCV ")
            << "soubor záznamu byl od exportu změněn, doplněk k němu už nepatří";
        // The length is that of a SHA-256 in hex but the characters are not, so it is reported as
        // damage and not as a changed record.
        QTest::newRow("hash not hex") << edited(recordSha256Of(record), QByteArray(64, 'x'))
                                      << record << damaged.arg("recordSha256");
        QTest::newRow("offset with a fraction")
            << edited("\"utcOffsetSeconds\":3600", "\"utcOffsetSeconds\":3600.5") << record
            << damaged.arg("utcOffsetSeconds");
        QTest::newRow("period zero")
            << edited("\"refreshPeriodSeconds\":5", "\"refreshPeriodSeconds\":0") << record
            << damaged.arg("refreshPeriodSeconds");
        // Both runs now start at sample 0. Starts must rise strictly, and the later run is the one
        // named.
        QTest::newRow("runs out of order") << edited("\"firstSample\":12", "\"firstSample\":0")
                                           << record << damaged.arg("runs[1]");
        QTest::newRow("run without time")
            << edited("\"clockTime\":\"2026-12-16T10:00:00+01:00\",", "") << record
            << damaged.arg("runs[0]");
        QTest::newRow("negative index")
            << edited("\"first\":3", "\"first\":-3") << record << damaged.arg("feedFailures[0]");
        // 4-5 would share sample 4 with the range 3-4 before it.
        QTest::newRow("overlapping ranges")
            << edited("\"first\":5,\"last\":5", "\"first\":4,\"last\":5") << record
            << damaged.arg("feedFailures[1]");
        QTest::newRow("range backwards")
            << edited("\"first\":14,\"last\":16", "\"first\":14,\"last\":13") << record
            << damaged.arg("feedFailures[2]");
        QTest::newRow("unknown state")
            << edited("\"stale\"", "\"frozen\"") << record << damaged.arg("feedFailures[2]");
        QTest::newRow("time without offset")
            << edited("2026-12-16T10:00:10+01:00", "2026-12-16T10:00:10") << record
            << damaged.arg("events[0]");
        // The old list moves under an unknown key, so the JSON stays valid and only the type of
        // events is wrong.
        QTest::newRow("events not a list")
            << edited("\"events\":[", "\"events\":{},\"x\":[") << record << damaged.arg("events");
        QTest::newRow("log entry id twice")
            << edited("\"id\":4", "\"id\":3") << record << damaged.arg("logEntries[3]");
        QTest::newRow("log entry without id")
            << edited("\"id\":4,", "") << record << damaged.arg("logEntries[3]");
        QTest::newRow("log entry id zero")
            << edited("\"id\":1,", "\"id\":0,") << record << damaged.arg("logEntries[0]");
        QTest::newRow("row before the table")
            << edited("\"row\":2", "\"row\":-1") << record << damaged.arg("logEntries[3]");
        QTest::newRow("drug row with two fields")
            << edited("[\"%\",\"Sevofluran\",\"\"]", "[\"%\",\"Sevofluran\"]") << record
            << damaged.arg("logEntries[3]");
        QTest::newRow("drug row without its selectors")
            << edited(",\"unitNeverChosen\":true", "") << record << damaged.arg("logEntries[3]");
        // Without ids, a row is told apart by its table and number; row 0 of the drugs is already
        // taken by propofol.
        QTest::newRow("version 1: log row twice")
            << versionOne(edited("\"row\":2", "\"row\":0")) << record << damaged.arg("logRows[3]");
        QTest::newRow("version 1: row beyond the table")
            << versionOne(edited("\"row\":2", "\"row\":50")) << record << damaged.arg("logRows[3]");
        // Under version 1 the reader looks for logRows, which these bytes do not have, and does
        // not fall back on logEntries.
        QTest::newRow("version 1 with the entries of version 2")
            << edited("\"version\":2", "\"version\":1") << record << damaged.arg("logRows");
        // 20 is the first index past the samples 0 to 19. The next row tries the same limit for
        // the start of a run.
        QTest::newRow("range beyond the samples")
            << edited("\"last\":16", "\"last\":20") << record << notFitting;
        QTest::newRow("run beyond the samples")
            << edited("\"firstSample\":12", "\"firstSample\":20") << record << notFitting;
        // One second past the last sample at 95 s. The stamp before a correction is held to the
        // same limit in the next row.
        QTest::newRow("stamp after the last sample")
            << edited("\"elapsedSeconds\":95", "\"elapsedSeconds\":96") << record << notFitting;
        QTest::newRow("original after the last sample")
            << edited("\"elapsedSeconds\":65", "\"elapsedSeconds\":100") << record << notFitting;

        // The plain example leaves out the trail, the removed events and the send log, so the rows
        // for them edit these longer bytes.
        const QByteArray traced = writeSupplement(exampleWithTrail());
        const auto withTrail = [&traced](const QByteArray& from, const QByteArray& to) {
            return edited(from, to, traced);
        };
        QTest::newRow("change of an unknown kind")
            << withTrail("\"kind\":\"eventRemoved\"", "\"kind\":\"renamed\"") << record
            << damaged.arg("changes[1]");
        QTest::newRow("change without the offset of its time")
            << withTrail("\"madeAt\":\"2026-12-16T10:30:00+01:00\"",
                         "\"madeAt\":\"2026-12-16T10:30:00\"")
            << record << damaged.arg("changes[0]");
        // The comma before user goes with it, because user is the last key of a change. Both
        // changes lose theirs, and the reader names the first.
        QTest::newRow("change without its user")
            << withTrail(",\"user\":\"novakova\"}", "}") << record << damaged.arg("changes[0]");
        QTest::newRow("removed event after the last sample")
            << withTrail("\"elapsedSeconds\":40", "\"elapsedSeconds\":400") << record << notFitting;
        // The rest of the answer becomes the value of an unknown key, so only the type of answer
        // is wrong.
        QTest::newRow("sending without its answer")
            << withTrail("\"answer\":\"Server FHIR", "\"answer\":1,\"x\":\"") << record
            << damaged.arg("sendLog[0]");

        RecordSupplement crowded = exampleSupplement();
        // One event more than the limit, the smallest list that has to be refused.
        crowded.events.fill(crowded.events.first(), RecordSupplement::mostEvents + 1);
        QTest::newRow("too many events")
            << writeSupplement(crowded) << record << damaged.arg("events");
    }
    void refused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, record);
        QFETCH(QString, reason);
        QString refusal;
        QVERIFY(!readSupplement(bytes, record, samples, &refusal));
        QCOMPARE(refusal, reason);
    }

    void unknownFieldsAreIgnored()
    {
        // Unknown keys are put in at the top level, in an event and in a failure range, and none
        // of them may change what is read.
        QByteArray bytes =
            edited("{\"events\":[{", "{\"comment\":{\"a\":[1]},\"events\":[{\"x\":0,");
        bytes.replace("\"state\":\"stale\"", "\"state\":\"stale\",\"source\":\"monitor\"");
        // A number where a flag belongs does no harm here, since the Ringer row is not a drug row
        // and the reader does not use the flag there.
        bytes.replace("\"500 ml\"],", "\"500 ml\"],\"unitNeverChosen\":3,");
        QString reason;
        const std::optional<RecordSupplement> read =
            readSupplement(bytes, recordBytes(), samples, &reason);
        QVERIFY2(read, qPrintable(reason));
        QCOMPARE(*read, exampleSupplement());
    }

    void supplementPath_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("supplement");
        QTest::newRow("export") << "Export/20261216-101500.csv"
                                << "Export/20261216-101500.json";
        // The ending is matched in either case, but the new one is always lower case.
        QTest::newRow("capitals") << "/data/ZAZNAM.CSV"
                                  << "/data/ZAZNAM.json";
        QTest::newRow("dots in the name") << "a.b/c.d.csv"
                                          << "a.b/c.d.json";
        // A name without the ending .csv is kept whole and gets .json added.
        QTest::newRow("no dot before csv") << "zaznamcsv"
                                           << "zaznamcsv.json";
    }
    void supplementPath()
    {
        QFETCH(QString, record);
        QFETCH(QString, supplement);
        QCOMPARE(supplementPathFor(record), supplement);
    }

    void readBesideItsRecord()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString recordPath = folder.filePath("20261216-103000.csv");
        QVERIFY(writeFile(recordPath, recordBytes()));
        QString reason;
        // The record is there and its supplement is not, which has a message of its own.
        QVERIFY(!readSupplementFor(recordPath, recordBytes(), samples, &reason));
        QCOMPARE(reason, "doplněk záznamu chybí");

        QVERIFY(writeFile(folder.filePath("20261216-103000.json"), supplementBytes()));
        const std::optional<RecordSupplement> read =
            readSupplementFor(recordPath, recordBytes(), samples, &reason);
        QVERIFY2(read, qPrintable(reason));
        QCOMPARE(*read, exampleSupplement());

        // Replaces the good supplement, so the refusal must come from reading the file again.
        QVERIFY(writeFile(folder.filePath("20261216-103000.json"), "nesmysl"));
        QVERIFY(!readSupplementFor(recordPath, recordBytes(), samples, &reason));
        QCOMPARE(reason, "soubor není doplněk záznamu");
    }

    void refusedWhenNotAFile()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString recordPath = folder.filePath("20261216-103000.csv");
        QVERIFY(writeFile(folder.filePath("elsewhere.json"), supplementBytes()));
        // The link leads to a valid supplement, so it can only be refused for being a link and not
        // for its content.
        QVERIFY(QFile::link(folder.filePath("elsewhere.json"),
                            folder.filePath("20261216-103000.json")));
        QString reason;
        QVERIFY(!readSupplementFor(recordPath, recordBytes(), samples, &reason));
        QCOMPARE(reason, "na místě doplňku záznamu je symbolický odkaz");

        // Removes the link and not the file it leads to, which frees the name for a folder.
        QVERIFY(QFile::remove(folder.filePath("20261216-103000.json")));
        QVERIFY(QDir(folder.path()).mkdir("20261216-103000.json"));
        QVERIFY(!readSupplementFor(recordPath, recordBytes(), samples, &reason));
        QCOMPARE(reason, "doplněk záznamu není běžný soubor");
    }
};

// Runs with a core application object and no GUI, so the tests need no display.
QTEST_GUILESS_MAIN(RecordSupplementTest)
#include "tst_recordsupplement.moc"
