// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "fhir/fhirbundle.h"
#include "history/history.h"
#include "record/recordclock.h"
#include "record/recordreading.h"
#include "record/recordwriter.h"
#include "record/timelabels.h"
#include "recordsamples.h"
#include "session/recordingsession.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Checks how an anaesthesia record becomes a FHIR bundle and how that bundle is saved or sent. The
// builders below make records with known samples, events and doses; fhirBundle() turns them into
// JSON stamped with madeAt, and the tests read the JSON back or hand it to a checker run by Node.
// The history window and the command-line report work on the same record, exported into a folder
// that init() makes anew. Sending goes to a server process on the loopback address, named in a
// settings file that configure() writes. Expected times and positions are worked out from the
// builders' numbers, so a change there must be followed in the tests.
const QDateTime madeAt(QDate(2026, 12, 17), QTime(8, 0), Qt::OffsetFromUTC, 3600);

// A moment in December 2026 at a fixed offset of one hour, so that the expected times do not
// depend on the time zone of the machine running the tests.
QDateTime prague(int day, int hour, int minute)
{
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute), Qt::OffsetFromUTC, 3600);
}

// The record as exported and read back: the file's bytes with a supplement of the facts given,
// which this fills with the file's name and checksum.
Record exported(const OperationRecord& file, RecordSupplement facts)
{
    // The checksum and the reading back below must use these very bytes, since the supplement is
    // tied to the record file by its content.
    const QByteArray bytes = writeRecord(file);
    facts.recordFileName = "zaznam.csv";
    facts.recordSha256 = recordSha256Of(bytes);
    QString reason;
    // Writing and reading the supplement again puts the facts through the file format, so the
    // tests work with what a reader gets and not with the values set by the builder.
    std::optional<RecordSupplement> read =
        readSupplement(writeSupplement(facts), bytes, file.timeLabels.size(), &reason);
    // A refused supplement does not stop here: the record is built without one, and the test fails
    // later for want of clock times. The warning tells the cause.
    if (!read)
        qWarning() << "supplement refused:" << reason;
    return recordOf(file, read);
}

// Samples 10 s apart from 23:40 in Prague, a pause of 12 minutes halfway, the given samples.
Record hoursAt10Seconds(int samples, int logRows = 1)
{
    OperationRecord file = longRecord(samples, logRows);
    // The same 10 as the refresh period in the facts and the step of the time labels; the three
    // have to agree.
    file.ventilation[6] = "10";
    RecordSupplement facts;
    facts.refreshPeriodSeconds = 10;
    facts.utcOffsetSeconds = 3600;
    // The second run begins at the middle sample, with the pause added to its clock time. With
    // 2160 samples that is sample 1080: 10800 s and 720 s after 23:40, so 02:52 the next day.
    facts.runs = {{0, prague(16, 23, 40)},
                  {samples / 2, prague(16, 23, 40).addSecs(qint64(samples / 2) * 10 + 720)}};
    // The labels count on through the pause: sample 1080 is labelled with 10800 s, three hours,
    // though the clock has moved on by 3 hours 12 minutes.
    for (int i = 0; i < file.timeLabels.size(); ++i)
        file.timeLabels[i] = timeLabel(qint64(i) * 10);
    // Every row of the logs, an infusion and a drug a minute.
    for (int row = 0; row < logRows; ++row)
        for (const LogEntry::Table table : {LogEntry::Infusions, LogEntry::Drugs}) {
            LogEntry entry;
            // Taken before the entry is appended, so the ids run 1, 2, 3 over both tables
            // together.
            entry.id = facts.logEntries.size() + 1;
            entry.table = table;
            entry.row = row;
            // The log entry keeps the leading fields of the row only; the rows of the record also
            // carry a time label at their end. Both tables need at least logRows rows here.
            entry.fields = (table == LogEntry::Infusions ? file.infusions : file.drugs)[row].mid(
                0, LogEntry::fieldCount(table));
            entry.inRecord = true;
            // clockTimeAt() works from the runs, so these have to be in the facts before the first
            // stamp is made. Row 39 gets 2340 s, which is 39 minutes after the start.
            entry.stamp = {row * 60, clockTimeAt(facts, row * 60).toUTC()};
            facts.logEntries << entry;
        }
    return exported(file, facts);
}

// Two hours with everything the bundle must carry apart: a value the monitor did not give, a
// failed feed, a corrected stamp, a "%" dose, a selector nobody chose, moments of each kind.
Record signedWithAnArtefact();

// Each odd value sits at a chosen sample or second, and the tests name its result by position. The
// logs are filled by hand, so longRecord() is asked for no rows.
Record recordWithEverything()
{
    // 720 samples of 10 s make the two hours. The last one, number 719, lies 7190 s after the
    // start, at 01:39:50.
    OperationRecord file = longRecord(720, 0);
    file.ventilation[6] = "10";
    for (int i = 0; i < file.timeLabels.size(); ++i)
        file.timeLabels[i] = timeLabel(qint64(i) * 10);
    // Only the heart rate is zero here, and sample 30 lies outside the failed feed, so the bundle
    // has to call it unknown and not an error.
    file.HR[30] = 0; // the 5-minute mark at 0:05
    // A failed feed leaves zeros in the record itself; the same samples 60 to 65 are named in
    // feedFailures below, which is what tells them from values the monitor did not give.
    for (int i = 60; i <= 65; ++i)
        file.HR[i] = file.SYS[i] = file.DIA[i] = file.SpO2[i] = file.ETCO2[i] = 0;
    file.infusions = {{"Ringer", "500 ml", timeLabel(600)}};
    // The later dose stands first on purpose: the bundle is expected to follow the order of the
    // log, not the order of time.
    file.drugs = {{"%", "Sevofluran", "2", timeLabel(900)},
                  {"mg", "Propofol", "150", timeLabel(30)}};

    RecordSupplement facts;
    facts.refreshPeriodSeconds = 10;
    facts.utcOffsetSeconds = 3600;
    facts.runs = {{0, prague(16, 23, 40)}};
    facts.feedFailures = {{60, 65, FeedState::Missing}};
    // Holds the facts by reference and reads their runs, so it may be called only once the runs
    // are set, as they are just above.
    const auto stamp = [&facts](qint64 elapsed) {
        return SupplementStamp{elapsed, clockTimeAt(facts, elapsed).toUTC()};
    };
    // The fourth value is the stamp before a correction. The second event was moved from 450 s to
    // 420 s, so 23:47 counts and 0:07:30 is only noted. The last one, at 7000 s, falls at
    // 01:36:40.
    facts.events = {{"Indukce", "", stamp(120), {}},
                    {"Intubace", "", stamp(420), stamp(450)},
                    {"Jiná…", "Změna polohy", stamp(3000), {}},
                    {"Předání pacienta", "", stamp(7000), {}}};
    qint64 id = 0;
    // Counts the id up with each call. The calls stand in a braced list, which C++ evaluates from
    // left to right, so the ids follow the order of the entries.
    const auto entry = [&](LogEntry::Table table, int row, QStringList fields, qint64 elapsed) {
        LogEntry logged;
        logged.id = ++id;
        logged.table = table;
        logged.row = row;
        logged.fields = fields;
        logged.inRecord = true;
        logged.stamp = stamp(elapsed);
        return logged;
    };
    // The rows and stamps repeat those of file.infusions and file.drugs above; row is the position
    // within its own table, so the two must be changed together.
    facts.logEntries = {entry(LogEntry::Infusions, 0, {"Ringer", "500 ml"}, 600),
                        entry(LogEntry::Drugs, 0, {"%", "Sevofluran", "2"}, 900),
                        entry(LogEntry::Drugs, 1, {"mg", "Propofol", "150"}, 30)};
    // Entry 2 is the drug now at 30 s, noted as first stamped at 100 s, which the bundle has to
    // write as 0:01:40.
    facts.logEntries[2].original = stamp(100);
    // The fifth value is the amount that belongs to the event, here in millilitres.
    facts.events.append({"Krevní ztráta", "", stamp(3600), {}, 350.0});
    facts.caseFacts.patientName = "Nováková Jana Marie";
    // The month digits 52 mean February of a woman, as 50 is added to the month for women; the ten
    // digits together divide by 11, as such a number must.
    facts.caseFacts.birthNumber = "755210/0006";
    facts.caseFacts.weight = "68";
    facts.caseFacts.height = "450"; // mistyped: no height is sent
    facts.caseFacts.procedure = "Laparoskopická cholecystektomie";
    facts.caseFacts.anaesthetist = "MUDr. Petr Svoboda";
    facts.caseFacts.anaesthesiaType = "celková";
    facts.caseFacts.airway = "tracheální rourka";
    // Written with a decimal comma, as it would be typed in a Czech form.
    facts.caseFacts.tubeSize = "7,5";
    return exported(file, facts);
}

// The record signed twice, the cuff's value at the 5-minute mark marked as an artefact.
Record signedWithAnArtefact()
{
    // The marks and signatures are added after the export, so unlike the other facts they do not
    // pass through the supplement's file format.
    Record record = recordWithEverything();
    const QDateTime marked = prague(16, 10, 5);
    // From sample 30 to sample 30, so one sample alone: 300 s after the start, which is a 5-minute
    // mark and therefore shows both among the single values and in the trend.
    record.facts.artefacts = {
        {1, 30, 30, {VitalSign::SYS, VitalSign::DIA}, "manžeta", marked, "novakova", std::nullopt}};
    // The two signatures differ in time, file name and first digest, so a test can tell which one
    // a document came from. Each digest is 64 hex digits, the length of a SHA-256.
    for (int i = 1; i <= 2; ++i)
        record.facts.signOffs.append(
            {"novakova", prague(16, 10, 5 * i).toOffsetFromUtc(3600), "CN=MUDr. Nováková",
             i == 1 ? "zaznam.podepsano.pdf" : "zaznam.podepsano-2.pdf",
             QByteArray(64, i == 1 ? 'a' : 'b'), QByteArray(64, 'c'), QByteArray(64, 'd')});
    return record;
}

// Makes the bundle in its default kind. A refusal gives an empty object and a warning with the
// reason, so the comparisons of the calling test fail and its log says why.
QJsonObject bundleOf(const Record& record)
{
    QString reason;
    const std::optional<QByteArray> bytes = fhirBundle(record, madeAt, &reason);
    if (!bytes)
        qWarning() << "bundle refused:" << reason;
    return bytes ? QJsonDocument::fromJson(*bytes).object() : QJsonObject();
}

// The resources keep the order they have in the bundle, and the tests rely on it when they take
// one by its index. A bundle without entries gives an empty list.
QVector<QJsonObject> resourcesOf(const QJsonObject& bundle, const QString& type)
{
    QVector<QJsonObject> found;
    for (const QJsonValue& entry : bundle["entry"].toArray())
        if (entry["resource"]["resourceType"].toString() == type)
            found << entry["resource"].toObject();
    return found;
}

// Gives the first LOINC code, or a null string that matches no code. Single values and the trend
// of a sign can share a code, so callers also look for valueSampledData to tell them apart.
QString loincOf(const QJsonObject& resource)
{
    for (const QJsonValue& coding : resource["code"]["coding"].toArray())
        if (coding["system"].toString() == "http://loinc.org")
            return coding["code"].toString();
    return QString();
}

// The test server of tools/fhir-check on the loopback address, for as long as it lives.
class LoopbackFhirServer
{
public:
    // The server prints its port as its first line, and reading that line also tells that it has
    // started. If nothing comes within 60 s, or it is no number, the port stays 0, which the tests
    // check for before they go on.
    explicit LoopbackFhirServer(const QStringList& options = {}) : options(options)
    {
        // Error output goes straight to the test's own, so that only the port can arrive on the
        // channel read below.
        node.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        node.start(VELMORA_NODE, QStringList{VELMORA_FHIR_SERVER} + options);
        if (node.waitForReadyRead(60000))
            port = node.readLine().trimmed().toInt();
    }
    ~LoopbackFhirServer()
    {
        // The process has to be gone before the QProcess member is destroyed, hence the wait after
        // the kill.
        node.kill();
        node.waitForFinished();
    }
    QString address() const { return QString("http://127.0.0.1:%1/").arg(port); }
    // How many resources of the type the server holds.
    int count(const QString& type)
    {
        QNetworkAccessManager network;
        // The type is appended to the address as a path, which in FHIR is a search over that type;
        // the answer is a bundle with its total.
        QNetworkRequest request(QUrl(address() + type));
        // A server started with a token asks for it here too, so it is taken from the options the
        // server got: the value after "--token".
        if (const int at = options.indexOf("--token"); at >= 0)
            request.setRawHeader("Authorization", "Bearer " + options.value(at + 1).toUtf8());
        QNetworkReply* reply = network.get(request);
        // The request only runs while events are handled, so a local loop turns until the reply
        // has finished, whether it succeeded or not.
        QEventLoop waiting;
        QObject::connect(reply, &QNetworkReply::finished, &waiting, &QEventLoop::quit);
        waiting.exec();
        // An answer without a total gives -1, so a failed request is not mistaken for a server
        // that holds nothing.
        const int total = QJsonDocument::fromJson(reply->readAll()).object()["total"].toInt(-1);
        delete reply;
        return total;
    }

    const QStringList options;
    QProcess node;
    int port = 0;
};

// The history window of a record, shown, with every answer of "FHIR" and "Odeslat" kept.
struct ShownHistory
{
    QMainWindow window;
    Ui_History ui;
    // One pair for each answer: whether it was done, and the message for the user.
    QVector<std::pair<bool, QString>> told;

    bool open(const QString& recordPath)
    {
        if (!ui.setupUi(&window, recordPath))
            return false;
        // The handler holds this, so the struct has to stay where it is for as long as the window
        // can still answer.
        ui.reportFhir = [this](bool done, const QString& message) { told.append({done, message}); };
        window.show();
        // Mouse clicks are sent to the buttons next, so the window has to be on the screen first.
        return QTest::qWaitForWindowExposed(&window);
    }

    // Finds the button by its object name, not by its text; null if the window has none of that
    // name.
    QPushButton* button(const char* name) const { return window.findChild<QPushButton*>(name); }
};

// The checker's verdict on the bundle, as its exit status and what it printed.
struct Verdict
{
    // -1 stands for a checker that could not run to its end; 0 is a pass and 1 is what the tests
    // expect for a bundle with faults.
    int status = -1;
    QString faults;
};

Verdict checked(const QByteArray& bundle)
{
    // The folder is removed with its file on return, so it has to outlive the checker's run.
    QTemporaryDir dir;
    const QString path = dir.filePath("bundle.json");
    if (!dir.isValid() || !writeFile(path, bundle))
        return {};
    QProcess checker;
    checker.start(VELMORA_NODE, {VELMORA_FHIR_CHECKER, path});
    // Also false when the process could not be started at all, so this message covers both cases.
    if (!checker.waitForFinished(120000))
        return {-1, "the checker did not finish"};
    // The exit code means nothing after a crash, so a crash is turned into -1 and cannot pass for
    // a verdict.
    return {checker.exitStatus() == QProcess::NormalExit ? checker.exitCode() : -1,
            QString::fromUtf8(checker.readAllStandardOutput() + checker.readAllStandardError())};
}

QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

// Lets the two types be columns of test data, for addColumn() and QFETCH. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(Record)
Q_DECLARE_METATYPE(FhirBundleKind)

class FhirTest : public QObject
{
    Q_OBJECT

private slots:
    void carriesEachFactOfTheRecordApart()
    {
        const QJsonObject bundle = bundleOf(recordWithEverything());
        QCOMPARE(bundle["type"].toString(), QString("collection"));

        // The patient of the case form: the rodné číslo as the Czech national identifier, the
        // birth date and sex it gives, the name surname first.
        const QVector<QJsonObject> patients = resourcesOf(bundle, "Patient");
        QCOMPARE(patients.size(), 1);
        const QJsonObject patient = patients[0];
        // The number is sent without its slash. The month digits 52 less 50 give February and the
        // sex, which the next two comparisons check.
        QCOMPARE(patient["identifier"][1].toObject(),
                 (QJsonObject{{"use", "official"},
                              {"system", "https://ncez.mzcr.cz/fhir/sid/rcis"},
                              {"value", "7552100006"}}));
        QCOMPARE(patient["birthDate"].toString(), QString("1975-02-10"));
        QCOMPARE(patient["gender"].toString(), QString("female"));
        QCOMPARE(patient["name"][0]["family"].toString(), QString("Nováková"));
        QCOMPARE(patient["name"][0]["given"].toArray(), (QJsonArray{"Jana", "Marie"}));

        const QJsonObject encounter = resourcesOf(bundle, "Encounter").value(0);
        QCOMPARE(encounter["period"]["start"].toString(), QString("2026-12-16T23:40:00+01:00"));
        // The end is the time of the last sample, not one period after it: 23:40 and 7190 s, past
        // midnight and so on the next date.
        QCOMPARE(encounter["period"]["end"].toString(), QString("2026-12-17T01:39:50+01:00"));

        // The anaesthesia from induction to handover; intubation a part of it, with its
        // corrected time noted; the typed moment as a string.
        const QVector<QJsonObject> procedures = resourcesOf(bundle, "Procedure");
        QCOMPARE(procedures.size(), 2);
        QCOMPARE(procedures[0]["performedPeriod"]["start"].toString(),
                 QString("2026-12-16T23:42:00+01:00"));
        QCOMPARE(procedures[0]["performedPeriod"]["end"].toString(),
                 QString("2026-12-17T01:36:40+01:00"));
        QCOMPARE(procedures[1]["code"]["text"].toString(), QString("Intubace"));
        QCOMPARE(procedures[1]["performedDateTime"].toString(),
                 QString("2026-12-16T23:47:00+01:00"));
        // The original stamp of 450 s is given both as elapsed time and as clock time, the latter
        // to the minute.
        QVERIFY(procedures[1]["note"][0]["text"].toString().contains("původně 0:07:30, 23:47"));
        // Gathers the string values of the whole bundle, so an event wrongly sent as a string,
        // besides the one typed by hand, makes the comparison fail.
        const QStringList strings = [&] {
            QStringList texts;
            for (const QJsonObject& observation : resourcesOf(bundle, "Observation"))
                if (observation.contains("valueString"))
                    texts << observation["valueString"].toString();
            return texts;
        }();
        QCOMPARE(strings, QStringList{"Změna polohy"});
        QCOMPARE(procedures[0]["code"]["text"].toString(), QString("Anestezie celková"));
        QCOMPARE(procedures[0]["performer"][0]["actor"]["display"].toString(),
                 QString("MUDr. Petr Svoboda"));
        QVERIFY(procedures[0]["note"][0]["text"].toString().contains("tracheální rourka"));

        // The blood loss as an amount in ml; the weight typed, the implausible height left out.
        QStringList measured;
        // The height is searched for as well (8302-2), so that it would show up in the list if it
        // were sent. The expected list holds the blood loss before the weight, as the bundle does.
        for (const QJsonObject& observation : resourcesOf(bundle, "Observation"))
            if (observation["code"]["text"].toString() == "Krevní ztráta" ||
                loincOf(observation) == "29463-7" || loincOf(observation) == "8302-2")
                measured << observation["code"]["text"].toString() + ' ' +
                                QString::number(observation["valueQuantity"]["value"].toDouble()) +
                                ' ' + observation["valueQuantity"]["code"].toString();
        QCOMPARE(measured, (QStringList{"Krevní ztráta 350 mL", "Body weight 68 kg"}));

        // Every 5 minutes: the value the monitor did not give is unknown, the failed feed's an
        // error with its state, and the pressures come as a panel with MAP derived from it.
        QVector<QJsonObject> heartRates;
        int panels = 0;
        int means = 0;
        for (const QJsonObject& observation : resourcesOf(bundle, "Observation")) {
            // The trends carry the codes of the single values and would be counted among them.
            if (observation.contains("valueSampledData"))
                continue;
            panels += loincOf(observation) == "85354-9";
            means += loincOf(observation) == "8478-0";
            if (loincOf(observation) == "8867-4")
                heartRates << observation;
        }
        const QVector<QJsonObject>& rates = heartRates;
        // Two hours hold 24 marks, from 0:00 to 1:55.
        QCOMPARE(rates.size(), 24);
        QCOMPARE(panels, 24);
        // One fewer than the panels: at the 0:10 mark the feed had failed, so there are no
        // pressures to derive a mean from.
        QCOMPARE(means, 23);
        QCOMPARE(rates[0]["valueQuantity"]["code"].toString(), QString("/min"));
        // Mark 1 is sample 30, where the heart rate alone was zero; mark 2 is sample 60, the first
        // of the failed feed.
        QCOMPARE(rates[1]["dataAbsentReason"]["coding"][0]["code"].toString(), QString("unknown"));
        QCOMPARE(rates[2]["dataAbsentReason"]["coding"][0]["code"].toString(), QString("error"));
        QCOMPARE(rates[2]["dataAbsentReason"]["text"].toString(),
                 QString("Soubor monitoru chyběl – zaznamenány nuly"));
        QCOMPARE(rates[2]["effectiveDateTime"].toString(), QString("2026-12-16T23:50:00+01:00"));

        // The whole trend of each sign in one run: a value per sample, "E" where there was none.
        int trends = 0;
        for (const QJsonObject& observation : resourcesOf(bundle, "Observation")) {
            if (!observation.contains("valueSampledData"))
                continue;
            ++trends;
            const QStringList data = observation["valueSampledData"]["data"].toString().split(' ');
            QCOMPARE(data.size(), 720);
            QCOMPARE(data.mid(60, 6), QString("E E E E E E").split(' '));
            // The samples on either side of the failure keep their values, so the gap is exactly
            // as long as the failure.
            QVERIFY(data[59] != "E" && data[66] != "E");
            // SampledData gives its period in milliseconds, so 10 s are 10000.
            QCOMPARE(observation["valueSampledData"]["period"].toInt(), 10000);
        }
        // Heart rate, both pressures, SpO2 and ETCO2. The count also makes sure that the loop
        // above has compared something.
        QCOMPARE(trends, 5);

        // Each dose in its unit; the concentration of a volatile agent in "%".
        const QVector<QJsonObject> given = resourcesOf(bundle, "MedicationAdministration");
        QCOMPARE(given.size(), 3);
        // The typed "500 ml" is split into number and unit, and the unit takes its UCUM spelling.
        QCOMPARE(given[0]["dosage"]["dose"].toObject(),
                 (QJsonObject{{"value", 500},
                              {"unit", "mL"},
                              {"system", "http://unitsofmeasure.org"},
                              {"code", "mL"}}));
        QCOMPARE(given[1]["medicationCodeableConcept"]["text"].toString(), QString("Sevofluran"));
        QCOMPARE(given[1]["dosage"]["dose"]["code"].toString(), QString("%"));
        QCOMPARE(given[1]["dosage"]["dose"]["value"].toDouble(), 2.0);
        // The corrected stamp of 30 s counts as the time of giving; the first one, 100 s, is left
        // to the note.
        QCOMPARE(given[2]["effectiveDateTime"].toString(), QString("2026-12-16T23:40:30+01:00"));
        QVERIFY(given[2]["note"][0]["text"].toString().contains("původně 0:01:40"));

        // Where it came from: this program, and the record file by its content.
        const QJsonObject provenance = resourcesOf(bundle, "Provenance").value(0);
        QCOMPARE(provenance["recorded"].toString(), QString("2026-12-17T08:00:00+01:00"));
        // Provenance points at each other resource of the bundle but not at itself, hence one less
        // than the entries.
        QCOMPARE(provenance["target"].toArray().size(), bundle["entry"].toArray().size() - 1);
        QVERIFY(provenance["entity"][0]["what"]["identifier"]["value"].toString().startsWith(
            "ni:///sha-256;"));
    }

    void aSelectorNobodyChoseIsSaidNotTakenForItsEntry()
    {
        Record record = recordWithEverything();
        // Entry 1 is the dose in "%" and entry 2 the one in mg. The infusion comes first, so they
        // have the same indices among the resources.
        record.facts.logEntries[1].unitNeverChosen = true;
        record.facts.logEntries[2].drugNeverChosen = true;
        const QVector<QJsonObject> given =
            resourcesOf(bundleOf(record), "MedicationAdministration");
        // Without a chosen unit an amount has no meaning as a quantity, so it may appear only as
        // text in the note.
        QVERIFY(!given[1].contains("dosage"));
        QCOMPARE(given[1]["note"][0]["text"].toString(),
                 QString("Množství: 2 (jednotka nevybrána)"));
        QCOMPARE(given[2]["medicationCodeableConcept"]["text"].toString(),
                 QString("Propofol (lék nevybrán)"));
    }

    void theSameRecordGivesTheSameIdentifiers()
    {
        const Record record = recordWithEverything();
        const QByteArray first = *fhirBundle(record, madeAt);
        // Made three days later, so identifiers that depended on the time of making would differ
        // here.
        const QByteArray later = *fhirBundle(record, madeAt.addDays(3));
        // Finds the addresses of the entries and the references to them alike, so the comparison
        // covers the links between resources too.
        const QRegularExpression addresses("urn:uuid:[0-9a-f-]{36}");
        QStringList inFirst;
        QStringList inLater;
        for (auto match = addresses.globalMatch(QString::fromUtf8(first)); match.hasNext();)
            inFirst << match.next().captured();
        for (auto match = addresses.globalMatch(QString::fromUtf8(later)); match.hasNext();)
            inLater << match.next().captured();
        // Two empty lists would be equal, so this makes sure that the pattern has matched
        // something.
        QVERIFY(inFirst.size() > 100);
        QCOMPARE(inLater, inFirst);
        // One address for each resource.
        const QJsonArray entries = QJsonDocument::fromJson(first).object()["entry"].toArray();
        QSet<QString> distinct;
        for (const QJsonValue& entry : entries)
            distinct.insert(entry["fullUrl"].toString());
        QCOMPARE(distinct.size(), entries.size());
    }

    void refusesWhatFhirCannotTake_data()
    {
        QTest::addColumn<bool>("timesKnown");
        QTest::addColumn<bool>("exported");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no supplement") << false << true << "Záznam nemá doplněk s hodinovými časy";
        QTest::newRow("not exported") << true << false << "Záznam ještě nebyl exportován";
    }

    void refusesWhatFhirCannotTake()
    {
        QFETCH(bool, timesKnown);
        QFETCH(bool, exported);
        QFETCH(QString, reason);
        Record record = recordWithEverything();
        // The same file without a supplement leaves the record with no clock times.
        if (!timesKnown)
            record = recordOf(record.file, std::nullopt, "bez doplňku");
        // The checksum is set at export, so an empty one is how a record that was never exported
        // looks.
        if (!exported)
            record.facts.recordSha256.clear();
        QString why;
        QVERIFY(!fhirBundle(record, madeAt, &why));
        // Only the beginning is fixed; the message may go on after it.
        QVERIFY2(why.startsWith(reason), qPrintable(why));
    }

    void bundlesPassTheChecker_data()
    {
        QTest::addColumn<Record>("record");
        QTest::addColumn<FhirBundleKind>("kind");
        QTest::newRow("everything") << recordWithEverything() << FhirBundleKind::Collection;
        QTest::newRow("everything, to send")
            << recordWithEverything() << FhirBundleKind::Transaction;
        QTest::newRow("signed, with an artefact")
            << signedWithAnArtefact() << FhirBundleKind::Collection;
        // At 10 s there are 360 samples an hour, so this makes 2160 samples, with 40 rows in each
        // log. Unlike the records above, it has a pause.
        QTest::newRow("6 hours") << hoursAt10Seconds(6 * 360, 40) << FhirBundleKind::Collection;
        QTest::newRow("24 hours") << hoursAt10Seconds(24 * 360, 50) << FhirBundleKind::Collection;
    }

    // A signed record names each signed PDF by its name and SHA-256, the last one current; a
    // value marked as an artefact keeps its value with the mark's reason, and leaves its trend.
    void aSignedRecordNamesItsPdfsAndArtefactsTheirReason()
    {
        const QJsonObject bundle = bundleOf(signedWithAnArtefact());
        const QVector<QJsonObject> documents = resourcesOf(bundle, "DocumentReference");
        QCOMPARE(documents.size(), 2);
        QCOMPARE(documents[0]["status"].toString(), QString("superseded"));
        QCOMPARE(documents[1]["status"].toString(), QString("current"));
        const QJsonObject attachment =
            documents[1]["content"].toArray()[0].toObject()["attachment"].toObject();
        QCOMPARE(attachment["title"].toString(), QString("zaznam.podepsano-2.pdf"));
        QCOMPARE(attachment["contentType"].toString(), QString("application/pdf"));
        // The digest of 64 times "b" is 32 bytes of 0xBB, written in base64 for URLs without its
        // padding, which makes 43 characters.
        QCOMPARE(documents[1]["identifier"].toArray().last().toObject()["value"].toString(),
                 "ni:///sha-256;" + QString(QByteArray::fromHex(QByteArray(64, 'b'))
                                                .toBase64(QByteArray::Base64UrlEncoding |
                                                          QByteArray::OmitTrailingEquals)));
        QCOMPARE(documents[1]["date"].toString(), QString("2026-12-16T10:10:00+01:00"));

        int notes = 0;
        int trends = 0;
        for (const QJsonObject& observation : resourcesOf(bundle, "Observation")) {
            // An observation without a note gives an empty string here, as Qt returns an undefined
            // value for a missing element.
            const QString note =
                observation["note"].toArray().first().toObject()["text"].toString();
            if (note == "Artefakt: manžeta") {
                ++notes;
                QCOMPARE(observation["effectiveDateTime"].toString(),
                         QString("2026-12-16T23:45:00+01:00"));
            }
            // The count is raised inside the condition, after the other two have held, and is
            // never zero there, so it does not affect the outcome.
            if (observation.contains("valueSampledData") &&
                observation["code"].toObject()["text"].toString() == "SYS" && ++trends)
                QCOMPARE(
                    observation["valueSampledData"].toObject()["data"].toString().split(' ').value(
                        30),
                    QString("E"));
        }
        QCOMPARE(notes, 1); // the blood pressure panel of the 5-minute mark at 0:05
        QCOMPARE(trends, 1);
    }

    void bundlesPassTheChecker()
    {
        QFETCH(Record, record);
        QFETCH(FhirBundleKind, kind);
        const std::optional<QByteArray> bundle = fhirBundle(record, madeAt, nullptr, kind);
        QVERIFY(bundle);
        const Verdict verdict = checked(*bundle);
        QVERIFY2(verdict.status == 0, qPrintable(verdict.faults.left(4000)));
    }

    void aLiveMadeRecordPassesTheChecker()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // The session asks the lambda for the time and gets this variable by reference, so time
        // moves only when the test moves it.
        QDateTime now(QDate(2026, 12, 16), QTime(9, 30), Qt::UTC);
        RecordingSession session(folder.path(), 5, exampleRecord().ventilation,
                                 [&now] { return now; });
        // A QVERIFY in here returns from the lambda alone: a failed write is reported, but the
        // test goes on.
        const auto writeMonitor = [&](const QByteArray& line) {
            QVERIFY(writeFile(folder.filePath("AS3DataExport.csv"),
                              "Time,ECG_HR,NIBP_Systolic,NIBP_Diastolic,NIBP_Mean,SpO2,ET_CO2\r\n" +
                                  line));
        };
        // The monitor's file is there before the session starts and stays the same, so each tick
        // finds the same values.
        writeMonitor("10:00:00,72,120,80,93,98,35\r\n");
        session.start();
        for (int i = 0; i < 12; ++i) {
            now = now.addSecs(5);
            session.tick();
        }
        QVERIFY(session.addEvent("Intubace"));
        // The order is that of a user at the form: the row is begun first, then its unit and drug
        // are chosen, and the amount is typed last.
        for (const LogChange& change :
             {LogChange::begin(LogEntry::Drugs, 0),
              LogChange::choose(0, LogBookEntry::UnitSelector, 1, true),
              LogChange::choose(0, LogBookEntry::DrugSelector, 4, true),
              LogChange::type(LogEntry::Drugs, 0, LogBookEntry::DrugAmount, "150")})
            QVERIFY(session.changeLog(change));
        now = now.addSecs(5);
        session.tick();
        QString reason;
        const std::optional<QString> path = session.exportRecord(&reason);
        QVERIFY2(path, qPrintable(reason));
        const std::optional<Record> record = readRecordAt(*path, &reason);
        // A record can be read even when its supplement is refused, so timesKnown is checked as
        // well; without clock times fhirBundle() would refuse it.
        QVERIFY2(record && record->timesKnown, qPrintable(reason + record->supplementRefusal));

        const std::optional<QByteArray> bundle = fhirBundle(*record, madeAt, &reason);
        QVERIFY2(bundle, qPrintable(reason));
        const QJsonObject read = QJsonDocument::fromJson(*bundle).object();
        QCOMPARE(resourcesOf(read, "MedicationAdministration").size(), 1);
        const Verdict verdict = checked(*bundle);
        QVERIFY2(verdict.status == 0, qPrintable(verdict.faults.left(4000)));
    }

    // So that a checker that passes everything is noticed: each fault it must find.
    void brokenBundlesFailTheChecker_data()
    {
        // The first column picks the branch that breaks the bundle, the second is a piece of what
        // the checker must then print.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("said");
        QTest::newRow("missing status") << "status"
                                        << "status";
        QTest::newRow("wrong code system") << "system"
                                           << "without its LOINC code";
        QTest::newRow("time without offset") << "offset"
                                             << "without its offset";
        QTest::newRow("SampledData of the wrong length") << "sampled"
                                                         << "SampledData holds";
        QTest::newRow("unresolved reference") << "reference"
                                              << "resolves to no entry";
    }

    void brokenBundlesFailTheChecker()
    {
        QFETCH(QString, fault);
        QFETCH(QString, said);
        QJsonObject bundle = bundleOf(recordWithEverything());
        QJsonArray entries = bundle["entry"].toArray();
        // Goes through the heart rates until one takes the fault, breaks that one and stops, so
        // the bundle has a single fault to be found.
        for (int i = 0; i < entries.size(); ++i) {
            QJsonObject entry = entries[i].toObject();
            QJsonObject resource = entry["resource"].toObject();
            if (resource["resourceType"] != "Observation" || loincOf(resource) != "8867-4")
                continue;
            // The length fault needs the trend; the other four need a single value. An observation
            // of the wrong sort is passed over by the last branch.
            const bool trend = resource.contains("valueSampledData");
            if (fault == "status" && !trend) {
                resource.remove("status");
            } else if (fault == "system" && !trend) {
                // Qt hands out copies of nested JSON values, so each level is taken out, changed
                // and put back from the inside outwards.
                QJsonObject code = resource["code"].toObject();
                QJsonArray codings = code["coding"].toArray();
                QJsonObject coding = codings[0].toObject();
                coding["system"] = "http://snomed.info/sct";
                codings[0] = coding;
                code["coding"] = codings;
                resource["code"] = code;
            } else if (fault == "offset" && !trend) {
                // The time of the first mark as it was, with only its offset missing.
                resource["effectiveDateTime"] = "2026-12-16T23:40:00";
            } else if (fault == "sampled" && trend) {
                QJsonObject sampled = resource["valueSampledData"].toObject();
                // Drops the first value and leaves 719 of 720, so the data no longer fits what the
                // rest of the resource says.
                sampled["data"] = sampled["data"].toString().section(' ', 1);
                resource["valueSampledData"] = sampled;
            } else if (fault == "reference" && !trend) {
                resource["subject"] = QJsonObject{{"reference", "urn:uuid:nowhere"}};
            } else {
                continue;
            }
            entry["resource"] = resource;
            entries[i] = entry;
            break;
        }
        bundle["entry"] = entries;
        const Verdict verdict = checked(compact(bundle));
        // Exactly 1, as -1 would mean that the checker had not run. The text is compared too,
        // since a process can also end with 1 for other reasons.
        QCOMPARE(verdict.status, 1);
        QVERIFY2(verdict.faults.contains(said), qPrintable(verdict.faults.left(4000)));
    }

    void theHistoryWindowSavesTheBundleBesideTheRecord()
    {
        const QString recordPath = exportedInto(records());
        ShownHistory history;
        QVERIFY(history.open(recordPath));
        QPushButton* button = history.button("Fhir");
        QVERIFY(button && button->isVisible());
        QCOMPARE(button->text(), QString("FHIR"));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(history.told.size(), 1);
        QVERIFY2(history.told[0].first, qPrintable(history.told[0].second));
        // The bundle takes the record's name with its ending replaced and lies in the same folder.
        const QString saved = records().filePath("zaznam.fhir.json");
        QVERIFY(history.told[0].second.contains(QDir::toNativeSeparators(saved)));
        QFile bundle(saved);
        QVERIFY(bundle.open(QIODevice::ReadOnly));
        QCOMPARE(
            resourcesOf(QJsonDocument::fromJson(bundle.readAll()).object(), "Procedure").size(), 2);

        // A record shown without its supplement has no clock times: it says so, writes nothing.
        QVERIFY(QFile::remove(saved));
        // Removed while the record itself stays, so the second window can still open it but knows
        // no clock times.
        QVERIFY(QFile::remove(supplementPathFor(recordPath)));
        ShownHistory withoutTimes;
        QVERIFY(withoutTimes.open(recordPath));
        QTest::mouseClick(withoutTimes.button("Fhir"), Qt::LeftButton);
        QCOMPARE(withoutTimes.told.size(), 1);
        QVERIFY(!withoutTimes.told[0].first);
        QVERIFY2(withoutTimes.told[0].second.contains("Záznam nemá doplněk s hodinovými časy"),
                 qPrintable(withoutTimes.told[0].second));
        // The first bundle was removed above, so one found here could only come from the second
        // click.
        QVERIFY(!QFile::exists(saved));
    }

    // Qt Test calls this before each test function, and again before each row of its data.
    void init()
    {
        // The settings a test writes, and no others.
        QVERIFY(settings.isValid());
        // Replacing the folder deletes the previous one with its files, so no test sees the
        // records of another.
        recordsDir = std::make_unique<QTemporaryDir>();
        QVERIFY(records().isValid());
        // Child processes inherit the environment, so the report program reads the same settings
        // as the window in this process. Both search paths lead into the temporary folder, which
        // keeps the machine's own settings out.
        qputenv("XDG_CONFIG_HOME", settings.filePath("user").toUtf8());
        qputenv("XDG_CONFIG_DIRS", settings.filePath("system").toUtf8());
    }

    void sendingTwiceStoresEachResourceOnce()
    {
        LoopbackFhirServer server({"--token", "tajne"});
        QVERIFY(server.port > 0);
        // The file ends in a newline that the server's token does not have, so the sending
        // succeeds only if the newline is left out.
        QVERIFY(writeFile(settings.filePath("token"), "tajne\n"));
        configure("[fhir]\nserver=" + server.address() +
                  "\ntokenFile=" + settings.filePath("token") + "\n");
        const QString recordPath = exportedInto(records());
        // Only the record's bytes are compared. The supplement is listed by name alone, since its
        // send log grows with each sending.
        const QByteArray filesBefore = filesOf(records(), {"zaznam.csv"});

        for (int send = 0; send < 2; ++send) {
            const Sent sent = velmoraReport({"--send", recordPath});
            QVERIFY2(sent.status == 0, qPrintable(sent.err));
            QVERIFY2(sent.out.contains("Záznam odeslán na server FHIR"), qPrintable(sent.out));
        }
        // Each sending is in the supplement's send log, the record file untouched.
        const QVector<SendingLogEntry> log = sendLogOf(recordPath);
        QCOMPARE(log.size(), 2);
        for (const SendingLogEntry& sending : log) {
            QVERIFY(sending.accepted);
            QCOMPARE(sending.destination, server.address());
            QVERIFY2(sending.answer.contains("Záznam odeslán na server FHIR"),
                     qPrintable(sending.answer));
            QVERIFY(sending.sentAt.isValid());
        }
        // Made here from the same record, to know how many observations the server should hold
        // after one sending.
        const QJsonObject bundle = bundleOf(recordWithEverything());
        // Still one after two sendings: the identifiers stay the same for the same record, so the
        // second sending meets the resources of the first.
        QCOMPARE(server.count("Patient"), 1);
        QCOMPARE(server.count("Observation"), resourcesOf(bundle, "Observation").size());
        QCOMPARE(server.count("MedicationAdministration"), 3);
        QCOMPARE(server.count("Procedure"), 2);
        QCOMPARE(filesOf(records(), {"zaznam.csv"}), filesBefore);
    }

    void aRefusingOrAbsentServerIsSaidAndLogged_data()
    {
        QTest::addColumn<QStringList>("serverOptions");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("said");
        QTest::newRow("unreachable") << QStringList() << false << "Server FHIR není dostupný";
        QTest::newRow("server error") << QStringList{"--status", "500"} << true
                                      << "Server FHIR záznam odmítl (HTTP 500): Zkušební odmítnutí";
        QTest::newRow("refused") << QStringList{"--status", "422"} << true
                                 << "Server FHIR záznam odmítl (HTTP 422)";
        // The server wants a token and the settings name none.
        QTest::newRow("no token") << QStringList{"--token", "tajne"} << true
                                  << "Server FHIR záznam odmítl (HTTP 401): Bez oprávnění";
    }

    void aRefusingOrAbsentServerIsSaidAndLogged()
    {
        QFETCH(QStringList, serverOptions);
        QFETCH(bool, reachable);
        QFETCH(QString, said);
        // Stays empty for the unreachable case. Otherwise the server is built in place, as it
        // cannot be copied, and lives until the test ends.
        std::optional<LoopbackFhirServer> server;
        if (reachable) {
            server.emplace(serverOptions);
            QVERIFY(server->port > 0);
        }
        // Nothing listens on port 9 of the loopback address.
        configure("[fhir]\nserver=" + (server ? server->address() : "http://127.0.0.1:9/") + "\n");
        const QString recordPath = exportedInto(records());
        const QByteArray filesBefore = filesOf(records(), {"zaznam.csv"});
        const Sent sent = velmoraReport({"--send", recordPath});
        QCOMPARE(sent.status, 1);
        QVERIFY2(sent.err.contains(said), qPrintable(sent.err));
        // A failed sending may change the supplement, where it is logged, but neither the record
        // nor the list of files.
        QCOMPARE(filesOf(records(), {"zaznam.csv"}), filesBefore);
        const QVector<SendingLogEntry> log = sendLogOf(recordPath);
        // The refusal is logged as well, with the same words the user was given.
        QCOMPARE(log.size(), 1);
        QVERIFY(!log[0].accepted);
        QVERIFY2(log[0].answer.contains(said), qPrintable(log[0].answer));
    }

    void theHistoryWindowSendsWithoutWaitingForTheServer()
    {
        LoopbackFhirServer server;
        QVERIFY(server.port > 0);
        configure("[fhir]\nserver=" + server.address() + "\n");
        ShownHistory history;
        QVERIFY(history.open(exportedInto(records())));
        QPushButton* send = history.button("Send");
        QVERIFY(send && send->isVisible());
        QCOMPARE(send->text(), QString("Odeslat"));
        QTest::mouseClick(send, Qt::LeftButton);
        // Sending runs beside the window: it is back at once, the button waiting for the answer.
        QVERIFY(history.told.isEmpty());
        QVERIFY(!send->isEnabled());
        // The answer arrives through the event loop, which this macro keeps turning while it
        // waits, for at most 60 s.
        QTRY_COMPARE_WITH_TIMEOUT(history.told.size(), 1, 60000);
        QVERIFY2(history.told[0].first, qPrintable(history.told[0].second));
        QVERIFY(send->isEnabled());
        QCOMPARE(server.count("MedicationAdministration"), 3);
        QCOMPARE(sendLogOf(records().filePath("zaznam.csv")).size(), 1);

        // Without a server in the settings it says where to set one.
        configure("");
        // The window was opened while a server was set, so this passes only if the settings are
        // read anew at the click.
        QTest::mouseClick(send, Qt::LeftButton);
        QCOMPARE(history.told.size(), 2);
        QVERIFY(!history.told[1].first);
        QVERIFY2(history.told[1].second.contains("[fhir]"), qPrintable(history.told[1].second));
    }

    void velmoraReportWritesTheBundleBesideNothingElse()
    {
        const QString recordPath = exportedInto(records());
        const QString out = records().filePath("zaznam.fhir.json");
        const Sent written = velmoraReport({"--fhir", out, recordPath});
        QCOMPARE(written.status, 0);
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The bundle holds a patient's data, so neither the group nor others may read the file.
        QCOMPARE(file.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        const QJsonObject bundle = QJsonDocument::fromJson(file.readAll()).object();
        QCOMPARE(resourcesOf(bundle, "MedicationAdministration").size(), 3);
        // The record, its supplement and the bundle, and no temporary file left beside them.
        QCOMPARE(QDir(records().path()).entryList(QDir::Files).size(), 3);

        // Without its supplement the clock times are unknown: nothing is written, and it says why.
        QVERIFY(QFile::remove(supplementPathFor(recordPath)));
        // The first bundle has to go, or the last check could not tell whether the refused run had
        // written one.
        QVERIFY(QFile::remove(out));
        const Sent refused = velmoraReport({"--fhir", out, recordPath});
        QCOMPARE(refused.status, 1);
        QVERIFY2(refused.err.contains("Záznam nemá doplněk s hodinovými časy"),
                 qPrintable(refused.err));
        QVERIFY(!QFile::exists(out));
    }

private:
    // Shared by all tests of the run, so a settings file written by one stays until another calls
    // configure().
    QTemporaryDir settings;
    // A folder of records of the test's own.
    std::unique_ptr<QTemporaryDir> recordsDir;
    // Valid only after init() has made the folder.
    const QTemporaryDir& records() const { return *recordsDir; }

    // Replaces the whole file, so an empty text leaves no server set. A QVERIFY that fails in here
    // is reported but does not stop the calling test.
    void configure(const QString& text)
    {
        QVERIFY(QDir().mkpath(settings.filePath("user/velmora")));
        QVERIFY(writeFile(settings.filePath("user/velmora/velmora.conf"), text.toUtf8()));
    }

    // The record with everything, exported into folder with its supplement; its path.
    static QString exportedInto(const QTemporaryDir& folder)
    {
        const Record record = recordWithEverything();
        const QString path = folder.filePath("zaznam.csv");
        // Written by the same function whose bytes exported() took the checksum of, and under the
        // name it put into the supplement, so the file and its supplement fit each other.
        writeFile(path, writeRecord(record.file));
        writeFile(supplementPathFor(path), writeSupplement(record.facts));
        return path;
    }

    // The names of the folder's files, and the bytes of those named, to tell that no file came or
    // went and those did not change.
    static QByteArray filesOf(const QTemporaryDir& folder, const QStringList& withBytes)
    {
        QByteArray all;
        // Sorted by name, so that two listings of an unchanged folder are equal byte for byte.
        for (const QString& name : QDir(folder.path()).entryList(QDir::Files, QDir::Name)) {
            QFile file(folder.filePath(name));
            all += name.toUtf8() + '\n';
            // A file that cannot be opened counts as "?", which differs from its earlier content
            // and so shows as a change.
            if (withBytes.contains(name))
                all += file.open(QIODevice::ReadOnly) ? file.readAll() : "?";
        }
        return all;
    }

    // Reads the record afresh from disk, as the log is written there by another process or by the
    // window. An unreadable record gives an empty log, which the size checks then catch.
    static QVector<SendingLogEntry> sendLogOf(const QString& recordPath)
    {
        const std::optional<Record> record = readRecordAt(recordPath);
        return record ? record->facts.sendLog : QVector<SendingLogEntry>();
    }

    struct Sent
    {
        // Stays -1 when the program did not start or finish, so it matches neither the 0 of
        // success nor the 1 of a refusal.
        int status = -1;
        QString out;
        QString err;
    };

    static Sent velmoraReport(const QStringList& arguments)
    {
        QProcess report;
        report.start(VELMORA_REPORT, arguments);
        // Waiting here stops this process's event loop, which does no harm to sending, as the test
        // server is a process of its own.
        if (!report.waitForFinished(120000))
            return {};
        return {report.exitCode(), QString::fromUtf8(report.readAllStandardOutput()),
                QString::fromUtf8(report.readAllStandardError())};
    }
};

// Makes the application object that the window tests need. The .moc file is included after it
// because a class with Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(FhirTest)
#include "tst_fhir.moc"
