// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "record/logbook.h"
#include "record/operationrecord.h"
#include "record/record.h"
#include "record/recordsupplement.h"
#include "recovery/recordingrecovery.h"
#include "recovery/recoverycopy.h"
#include "session/clock.h"
#include "session/monitorfeed.h"
#include "session/recordingstatus.h"
#include "session/stamptime.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

struct RecoveredRecording;

// One recording of one operation, without any window: the samples and their time labels, the
// reading held for the next sample, the runs between Start and Stop, the log book, the recovery
// copy and what the status line says. The recording window shows it and runs its timer; the soak
// run, the benchmark and the tests drive it directly.
//
// Recording time counts ticks, not the clock: each tick adds one refresh period, so a pause leaves
// no gap in the labels. Each tick appends the reading held since the last read and then reads the
// monitor feed again; so sample 0 is all zeros at 00:00, and every later sample holds the reading
// taken one period before it. A read that finds the monitor begun anew pauses the recording,
// except at the first Start.
class RecordingSession
{
public:
    enum class State
    {
        Ready,     // before the first Start
        Recording, // sampling at every tick
        Paused,    // after Stop, or a new monitor export file
        Exported   // paused by an Export that saved the record
    };

    // A run of the recording between a Start and the next pause: the index of its first sample and
    // the clock time (UTC) at which that sample was taken.
    using Run = SupplementRun;

    // Not set up; the recording window replaces it as it is built.
    RecordingSession();
    // A new recording in workingFolder, where Export/ and the recovery copy are written, of the
    // monitor feed given; without one, of the monitor's export file in workingFolder
    // (FileMonitorFeed). refreshPeriod is the period in whole seconds.
    RecordingSession(const QString& workingFolder, int refreshPeriod,
                     const QStringList& ventilation, Clock clock = clockNow,
                     std::unique_ptr<MonitorFeed> feed = nullptr);

    // The first Start begins the recording with sample 0 and its copy of the record and of the
    // log; a later one resumes. Either takes a new reading. Resuming a signed record is an
    // amendment (askAmendmentReason): false, with the reason and nothing changed, when no reason
    // is given.
    bool start(QString* reason = nullptr);
    void stop();
    // One period has passed: the held reading becomes the next sample, then the feed is read.
    void tick();
    // Takes the newest reading of the monitor feed (the read a tick or Start makes).
    void readMonitor();

    // Goes on with a recording recovered after a crash, paused as after Stop: Start continues from
    // its last sample and the copy it was recovered from is kept up to date. Only for a session
    // that has not started.
    void continueRecovered(RecoveredRecording recovered);

    // Every change of the log comes here: the log book takes it, the audit trail keeps it when it
    // changes what was logged, the recovery copy keeps it (one state file) and logChanged tells of
    // it. A row becoming current is stamped with the newest
    // sample's recording time and the clock time now, also before the first Start and while
    // paused; a corrected stamp moves as correctEventTime moves an event's, keeping the stamp the
    // entry was first given as its original. False, and nothing written nor told, for a change
    // that changes nothing or is refused (with the reason). Once the record is signed, a change
    // of the rows the record file holds is an amendment (askAmendmentReason), traced also when it
    // fills an empty field.
    bool changeLog(const LogChange& change, QString* reason = nullptr);
    const LogBook& logBook() const { return log; }

    // The patient and the case, as the case form saves them: one change, cleaned as
    // cleanCaseFacts cleans them, at any time from before the first Start to after an Export. The
    // recovery copy keeps it (one state file; a change after an Export makes the copy no longer
    // exported) and caseChanged tells of it. False, and nothing written nor told, when it changes
    // nothing, or, with the reason, when it amends a signed record without a reason.
    bool changeCase(const CaseFacts& caseFacts, QString* reason = nullptr);
    const CaseFacts& caseFacts() const { return facts.caseFacts; }

    // Pauses and writes the whole record with its log to Export/ in the working folder, the record
    // file and its supplement (same base name, .json) under a name nothing stands at (saveRecord);
    // gives the record file written. Before the first Start there is nothing to write: no file and
    // no reason. A failed write leaves neither file, the recording paused with all its data and
    // its recovery copy, and says why. A signed record's sign-offs go with every later export.
    std::optional<QString> exportRecord(QString* reason = nullptr);

    // The record the last Export wrote was signed (signOffs: all it has now). From now on every
    // change of the record is an amendment, made only with a reason that askAmendmentReason gives
    // and the audit trail keeps; the next export carries the sign-offs, so that it shows whether
    // it is still what was signed. False, with the reason, when the session no longer holds what
    // that export wrote.
    bool adoptSignOffs(const QVector<SignOff>& signOffs, QString* reason = nullptr);
    const QVector<SignOff>& signOffs() const { return facts.signOffs; }
    // Whether the session, paused, holds exactly what the last Export wrote: only then is the
    // record exported the one on screen, to be signed. The reason in Czech when not.
    bool holdsLastExport(QString* reason = nullptr) const;

    // Marks a moment ("Indukce", …; text is what was typed for "Jiná…") at the recording time of
    // the newest sample, with the clock time now; while recording and while paused, not before
    // the first Start. A loss of fluid has the amount lost in ml. Gives its index in events(). On a
    // signed record it is an amendment, which the audit trail keeps; nullopt when no reason is
    // given.
    std::optional<int> addEvent(const QString& name, const QString& text = QString(),
                                std::optional<double> amountMl = std::nullopt);
    // Takes an event off the time axis: it goes to the removed events, which the printed record
    // shows struck through, and the audit trail keeps the removal. An index out of range changes
    // nothing, nor does a removal from a signed record without a reason (false, with the reason).
    bool removeEvent(int index, QString* reason = nullptr);
    // Moves an event to the recording time given, from 0 to the newest sample's, with that
    // sample's clock time; the stamp it was first given is kept as its original, and the audit
    // trail keeps the move.
    bool correctEventTime(int index, qint64 elapsedSeconds, QString* reason = nullptr);
    const QVector<RecordEvent>& events() const { return facts.events; }
    const QVector<RecordEvent>& removedEvents() const { return facts.removedEvents; }
    // The audit trail, in the order made: every correction of a stamp or an event's time, every
    // removal of an event, every change or clearing of a log field that held something (a drug's
    // selectors once its amount is logged), and every change of the case after an Export; each
    // with the clock time, the workstation's login, and what it said before and after.
    const QVector<RecordChange>& changes() const { return facts.changes; }
    // The recording time a corrected stamp is to have, typed in the form chosen: not after the
    // newest sample, and for a clock time not after now nor before the recording began. A clock
    // time counts on from the newest sample taken at or before it, within that sample's run;
    // while the recording was paused, and after the newest sample, it stands at the run's last
    // sample, as a row stamped then shows.
    std::optional<qint64> typedRecordingTime(const QString& text, TypedTimeForm form,
                                             QString* reason = nullptr) const;
    // The stamp of a recording time: the clock time (UTC) of the sample taken then, from the run it
    // belongs to; invalid before the first Start.
    SupplementStamp stampAt(qint64 elapsedSeconds) const;

    // Marks the values of the signs, samples first to last, as artefacts for the reason, marked now
    // by the workstation's user (addArtefactMark): the values stay as they were taken. One change:
    // the recovery copy keeps it (one state file) and artefactsChanged tells of it. Gives the
    // mark's id; nullopt, with the reason and nothing written nor told, when refused.
    std::optional<qint64> markArtefact(const ArtefactRequest& request, QString* reason = nullptr);
    // Withdraws the mark id now, by the workstation's user; the mark stays with its withdrawal.
    // One change as markArtefact's; false, with the reason, when refused. A mark's own reason is
    // the reason of an amendment; a withdrawal from a signed record asks for one.
    bool withdrawArtefact(qint64 id, QString* reason = nullptr);
    const QVector<ArtefactMark>& artefacts() const { return facts.artefacts; }

    State state() const { return current; }
    bool isRecording() const { return current == State::Recording; }
    // What the status line says now.
    StatusLine statusLine() const;
    // How long after an Export the paused recording's line turns to a warning.
    qint64 pausedAfterExportWarnsAfterSeconds() const
    {
        return status.pausedAfterExportWarnsAfterSeconds();
    }
    QDateTime now() const { return clock(); }
    // The record's own offset from UTC: local time's when the recording began (now, before it
    // did), so its clock times read alike in every view, also after a change to summer time.
    int utcOffsetSeconds() const;

    // The settings and every sample, with no log rows.
    const OperationRecord& samples() const { return recorded; }
    // The whole record as an export writes it now: the samples with the log's rows the record file
    // holds, and the facts with every stamped entry of the log, clock times in the offset from UTC
    // they had then. Its facts name no record file: the export adds the file's name and checksum.
    Record record() const;
    const QStringList& ventilation() const { return recorded.ventilation; }
    const QStringList& timeLabels() const { return recorded.timeLabels; }
    // Recording time of every sample, in seconds.
    const QVector<qint64>& elapsedSeconds() const { return elapsed; }
    const MonitorReading& heldReading() const { return held; }
    const QVector<Run>& runs() const { return runList; }
    // The samples taken from a failed monitor feed, as the status line names its states: each
    // sample holds the reading of the read before it, so it is marked as that read went. A stale
    // spell reaches back to the first sample that repeated the unchanged data (see
    // appendHeldSample).
    const QVector<FeedFailure>& feedFailures() const { return facts.feedFailures; }
    const int& refreshPeriod() const { return period; }
    const bool& hasStarted() const { return started; }
    const QString& workingFolder() const { return folder; }

    // The recovery copy; the window tells its failures to the user.
    RecordingRecovery recovery;
    // Called whenever the session pauses or resumes itself or is told to; the window's timer
    // follows it.
    std::function<void(State)> stateChanged;
    // Called once for every change the log book took; the window's tables, its dose marks and its
    // status line follow it.
    std::function<void(const LogChange&)> logChanged;
    // Called once for every change of the case.
    std::function<void()> caseChanged;
    // Called once for every artefact marked or withdrawn.
    std::function<void()> artefactsChanged;
    // Asks why a signed record is changed, the change said as the trail says it ("Odstranění
    // události: Intubace"); nullopt or blank when none is given, and the change is not made.
    std::function<std::optional<QString>(const QString& change)> askAmendmentReason;

private:
    void enter(State next);
    void appendHeldSample();
    // Whether a stamp may be moved to elapsedSeconds: from the first sample to the newest.
    bool withinRecording(qint64 elapsedSeconds, QString* reason) const;
    qint64 elapsedAtMoment(const QDateTime& moment) const;
    // The runs, events, case or trail changed: the recovery copy keeps them.
    void keepFacts();
    CopyFacts copyFacts() const;
    // The audit trail's entry for a change made now by the workstation's user, why as given.
    void traceChange(RecordChange::Kind kind, const QString& subject, const QString& before,
                     const QString& after, const QString& why);
    // The trail's entries for a change of the log from what the entry was before it; why is the
    // reason of an amendment, which is traced whatever the field held.
    bool traceLogChange(const LogChange& change, const std::optional<LogBookEntry>& before,
                        const QString& why);
    // Why a change is made: empty for an unsigned record; for a signed one, the reason
    // askAmendmentReason gives, and nullopt (with the reason) when it gives none.
    std::optional<QString> amendmentReason(RecordChange::Kind kind, const QString& subject,
                                           QString* reason);

    QString folder;
    int period = 0;
    Clock clock = clockNow;
    OperationRecord recorded;
    QVector<qint64> elapsed;
    MonitorReading held;
    QVector<Run> runList;
    std::unique_ptr<MonitorFeed> feed;
    // How the feed had failed when it gave the held reading, judged at that read.
    std::optional<FeedState> heldFailure;
    // The first sample to hold the data the feed gave last: the sample that followed the read
    // that found them new.
    int freshSample = 0;
    // What the record file cannot hold.
    RecordSupplement facts;
    LogBook log;
    RecordingStatus status;
    // Who makes the changes the audit trail keeps.
    QString user;
    // Whether the record was ever exported, by this session or before its recovery: a change of
    // the case from then on is traced.
    bool exportedOnce = false;
    // What the last Export wrote; its vectors are shared until the session changes them.
    std::optional<Record> lastExport;
    State current = State::Ready;
    // Mirrors current != Ready, for those who keep a reference to it.
    bool started = false;
};
