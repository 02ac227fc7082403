// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "record/artefacts.h"
#include "record/audittrail.h"
#include "record/casefacts.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// The record supplement: what the record file cannot hold, kept beside it in a small JSON file of
// the same base name (Export/X.csv, Export/X.json). It names its record file and holds the
// SHA-256 of its bytes, so it never attaches to another record or to an edited one. The README's
// section "Record supplement" describes the file.

// Why a sample was taken while the monitor's export gave nothing new; each state has one name in
// the file.
enum class FeedState
{
    Missing,         // "missing": there was no export file
    Unreadable,      // "unreadable": the file could not be opened or read
    HeaderOnly,      // "headerOnly": the file held only its header
    LineNotReadable, // "lineNotReadable": its last line could not be read
    Stale            // "stale": the file had not changed for too long
};

// The name of the state in the file, and the state of a name; nullopt for any other name.
QString feedStateName(FeedState state);
std::optional<FeedState> feedStateNamed(const QString& name);
// What a sample taken in the state is, as every view and file made for people says it in Czech.
QString feedStateText(FeedState state);

// When something happened: recording time in whole seconds from the first sample, hours
// included, and the wall-clock time with its offset from UTC.
struct SupplementStamp
{
    qint64 elapsedSeconds = 0;
    QDateTime clockTime;

    bool operator==(const SupplementStamp& other) const;
    bool operator!=(const SupplementStamp& other) const { return !(*this == other); }
};

// The stamp's clock time in local time with the offset from UTC it had then, as the file holds it.
SupplementStamp withLocalOffset(const SupplementStamp& stamp);

// A run of the recording between Start and Stop (a run continued after crash recovery counts as a
// new one): the index of its first sample and the wall-clock time that sample was taken.
struct SupplementRun
{
    int firstSample = 0;
    QDateTime firstSampleTime;

    bool operator==(const SupplementRun& other) const;
};

// The samples first to last, both included, were taken while the monitor feed had failed.
struct FeedFailure
{
    int first = 0;
    int last = 0;
    FeedState state = FeedState::Missing;

    bool operator==(const FeedFailure& other) const;
};

// A moment on the time axis: name is the moment chosen ("Indukce", …, "Jiná…"), text what was
// typed for "Jiná…" and "Jiná ztráta" and empty otherwise. original is the stamp before a
// correction. A loss of fluid ("Krevní ztráta", …) has the amount lost in ml.
struct RecordEvent
{
    QString name;
    QString text;
    SupplementStamp stamp;
    std::optional<SupplementStamp> original;
    std::optional<double> amountMl = std::nullopt;

    bool operator==(const RecordEvent& other) const;
};

// A committed entry of the infusion or drug log. id names it for the record's life and is never
// given to another entry of the record; row is the row of the window's table it was logged in, a
// fact kept beside it. fields are its texts as the table holds them: an infusion's name and
// amount, a drug's unit, drug and amount. inRecord says whether the record file holds the entry (it
// leaves out an infusion without amount and a drug without amount). original is the stamp before a
// correction. For a drug, unitNeverChosen and drugNeverChosen say that its selector still shows
// the first entry because nobody chose one; both are false for an infusion.
struct LogEntry
{
    enum Table
    {
        Infusions,
        Drugs
    };

    qint64 id = 0; // from 1
    Table table = Infusions;
    int row = 0;
    QStringList fields;
    bool inRecord = false;
    SupplementStamp stamp;
    std::optional<SupplementStamp> original;
    bool unitNeverChosen = false;
    bool drugNeverChosen = false;

    // The rows of each of the window's log tables, and the fields of an entry of each.
    static constexpr int logTableRows = 50;
    static int fieldCount(Table table) { return table == Infusions ? 2 : 3; }

    bool operator==(const LogEntry& other) const;
};

// One sending of the record to the hospital's server: when, where to (the address alone, never a
// token), whether the server took it, and what it answered, in the words the user was shown.
struct SendingLogEntry
{
    QDateTime sentAt;
    QString destination;
    bool accepted = false;
    QString answer;

    bool operator==(const SendingLogEntry& other) const;
};

// A sign-off of the record: who signed its printed record (the workstation's login) and when, the
// signing certificate's subject, the signed PDF beside the record (its file name, without a
// folder, and the SHA-256 of its bytes), and contentSha256, the SHA-256 of the supplement's bytes
// (writeSupplement) with the sign-offs, the send log and the record file's name left out, as they
// stood when signed: a later change of the record's facts no longer hashes to it. SHA-256 values
// are 64 lowercase hex digits.
struct SignOff
{
    QString signer;
    QDateTime clockTime;
    QString certificateSubject;
    QString pdfFileName;
    QByteArray pdfSha256;
    QByteArray contentSha256;
    // The SHA-256 of the record file the PDF was printed from. A later export of the recording
    // carries the sign-offs of the earlier one, whose PDFs name that export's record file; empty
    // in a sign-off kept before this was, which is of the record file beside it.
    QByteArray recordSha256;

    bool operator==(const SignOff& other) const;
};

struct RecordSupplement
{
    static constexpr const char* formatName = "velmora-record-supplement";
    // Raised only when a reader of this version would misread a newer file; a field added that
    // it may pass over keeps the version.
    // Version 1 kept the log by table row ("logRows", rows 0 to 49); version 2 keeps entries by id
    // ("logEntries"), and both are read.
    static constexpr int formatVersion = 2;
    // More events than anyone makes in one operation; a file with more is refused.
    static constexpr int mostEvents = 10000;

    QString recordFileName;   // the record file's name, without its folder
    QByteArray recordSha256;  // of the record file's bytes, 64 lowercase hex digits
    int utcOffsetSeconds = 0; // of local time when the recording began
    int refreshPeriodSeconds = 1;
    QVector<SupplementRun> runs;       // by first sample, ascending
    QVector<FeedFailure> feedFailures; // by first sample, ascending, apart
    QVector<RecordEvent> events;       // in the order they were made
    QVector<LogEntry> logEntries;      // by id, ascending
    // The patient and the case ("case", left out while nothing is known). A part that cannot be
    // read is left empty and costs no other fact.
    CaseFacts caseFacts;
    // The audit trail ("changes") in the order made, and the events taken off the time axis
    // ("removedEvents"), kept so the printed record can show them struck through; both left out
    // while empty.
    QVector<RecordChange> changes;
    QVector<RecordEvent> removedEvents;
    // Every sending of the record to the hospital's server, in order ("sendLog", left out while
    // empty).
    QVector<SendingLogEntry> sendLog;
    // Every sign-off of the record, oldest first ("signOffs", left out while there is none).
    QVector<SignOff> signOffs;
    // Values marked as artefacts, by id ascending, withdrawn ones kept ("artefacts", left out
    // while there are none).
    QVector<ArtefactMark> artefacts;

    // When sample index was taken: the time of its run's first sample and one refresh period for
    // each sample since, in that run's offset from UTC; invalid before the first run.
    QDateTime clockTimeOfSample(int index) const;
    // Whether sample index was taken while the feed had failed, and in which state.
    bool sampleFeedFailed(int index, FeedState* state = nullptr) const;

    // The recording marks each sample as it is taken, in order: a sample with a failed feed
    // lengthens the last range when it follows it in the same state and opens a new one otherwise;
    // a good sample (nullopt) changes nothing. A sample at or before the end of the last range is
    // already marked and changes nothing either.
    void appendSampleState(int index, std::optional<FeedState> state);
    // Marks the samples first to last, both included, as taken while the feed had failed in
    // state, as a failure found late marks the samples it reaches back to: a good sample takes
    // the state, one failed in another state keeps its own, and ranges of one state that come to
    // touch are joined. Gives the first sample whose state changed; nullopt when none did.
    std::optional<int> markSamples(int first, int last, FeedState state);

    // Whether it fits a record of sampleCount samples: every run starts and every failure range
    // and artefact mark ends at a sample the record holds, and every stamp, original ones too, lies
    // from 0 to the elapsed time of the last sample, (sampleCount - 1) × refreshPeriodSeconds,
    // removed events' too. readSupplement accepts no other, so a reader may index the record's
    // samples with these.
    bool fitsSamples(int sampleCount) const;

    bool operator==(const RecordSupplement& other) const;
    bool operator!=(const RecordSupplement& other) const { return !(*this == other); }
};

// Why readSupplementFor gives no supplement: there is none beside the record, which is no fault
// of a record of another writer; and the record's bytes are not those its supplement names.
extern const char* const supplementMissingReason;
extern const char* const recordChangedReason;

// The SHA-256 of a record file's bytes, as the supplement holds it.
QByteArray recordSha256Of(const QByteArray& recordBytes);

// ISO 8601 with the time's own offset from UTC ("2026-12-16T10:15:00+01:00"), milliseconds only
// where there are any: how the supplement, and every file made from a record, write a time.
QString isoTimeText(const QDateTime& time);
// A time written so, read back; false for anything else, a time without its offset among them (it
// would depend on where it is read).
bool readIsoTime(const QJsonValue& value, QDateTime& time);

// Compact JSON in UTF-8, the same bytes for the same supplement. Times are ISO 8601 with their
// offset from UTC ("2026-12-16T10:15:00+01:00"), milliseconds only where there are any.
QByteArray writeSupplement(const RecordSupplement& supplement);

// The supplement of the record file whose bytes are recordBytes and whose samples number
// sampleCount. Refused (nullopt, and the cause in one line of Czech for the user) when the bytes
// are no JSON object, name another format, have a newer version, miss a field or hold one of the
// wrong kind or out of order, hold more than mostEvents events, belong to other record bytes
// (recordChangedReason), or
// do not fit the samples (see fitsSamples). Fields it does not know are passed over.
std::optional<RecordSupplement> readSupplement(const QByteArray& bytes,
                                               const QByteArray& recordBytes, int sampleCount,
                                               QString* reason = nullptr);

// The failed-feed state of sample index in ranges ordered as RecordSupplement::feedFailures;
// nullopt for a good sample.
std::optional<FeedState> feedStateOf(const QVector<FeedFailure>& ranges, int index);

// Parts of the file as JSON, for the recovery copy, which keeps the same facts in the same form
// until they are exported. A read gives false for anything but such a part.
QJsonArray supplementRunsJson(const QVector<SupplementRun>& runs);
QJsonArray supplementEventsJson(const QVector<RecordEvent>& events);
// A stamp and, when it was corrected, its original, as fields of object.
void addSupplementStamps(QJsonObject& object, const SupplementStamp& stamp,
                         const std::optional<SupplementStamp>& original);
bool readSupplementRuns(const QJsonValue& value, QVector<SupplementRun>& runs);
bool readSupplementEvents(const QJsonValue& value, QVector<RecordEvent>& events);
bool readSupplementStamps(const QJsonObject& object, SupplementStamp& stamp,
                          std::optional<SupplementStamp>& original);
// The artefact marks, and one of them.
QJsonArray supplementArtefactsJson(const QVector<ArtefactMark>& marks);
bool readSupplementArtefact(const QJsonValue& value, ArtefactMark& mark);
// The sign-offs.
QJsonArray supplementSignOffsJson(const QVector<SignOff>& signOffs);
bool readSupplementSignOffs(const QJsonValue& value, QVector<SignOff>& signOffs);

// Where the supplement of a record file lies: its path with ".csv" (in any case) replaced by
// ".json", or with ".json" added when it has no such ending.
QString supplementPathFor(const QString& recordPath);

// As readSupplement, for the supplement beside the record file at recordPath; also refused, with
// the cause, when there is none, a folder or a symbolic link stands in its place, it is larger
// than any supplement (64 MiB) or it cannot be read.
std::optional<RecordSupplement> readSupplementFor(const QString& recordPath,
                                                  const QByteArray& recordBytes, int sampleCount,
                                                  QString* reason = nullptr);
