// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "record/audittrail.h"
#include "record/casefacts.h"
#include "record/logbook.h"
#include "record/operationrecord.h"
#include "recovery/disksync.h"

#include <QDateTime>
#include <QFile>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QLockFile;
struct RecoveredRecording;

// The recovery copy of one recording: what a crash must not take. It lives in a folder of its
// own, named after the moment the recording began (UTC, "20261216T093200Z", with "-2", "-3", … for
// a second recording begun in the same second), and holds
// - samples.csv: the settings and every sample, the record file's sections 1 and 2 byte for byte,
//   made whole at the first Start and then only appended to, a row per tick;
// - state-<n>.json (n 64-bit): the log book, what the record file cannot hold of what the user
//   did (the runs begun by Start, the events, the case) and what the last successful export held,
//   written whole as a new file of the next number n whenever they change, once for each change the
//   user makes and never at a tick. A state file of an earlier program, which kept the log as the
//   tables' cells and the rows' stamps by table row, is read into a log book. The newest one that
//   reads whole counts; older ones are removed once a newer one is on the disk, so a write cut by a
//   crash or a power cut falls back to the one before;
// - feed.csv: the samples at which the monitor feed changed between good and a failed state, a
//   line "<sample>,<state>" each ("ok" or a state's name in the supplement), in order, only
//   appended to, and only when the state changes; the failed-feed ranges follow from it. A
//   failure found late (a stale feed marked back to its first repeated sample) changes samples
//   already written: their states are appended again from the first changed sample on, in a
//   block whose first line "<sample>,<state>,again" says that it overrides what the lines before
//   said from that sample on. The block goes in one write; should a crash tear it, its whole
//   lines still mark every sample of it as failed;
// - lock: a QLockFile held open and locked by the program that owns the copy for as long as it
//   owns it; one that no running program holds is stale and taken over, whatever it names.
// Nothing in the copy, nor the copy's folder or those above it up to .velmora, is ever read,
// written or removed through a symbolic link: a copy with one is left as it is.
namespace RecoveryFiles {
extern const char* const samples;
extern const char* const feed;
extern const char* const lock;
} // namespace RecoveryFiles

// The copy's state files, newest first.
QStringList stateFiles(const QString& folder);

// What the recording did that the record file cannot hold and the state file keeps beside the log,
// clock times in UTC: every run a Start began, in order (also one with no sample yet), the
// events, the patient and the case, the audit trail, the events removed, and the artefact marks
// (withdrawn ones too).
struct CopyFacts
{
    QVector<SupplementRun> runs;
    QVector<RecordEvent> events;
    CaseFacts caseFacts;
    QVector<RecordChange> changes;
    QVector<RecordEvent> removedEvents;
    QVector<ArtefactMark> artefacts;
    // Of the record an export wrote, which every later export carries.
    QVector<SignOff> signOffs;

    bool operator==(const CopyFacts& other) const;
    bool operator!=(const CopyFacts& other) const { return !(*this == other); }
};

// What a state file holds.
struct CopyState
{
    int exportedSamples = 0;           // the samples the last successful export wrote
    bool unchangedSinceExport = false; // neither the log nor an event changed since that export
    int unreadableEvents = 0;          // events of the file that cannot be read, left out
    int unreadableChanges = 0;         // changes of the trail that cannot be read, left out
    LogBook log;
    // Each part that a state file lacks (one written before the copy kept them) or that cannot be
    // read is left empty.
    CopyFacts facts;
};

// What a copy's files hold, as far as they can be read.
struct CopyContents
{
    QDateTime started;  // from the folder's name; invalid when the name is no start time
    bool empty = false; // neither samples.csv nor a state file: a crash while the copy was made
    // The settings and samples, a torn last line left out (read in outline: the first two
    // samples alone); nullopt when samples.csv cannot be read. A row that cannot be read, a stray
    // header line among the samples included, keeps its place as a sample whose values are all
    // missing (0, as the record holds a sample the monitor did not give) with the time label its
    // place gives, so that the samples after it keep their times; a settings row that cannot be
    // read leaves the settings empty, and the samples still count.
    std::optional<OperationRecord> record;
    QString problem;                 // why not
    qint64 samples = 0;              // the sample rows (in outline: the whole lines after the head)
    QVector<int> unreadableRows;     // the samples whose rows cannot be read, ascending
    QVector<int> unreadableLines;    // and those rows' lines in samples.csv
    bool settingsUnreadable = false; // the settings row is missing or cannot be read
    int headLines = 3; // before the first sample row: 2 in a copy kept without settings
    // A line of samples.csv cannot be read: recovery keeps the file for inspection and writes it
    // anew from what was read.
    bool samplesDamaged = false;
    // Seconds between samples: the settings' refresh period, or, without readable settings, what
    // the time labels of the samples tell; 0 when neither does.
    int period = 0;
    qint64 wholeLines = 0; // the length of samples.csv up to the end of its last whole line
    qint64 fileLength = 0; // and its whole length
    std::optional<CopyState> state; // from the newest state file that reads whole
    qint64 stateNumber = 0;         // the number of the newest state file, 0 when there is none
    QString stateFile;              // the one read, else the newest, or where it would be
    QString stateProblem;           // why no state file can be read
    // The failed-feed ranges of feed.csv's lines that can be read, and the number of the others.
    QVector<FeedFailure> feedFailures;
    qint64 unreadableFeedLines = 0;

    // Everything the copy holds is in an export.
    bool allExported() const;
};

// How much of samples.csv is read: everything, or what the start screen's offer shows.
enum class CopyReading
{
    Whole,
    Outline
};

// Told as samples.csv is read whole: the bytes read so far of all of them.
using ReadProgress = std::function<void(qint64 done, qint64 total)>;

// Reads the copy in the folder without touching it.
CopyContents readRecoveryCopy(const QString& folder, CopyReading reading = CopyReading::Whole,
                              const ReadProgress& progress = {});

// A symbolic link in the copy: its folder, the folders above it up to .velmora, or an entry in
// it; empty when there is none.
QString linkInCopy(const QString& folder);

// The start time a copy's folder name gives, invalid for any other name.
QDateTime copyStartTime(const QString& folder);

// Locks the copy in the folder for this program, taking over a lock that no running program holds;
// null, with the reason in Czech, when another running program on this machine holds it (then
// heldByAnother is set), the lock names another machine, something else than a file stands at
// its name, the copy has a link in it, or the lock cannot be made.
std::unique_ptr<QLockFile> lockRecoveryCopy(const QString& folder, QString* reason = nullptr,
                                            bool* heldByAnother = nullptr);

// Removes the copy's files and its folder, as far as they are the copy's own; its lock first
// held by the caller, and given up here.
void removeRecoveryCopy(const QString& folder, std::unique_ptr<QLockFile> lock);

// The copy a recording keeps up to date while it runs. The samples of every tick and every change
// of the log reach the operating system before the call returns, so a killed program loses
// none of them, and the disk at once afterwards, on a thread of its own. A write that fails is
// tried again with the next call, and the copy never holds a torn line but at its very end.
class RecoveryCopy
{
public:
    // A new copy in recoveryFolder (made when missing) of a recording begun at `started`, with the
    // record's settings and samples so far and the log as it stands. Null when it cannot be
    // made, with the reason in Czech; nothing is left behind then.
    static std::unique_ptr<RecoveryCopy> create(const QString& recoveryFolder,
                                                const QDateTime& started,
                                                const OperationRecord& record, const LogBook& log,
                                                SyncFile sync, QString* reason = nullptr);

    // Syncs and lets go of the copy; removes it when everything it holds is in an export.
    ~RecoveryCopy();
    RecoveryCopy(const RecoveryCopy&) = delete;
    RecoveryCopy& operator=(const RecoveryCopy&) = delete;

    // Appends the samples the copy does not hold yet, with the changes of the feed's state that
    // feedFailures (the recording's failed-feed ranges) give them, and retries a state write that
    // failed. feedChangedFrom is the first sample whose state changed since the last call, when
    // it may be one already written.
    bool appendSamples(const OperationRecord& record, const QVector<FeedFailure>& feedFailures = {},
                       std::optional<int> feedChangedFrom = std::nullopt);
    bool writeLog(const LogBook& log);
    // An event, the case, the trail or an artefact mark changed since the last export makes the
    // copy no longer exported; a run begun does not, as only its samples count, and they do so
    // already.
    bool writeFacts(const CopyFacts& facts);
    // A change of the log that the trail keeps: both in one state file.
    bool writeLogAndFacts(const LogBook& log, const CopyFacts& facts);
    // An export of the record's first `samples` samples and of the log and facts as they stand
    // succeeded.
    bool markExported(int samples);

    // Lets go of the copy, synced and unlocked but kept, for another program to offer it; and
    // takes it back. False, with the reason, when it cannot be taken back.
    void suspend();
    bool resume(QString* reason = nullptr);

    QString folder() const { return folderPath; }
    // Why the last write failed, in Czech.
    QString errorString() const { return error; }

private:
    friend std::optional<RecoveredRecording> recoverRecording(const QString& folder, SyncFile sync,
                                                              const ReadProgress& progress,
                                                              QString* reason);
    friend bool giveSettings(RecoveredRecording& recovered, const QStringList& ventilation,
                             QString* reason);

    RecoveryCopy(const QString& folder, std::unique_ptr<QLockFile> lock, SyncFile sync,
                 const CopyState& state, qint64 stateNumber, int samples, qint64 samplesLength);
    bool openFiles();
    bool openForAppending(QFile& file, const QString& path);
    bool appendWhole(QFile& file, const QString& path, const QByteArray& lines, qint64& length);
    bool writeState();
    bool writeState(qint64 number);
    bool numberStatesAfresh(qint64 readNumber);
    bool allExported() const;
    QString samplesPath() const;
    QString feedPath() const;
    bool fail(const QString& reason);

    QString folderPath;
    std::unique_ptr<QLockFile> lock;
    QFile samplesFile;
    CopyState state;
    qint64 stateNumber = 0; // of the newest state file
    int knownSamples = 0;   // the samples of the recording as last seen
    int writtenSamples = 0; // those in samples.csv
    qint64 writtenLength = 0;
    QFile feedFile;
    int feedSamples = 0;                // the samples whose feed state feed.csv holds
    std::optional<FeedState> feedState; // that of the last of them
    std::optional<int> feedAgainFrom;   // the first of them whose state is to be written again
    qint64 feedLength = 0;
    bool stateWritten = true;
    QString error;
    BackgroundSync sync;
};

// A copy taken over for recovery: locked by this program, the torn last line cut off, ready to be
// appended to by the recording that continues it. Everything that can be read comes back, and
// each damaged file is kept aside for inspection under the name inspectionPath gives, never over
// another: a log that cannot be read is left empty; an event that cannot be read is left out; a
// line of feed.csv that cannot be read is left out. A row of samples.csv that cannot be read
// stays a sample of missing values (0), marked as failed by the feed with
// FeedState::LineNotReadable, so every view shows it as the gap it shows for a sample the monitor
// did not give, and the samples after it come back in their places; samples.csv is written anew
// with those rows. A settings row that cannot be read leaves the settings empty, for the
// ventilation form to ask for them again (giveSettings). Facts that cannot be read, or that lie
// past the samples recovered, are left out: without runs, the recording counts as one run from
// the copy's start time; without feed.csv, no sample as failed. A stamp of the log that lies past
// the samples keeps its time label but loses its clock time and corrections, as they cannot be
// told for sure.
// nullopt, with the reason in Czech, when nothing can be recovered.
struct RecoveredRecording
{
    OperationRecord record; // the settings (empty when they cannot be read) and the samples
    LogBook log;
    CopyFacts facts;
    QVector<FeedFailure> feedFailures;
    QDateTime started;
    bool exportedBefore = false; // an export succeeded before the crash
    int period = 0;              // seconds between the samples, as CopyContents::period
    // What could not be read, and where each damaged file is kept for inspection.
    QVector<int> unreadableLines; // of samples.csv's sample rows
    bool settingsUnreadable = false;
    QString samplesKept;
    int unreadableEvents = 0;
    int unreadableChanges = 0; // of the audit trail
    QString stateProblem;      // why no state file could be read: the log and facts are empty
    QString stateKept;
    qint64 unreadableFeedLines = 0;
    QString feedKept;
    std::unique_ptr<RecoveryCopy> copy;

    // Something could not be read.
    bool damaged() const;
};

std::optional<RecoveredRecording> recoverRecording(const QString& folder, SyncFile sync,
                                                   const ReadProgress& progress = {},
                                                   QString* reason = nullptr);

// The settings a recording recovered without them was given again: they go into the record and
// the copy's samples.csv. False, with the reason in Czech, when the copy cannot be written; the
// record holds them all the same.
bool giveSettings(RecoveredRecording& recovered, const QStringList& ventilation,
                  QString* reason = nullptr);

// Where a damaged file of the copy is kept for inspection: beside it, as "<name>.unreadable", or
// "<name>.unreadable-2", … when that is taken, so that nothing kept before is overwritten.
QString inspectionPath(const QString& path);
