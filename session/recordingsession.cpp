// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "session/recordingsession.h"

#include "record/fluidbalance.h"
#include "record/recordclock.h"
#include "record/recordwriter.h"
#include "record/timelabels.h"
#include "recovery/recoverycopy.h"
#include "session/filemonitorfeed.h"
#include "settings/workstationuser.h"

#include <QDir>

#include <algorithm>

namespace {

// How the audit trail names a row of a log table ("Léky, řádek 3"), and a field of it.
QString logRowName(const LogChange& change)
{
    // Rows count from 0 in the log and from 1 on screen: row 2 of the drugs reads "Léky, řádek 3".
    return QString("%1, řádek %2")
        .arg(change.table == LogEntry::Infusions ? "Infuze" : "Léky")
        .arg(change.row + 1);
}

QString logFieldName(const LogChange& change)
{
    // The order of both lists is the order of the log tables' columns, since change.column indexes
    // them. A column added to a table needs its name at the same place here.
    static const QStringList infusionColumns{"název", "množství"};
    static const QStringList drugColumns{"jednotka", "lék", "množství"};
    if (change.kind == LogChange::Kind::CorrectStamp)
        return logRowName(change) + ": čas";
    // A column beyond the list gives an empty name, so the text then ends after the colon.
    return logRowName(change) + ": " +
           (change.table == LogEntry::Infusions ? infusionColumns : drugColumns)
               .value(change.column);
}

// The rows of both tables as the record file holds them.
std::pair<QVector<QStringList>, QVector<QStringList>> recordRowsOf(const LogBook& log)
{
    // The rows go into an empty record, so two results differ only where the logs' own rows
    // differ. changeLog compares them to tell whether a change would show in the record file.
    OperationRecord rows;
    log.appendTo(rows);
    return {rows.infusions, rows.drugs};
}

const char* const signedChangeWithoutReason =
    "Záznam je podepsán: změnit jej lze jen jako dodatek s uvedeným důvodem.";

} // namespace

// The feed is set even here, because statusLine dereferences it. The list of recording times stays
// empty, so methods that take its last element need the other constructor.
RecordingSession::RecordingSession()
    : feed(std::make_unique<FileMonitorFeed>(QString(), 0)), status(0)
{}

// In the initialisers the names clock and feed inside the brackets are the parameters, which are
// moved from there. Code in the body must reach the clock through the member.
RecordingSession::RecordingSession(const QString& workingFolder, int refreshPeriod,
                                   const QStringList& ventilation, Clock clock,
                                   std::unique_ptr<MonitorFeed> feed)
    : folder(workingFolder), period(refreshPeriod), clock(std::move(clock)),
      feed(feed ? std::move(feed)
                : std::make_unique<FileMonitorFeed>(workingFolder, refreshPeriod)),
      status(refreshPeriod)
{
    user = workstationUser();
    recorded.ventilation = ventilation;
    // Sample 0 has its label and its time from here on, so that the newest recording time can be
    // asked for before the first Start. Its values are added by start().
    recorded.timeLabels = QStringList{timeLabel(0)};
    elapsed = {0};
    // this-> is needed: plain clock names the parameter, which was moved into the member above.
    recovery.clock = this->clock;
    recovery.workingFolder = workingFolder;
}

// Fills the session from the recovered parts first and enters Paused last, so that a listener of
// stateChanged finds everything in place. That also sets started, so the next start() takes the
// branch that resumes. The last export is not restored: holdsLastExport says no until this session
// exports.
void RecordingSession::continueRecovered(RecoveredRecording recovered)
{
    const OperationRecord& record = recovered.record;
    const int samples = sampleCount(record);
    // Labels and values are cut to one common length, because a sample's index must mean the same
    // sample in every list.
    recorded.timeLabels = record.timeLabels.mid(0, samples);
    for (auto series : {&OperationRecord::HR, &OperationRecord::SYS, &OperationRecord::DIA,
                        &OperationRecord::SpO2, &OperationRecord::ETCO2})
        recorded.*series = (record.*series).mid(0, samples);
    elapsed.resize(samples);
    // Recording times are counted again from the index and this session's period: with a period of
    // 5 s, sample 3 stands at 15 s.
    for (int i = 0; i < samples; ++i)
        elapsed[i] = qint64(i) * period;
    runList = recovered.facts.runs;
    facts.events = recovered.facts.events;
    facts.caseFacts = recovered.facts.caseFacts;
    facts.changes = recovered.facts.changes;
    facts.removedEvents = recovered.facts.removedEvents;
    facts.artefacts = recovered.facts.artefacts;
    facts.signOffs = recovered.facts.signOffs;
    facts.feedFailures = recovered.feedFailures;
    exportedOnce = recovered.exportedBefore;
    log = std::move(recovered.log);
    recovery.adopt(std::move(recovered.copy));
    enter(State::Paused);
}

bool RecordingSession::start(QString* reason)
{
    if (!started) {
        // Read while started is still false: if the monitor has begun anew, the stop() inside
        // leaves the state alone and the recording begins all the same. The reading is held for
        // sample 1, as sample 0 is zeros.
        readMonitor();
        for (auto series : {&OperationRecord::HR, &OperationRecord::SYS, &OperationRecord::DIA,
                            &OperationRecord::SpO2, &OperationRecord::ETCO2})
            recorded.*series = {0};
        enter(State::Recording);
        runList.append({0, clock()});
        // The copy is begun with the samples and the log; the run just added and a case entered
        // before Start reach it through keepFacts.
        recovery.begin(recorded, log);
        keepFacts();
        return true;
    }
    // Start pressed while recording asks for no reason and traces nothing; it takes a new reading
    // and begins a new run.
    if (!isRecording()) {
        const QString resumedAt = "od " + recorded.timeLabels.last();
        const std::optional<QString> why =
            amendmentReason(RecordChange::Kind::RecordingResumed, resumedAt, reason);
        if (!why)
            return false;
        // An empty reason means an unsigned record, whose resuming leaves no entry in the trail.
        if (!why->isEmpty())
            traceChange(RecordChange::Kind::RecordingResumed, resumedAt, QString(), QString(),
                        *why);
    }
    // A resume whose read finds only the export's header pauses again at once.
    enter(State::Recording);
    // Must follow enter(): this read may pause the session, and entering Recording afterwards
    // would undo that pause. With samples 0 to 2 and a period of 5 s, a press at 10:00:00 gives
    // the run {3, 10:00:05}.
    readMonitor();
    // The next sample comes one period after the press, also when the recording was running.
    if (isRecording())
        runList.append({int(recorded.timeLabels.size()), clock().addSecs(period)});
    // Kept also when the read paused the session again, since the trail may hold the resuming just
    // traced.
    keepFacts();
    return true;
}

void RecordingSession::stop()
{
    // Before the first Start the state stays Ready. An Exported session goes back to Paused.
    if (started)
        enter(State::Paused);
    status.stopped();
}

void RecordingSession::tick()
{
    // Appending comes before reading, or a reading would land one sample early. With a period of 5
    // s, the Start's reading becomes the sample at 5 s, and the one read at that tick the sample
    // at 10 s.
    appendHeldSample();
    readMonitor();
}

// The new sample is on disk before anything else happens to it.
//
// Once the feed is found stale, the spell reaches back to the first sample that repeated the
// unchanged data. A read's reading goes into the next sample appended, unless a later read (a
// Start's) replaces it first; so the read that found the data new made freshSample that next
// sample, the first to hold them and the last one measured. Every later sample holds a read made
// after the data last changed: the first of them, freshSample + 1, is the first repeated one.
// Data stale already at the read that found them (a file left unchanged before Start) mark their
// own sample only. Samples failed in another state keep it.
void RecordingSession::appendHeldSample()
{
    // The time goes first, as the label is made from it. Every list here must grow by one in the
    // same call, or the indexes of labels, values and failures drift apart.
    elapsed.append(elapsed.last() + period);
    recorded.timeLabels.append(timeLabel(elapsed.last()));
    recorded.HR.append(held.HR);
    recorded.SYS.append(held.SYS);
    recorded.DIA.append(held.DIA);
    recorded.SpO2.append(held.SpO2);
    recorded.ETCO2.append(held.ETCO2);
    const int sample = int(elapsed.size()) - 1;
    std::optional<int> changedFrom;
    if (heldFailure) {
        // Say data were new at sample 4 and are found stale for sample 8: min(5, 8) marks samples
        // 5 to 8. If sample 8 is itself the fresh one, min(9, 8) keeps the mark on 8 instead of
        // pointing past the end.
        const int first =
            *heldFailure == FeedState::Stale ? std::min(freshSample + 1, sample) : sample;
        changedFrom = facts.markSamples(first, sample, *heldFailure);
    }
    // changedFrom is the first sample whose marks may have changed, which can lie well before the
    // new one; it is empty when the held reading had no failure.
    recovery.keepSamples(recorded, facts.feedFailures, changedFrom);
}

// A monitor begun anew waits for Start.
void RecordingSession::readMonitor()
{
    const FeedReading read = feed->read(clock());
    status.monitorRead(read.beganAnew);
    if (read.beganAnew)
        stop();
    // The size is the index the next appended sample will get: with samples 0 to 7 it is 8.
    if (read.changed)
        freshSample = int(elapsed.size());
    // Held even if this read paused the session; the read of the next Start replaces it before a
    // tick can append it.
    held = read.reading;
    heldFailure = read.failure;
}

bool RecordingSession::changeLog(const LogChange& change, QString* reason)
{
    // Taken before any question is asked, so a row is stamped with the moment of the change and
    // not with that of the answer.
    const SupplementStamp stamp = change.kind == LogChange::Kind::CorrectStamp
                                      ? stampAt(change.elapsedSeconds)
                                      : SupplementStamp{elapsed.last(), clock()};
    if (change.kind == LogChange::Kind::CorrectStamp &&
        !withinRecording(change.elapsedSeconds, reason))
        return false;
    // A signed record is asked about only for a change its record file would show; the change is
    // tried first, so that one refused or changing nothing asks nothing.
    QString why;
    if (!facts.signOffs.isEmpty() && change.kind != LogChange::Kind::Begin) {
        // The trial runs on a copy, so a refusal, or an amendment without a reason, leaves the
        // real log untouched.
        LogBook tried = log;
        if (!tried.apply(change, stamp, clock(), reason))
            return false;
        if (recordRowsOf(tried) != recordRowsOf(log)) {
            const std::optional<QString> given =
                amendmentReason(RecordChange::Kind::LogFieldChanged, logFieldName(change), reason);
            if (!given)
                return false;
            why = *given;
        }
    }
    // Looked up only after the question, and copied, because apply() below may alter or replace
    // the entry the pointer shows while the trail needs its old content.
    const LogBookEntry* entry = log.entryAt(change.table, change.row);
    const std::optional<LogBookEntry> before =
        entry ? std::optional<LogBookEntry>(*entry) : std::nullopt;
    if (!log.apply(change, stamp, clock(), reason))
        return false;
    // traceLogChange adds the entry to the trail and tells whether it did. Only then do the facts
    // have to be written along with the log.
    if (traceLogChange(change, before, why))
        recovery.keepLogAndFacts(log, copyFacts());
    else
        recovery.keepLog(log);
    if (logChanged)
        logChanged(change);
    return true;
}

bool RecordingSession::changeCase(const CaseFacts& caseFacts, QString* reason)
{
    const CaseFacts cleaned = cleanCaseFacts(caseFacts);
    // Compared after cleaning, so an edit that the cleaning undoes counts as no change.
    if (cleaned == facts.caseFacts)
        return false;
    // The first entry of the case belongs to filling it in; the trail begins with the first
    // export.
    if (exportedOnce) {
        const std::optional<QString> why =
            amendmentReason(RecordChange::Kind::CaseChanged, "Pacient a výkon", reason);
        if (!why)
            return false;
        // The reason is asked once for the whole form, but each differing field gets its own
        // entry: two changed fields give two entries with the same reason. The loop must run
        // before the facts are replaced, since it reads the old values from them.
        for (const CaseFactField& field : caseFactFields()) {
            if (cleaned.*field.fact != facts.caseFacts.*field.fact)
                traceChange(RecordChange::Kind::CaseChanged, caseFactCaption(field.fact),
                            facts.caseFacts.*field.fact, cleaned.*field.fact, *why);
        }
    }
    facts.caseFacts = cleaned;
    keepFacts();
    if (caseChanged)
        caseChanged();
    return true;
}

std::optional<qint64> RecordingSession::markArtefact(const ArtefactRequest& request,
                                                     QString* reason)
{
    const std::optional<qint64> id =
        addArtefactMark(facts.artefacts, sampleCount(recorded), request,
                        clock().toOffsetFromUtc(utcOffsetSeconds()), workstationUser(), reason);
    if (!id)
        return std::nullopt;
    // addArtefactMark puts the new mark at the end of the list, so last() is the one just made.
    facts.changes.append(artefactChange(facts.artefacts.last(), period, false));
    keepFacts();
    if (artefactsChanged)
        artefactsChanged();
    return id;
}

bool RecordingSession::withdrawArtefact(qint64 id, QString* reason)
{
    // One that cannot be withdrawn is refused below, asking nothing.
    const std::optional<QString> subject = withdrawableArtefactSubject(facts.artefacts, id, period);
    // QString() becomes an optional holding an empty text, not an empty optional. A mark that
    // cannot be withdrawn thus passes the check below and reaches withdrawArtefactMark, which
    // gives the reason for the refusal.
    const std::optional<QString> why =
        subject ? amendmentReason(RecordChange::Kind::ArtefactWithdrawn, *subject, reason)
                : QString();
    if (!why)
        return false;
    const ArtefactMark* withdrawn =
        withdrawArtefactMark(facts.artefacts, id, clock().toOffsetFromUtc(utcOffsetSeconds()),
                             workstationUser(), reason);
    if (!withdrawn)
        return false;
    facts.changes.append(artefactChange(*withdrawn, period, true, *why));
    keepFacts();
    if (artefactsChanged)
        artefactsChanged();
    return true;
}

std::optional<QString> RecordingSession::exportRecord(QString* reason)
{
    stop();
    if (!started) {
        status.nothingToExport();
        return std::nullopt;
    }
    // One snapshot is both written and kept as lastExport, so the later comparison is with exactly
    // what was handed to the file.
    const Record whole = record();
    const std::optional<QString> path =
        saveRecord(whole.file, folder, clock(), reason, &whole.facts);
    if (!path) {
        status.exportFailed();
        return std::nullopt;
    }
    recovery.exported(recorded.timeLabels.size());
    exportedOnce = true;
    lastExport = whole;
    status.exported(QDir(folder).relativeFilePath(*path), clock());
    // stop() has taken even an Exported session back to Paused, so a repeated export is a change
    // of state too and stateChanged is called again. A failed export stays at Paused.
    enter(State::Exported);
    return *path;
}

bool RecordingSession::adoptSignOffs(const QVector<SignOff>& signOffs, QString* reason)
{
    if (!holdsLastExport(reason))
        return false;
    facts.signOffs = signOffs;
    // The same sign-offs go into the kept export. Otherwise holdsLastExport would see a difference
    // and refuse a second signature on an unchanged record.
    lastExport->facts.signOffs = signOffs;
    keepFacts();
    return true;
}

bool RecordingSession::holdsLastExport(QString* reason) const
{
    if (lastExport && !isRecording()) {
        // The record is built anew and compared by value, so a change that was later undone in the
        // data but left a trail entry still counts as a difference.
        const Record now = record();
        if (now.file == lastExport->file && now.facts == lastExport->facts)
            return true;
    }
    if (reason)
        *reason = lastExport ? "záznam se od posledního exportu změnil nebo se stále zaznamenává; "
                               "podepsat lze jen záznam, jak byl exportován. Zastavte jej a "
                               "exportujte znovu."
                             : "záznam ještě nebyl exportován.";
    return false;
}

std::optional<int> RecordingSession::addEvent(const QString& name, const QString& text,
                                              std::optional<double> amountMl)
{
    if (!started)
        return std::nullopt;
    // Built before the reason is asked, so the event carries the time of the press, however long
    // the answer takes.
    const RecordEvent event{name, text, {elapsed.last(), clock()}, std::nullopt, amountMl};
    const std::optional<QString> why =
        amendmentReason(RecordChange::Kind::EventAdded, eventLabel(event), nullptr);
    if (!why)
        return std::nullopt;
    // Adding an event to an unsigned record is ordinary logging and is not traced; removals and
    // moves are traced either way.
    if (!why->isEmpty())
        traceChange(RecordChange::Kind::EventAdded, eventLabel(event), QString(),
                    stampText(event.stamp, utcOffsetSeconds()), *why);
    facts.events.append(event);
    keepFacts();
    return facts.events.size() - 1;
}

bool RecordingSession::removeEvent(int index, QString* reason)
{
    if (index < 0 || index >= facts.events.size())
        return false;
    // The label is taken while the event is still in the list, for both the question and the
    // trail.
    const QString removedLabel = eventLabel(facts.events[index]);
    const std::optional<QString> why =
        amendmentReason(RecordChange::Kind::EventRemoved, removedLabel, reason);
    if (!why)
        return false;
    const RecordEvent removed = facts.events.takeAt(index);
    facts.removedEvents.append(removed);
    traceChange(RecordChange::Kind::EventRemoved, removedLabel,
                stampText(removed.stamp, utcOffsetSeconds()), QString(), *why);
    keepFacts();
    return true;
}

bool RecordingSession::correctEventTime(int index, qint64 elapsedSeconds, QString* reason)
{
    if (index < 0 || index >= facts.events.size() || !withinRecording(elapsedSeconds, reason))
        return false;
    const SupplementStamp moved = stampAt(elapsedSeconds);
    // Moving an event to where it stands succeeds without a question, a trail entry or a write.
    if (moved == facts.events.at(index).stamp)
        return true;
    const QString label = eventLabel(facts.events.at(index));
    // Asked before the event is touched: the window goes on while the question is open.
    const std::optional<QString> why =
        amendmentReason(RecordChange::Kind::EventCorrected, label, reason);
    if (!why)
        return false;
    RecordEvent& event = facts.events[index];
    // Traced before the stamp is replaced below, as the old time is read from the event itself.
    traceChange(RecordChange::Kind::EventCorrected, label,
                stampText(event.stamp, utcOffsetSeconds()), stampText(moved, utcOffsetSeconds()),
                *why);
    // Set by the first move alone: an event moved from 10 s to 20 s and then to 30 s keeps 10 s as
    // its original.
    if (!event.original)
        event.original = event.stamp;
    event.stamp = moved;
    keepFacts();
    return true;
}

bool RecordingSession::withinRecording(qint64 elapsedSeconds, QString* reason) const
{
    // Both ends count. With the newest sample at 40 s, 40 is accepted and 41 refused; before the
    // first Start only 0 passes.
    if (elapsedSeconds >= 0 && elapsedSeconds <= elapsed.last())
        return true;
    if (reason)
        *reason = elapsedSeconds < 0 ? beforeRecordingReason : inFutureReason;
    return false;
}

std::optional<qint64> RecordingSession::typedRecordingTime(const QString& text, TypedTimeForm form,
                                                           QString* reason) const
{
    if (form == TypedTimeForm::Recording) {
        const std::optional<qint64> seconds = parseRecordingTime(text, reason);
        if (!seconds || !withinRecording(*seconds, reason))
            return std::nullopt;
        return seconds;
    }
    const std::optional<QTime> time = parseClockTime(text, reason);
    if (!time)
        return std::nullopt;
    // A time of day has no date, so it is placed between the beginning and now. Without a run that
    // covers sample 0 the beginning is unknown, and only the other form can be used.
    const QDateTime began = stampAt(0).clockTime;
    if (!began.isValid()) {
        if (reason)
            *reason = "Čas na hodinách u tohoto záznamu není známý; zadejte čas záznamu.";
        return std::nullopt;
    }
    const std::optional<QDateTime> moment = clockMomentWithin(*time, began, clock(), reason);
    if (!moment)
        return std::nullopt;
    return elapsedAtMoment(*moment);
}

qint64 RecordingSession::elapsedAtMoment(const QDateTime& moment) const
{
    const auto takenAt = [this](qint64 seconds) { return stampAt(seconds).clockTime; };
    // The samples are taken in clock order: the first one taken after the moment.
    const auto after = std::partition_point(
        elapsed.begin(), elapsed.end(), [&](qint64 seconds) { return takenAt(seconds) <= moment; });
    // Within the minute the recording began in, before its first sample.
    if (after == elapsed.begin())
        return 0;
    const qint64 sample = *(after - 1);
    const QDateTime taken = takenAt(sample);
    // The next sample belongs to the same run if the clock moved on by just as much as the
    // recording time. Samples 5 s apart in both go on; a next sample taken 7 minutes later follows
    // a pause.
    const bool runGoesOn =
        after != elapsed.end() && takenAt(*after) == taken.addSecs(*after - sample);
    // With samples at 10:00:00 and 10:00:05, the moment 10:00:03 gives the first one's time plus 3
    // s. In a pause or after the newest sample nothing is added.
    return sample + (runGoesOn ? taken.secsTo(moment) : 0);
}

SupplementStamp RecordingSession::stampAt(qint64 elapsedSeconds) const
{
    // Whole division finds the sample a time falls in: 17 s with a period of 5 s is sample 3. A
    // period of 0 is not divided by.
    const int sample = period > 0 ? int(elapsedSeconds / period) : 0;
    // The last run that began at or before the sample.
    auto run = std::upper_bound(runList.begin(), runList.end(), sample,
                                [](int at, const Run& run) { return at < run.firstSample; });
    if (run == runList.begin())
        return {elapsedSeconds, QDateTime()};
    // upper_bound stands at the first run beginning after the sample, so the one before it
    // applies. Of several runs with the same first sample this is the last, as record() keeps it.
    --run;
    // For a run from sample 10 at 10:20:00 and a period of 5 s, 57 s is 7 s after the run's 50 s,
    // so 10:20:07.
    return {elapsedSeconds,
            run->firstSampleTime.addSecs(elapsedSeconds - qint64(run->firstSample) * period)};
}

void RecordingSession::keepFacts()
{
    recovery.keepFacts(copyFacts());
}

CopyFacts RecordingSession::copyFacts() const
{
    // The order must be that of the fields of CopyFacts. Feed failures are left out because they
    // go to the copy with the samples, in appendHeldSample.
    return {runList,         facts.events,  facts.caseFacts, facts.changes, facts.removedEvents,
            facts.artefacts, facts.signOffs};
}

void RecordingSession::traceChange(RecordChange::Kind kind, const QString& subject,
                                   const QString& before, const QString& after, const QString& why)
{
    // Changes memory only; the caller writes the copy afterwards. The time is the plain clock's,
    // and record() gives it the record's offset.
    facts.changes.append({kind, clock(), user, subject, before, after, why});
}

std::optional<QString> RecordingSession::amendmentReason(RecordChange::Kind kind,
                                                         const QString& subject, QString* reason)
{
    // An empty text stands for "no reason needed". It cannot be mistaken for a blank answer,
    // because that is turned into nullopt below; callers rely on the difference.
    if (facts.signOffs.isEmpty())
        return QString();
    // With no callback set, a signed record refuses every change that asks here.
    const std::optional<QString> given =
        askAmendmentReason ? askAmendmentReason(recordChangeKindText(kind) + ": " + subject)
                           : std::nullopt;
    if (!given || given->trimmed().isEmpty()) {
        if (reason)
            *reason = signedChangeWithoutReason;
        return std::nullopt;
    }
    return given->trimmed();
}

bool RecordingSession::traceLogChange(const LogChange& change,
                                      const std::optional<LogBookEntry>& before, const QString& why)
{
    const LogBookEntry* after = log.entryAt(change.table, change.row);
    // An entry is made by the first change of its row: an amendment may fill a row never begun.
    if (!after || (!before && why.isEmpty()))
        return false;
    // For a row without an entry, an empty one stands in, so the cases below can read it alike.
    const LogBookEntry was = before.value_or(LogBookEntry{});
    switch (change.kind) {
    case LogChange::Kind::CorrectStamp:
        traceChange(RecordChange::Kind::StampCorrected, logFieldName(change),
                    stampText(*was.stamp, utcOffsetSeconds()),
                    stampText(*after->stamp, utcOffsetSeconds()), why);
        return true;
    case LogChange::Kind::Type: {
        // Typing a field for the first time is logging, not a change of what was logged; on a
        // signed record it is an amendment.
        const QString wasText = was.cells.value(change.column);
        // On an unsigned record, filling an empty cell with 5 is not traced, while changing 5 to
        // 50 or clearing it is.
        if (wasText.isEmpty() && why.isEmpty())
            return false;
        traceChange(RecordChange::Kind::LogFieldChanged, logFieldName(change), wasText,
                    after->cells.value(change.column), why);
        return true;
    }
    // For a row that had no entry the trail shows an empty text as the old value, not what a
    // default entry's selectors would give.
    case LogChange::Kind::Choose: {
        // A drug's selectors count as logged once its amount is.
        const QString wasText = before ? was.fields().value(change.column) : QString();
        const QString now = after->fields().value(change.column);
        if ((!was.inRecord() && why.isEmpty()) || wasText == now)
            return false;
        traceChange(RecordChange::Kind::LogFieldChanged, logFieldName(change), wasText, now, why);
        return true;
    }
    case LogChange::Kind::Begin:
        return false;
    }
    return false;
}

Record RecordingSession::record() const
{
    Record whole;
    whole.file = recorded;
    log.appendTo(whole.file);
    whole.timesKnown = true;
    RecordSupplement& supplement = whole.facts;
    // The supplement gets a period of at least 1 s, even from a session set up with 0.
    supplement.refreshPeriodSeconds = std::max(period, 1);
    supplement.utcOffsetSeconds = utcOffsetSeconds();
    // A run begun by a Start with no tick since has no sample yet; of Starts with no tick
    // between them, the last one's sample time counts.
    for (const Run& run : runList) {
        // With samples 0 to 9, a run beginning at sample 10 is left out until a tick has taken
        // that sample.
        if (run.firstSample >= recorded.timeLabels.size())
            continue;
        const SupplementRun kept{run.firstSample,
                                 withLocalOffset({0, run.firstSampleTime}).clockTime};
        // Two Starts before the same tick both name sample 10; the later one replaces the earlier,
        // so each first sample appears once.
        if (!supplement.runs.isEmpty() && supplement.runs.last().firstSample == run.firstSample)
            supplement.runs.last() = kept;
        else
            supplement.runs.append(kept);
    }
    supplement.feedFailures = facts.feedFailures;
    for (auto [events, kept] : {std::pair{&facts.events, &supplement.events},
                                {&facts.removedEvents, &supplement.removedEvents}}) {
        // Copied on purpose: the offset is put on the copy, and the session's own events keep
        // their stamps as they were.
        for (RecordEvent event : *events) {
            event.stamp = withLocalOffset(event.stamp);
            if (event.original)
                event.original = withLocalOffset(*event.original);
            kept->append(event);
        }
    }
    supplement.logEntries = log.supplementEntries();
    supplement.caseFacts = facts.caseFacts;
    for (RecordChange change : facts.changes) {
        change.madeAt = withLocalOffset({0, change.madeAt}).clockTime;
        supplement.changes.append(change);
    }
    supplement.artefacts = facts.artefacts;
    supplement.signOffs = facts.signOffs;
    return whole;
}

int RecordingSession::utcOffsetSeconds() const
{
    // The first run decides, not the present: a recording begun at an offset of 3600 s keeps it
    // when local time moves to 7200 s.
    const QDateTime began = runList.isEmpty() ? clock() : runList.first().firstSampleTime;
    return began.toLocalTime().offsetFromUtc();
}

StatusLine RecordingSession::statusLine() const
{
    // Exported counts as paused here; what the line says about the export comes from the status
    // object, which exportRecord has told.
    const RecordingPhase phase = current == State::Ready       ? RecordingPhase::NotStarted
                                 : current == State::Recording ? RecordingPhase::Running
                                                               : RecordingPhase::Paused;
    return status.line(phase, clock(), *feed);
}

void RecordingSession::enter(State next)
{
    // Entering the present state tells nobody, so a listener is called for real changes only.
    if (next == current)
        return;
    current = next;
    // Both are set before the callback, so a listener that asks the session already gets the new
    // state.
    started = next != State::Ready;
    if (stateChanged)
        stateChanged(next);
}
