// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "recovery/recoverycopy.h"

#include "files/filewriting.h"
#include "record/recordreader.h"
#include "record/recordsummary.h"
#include "record/recordwriter.h"
#include "record/timelabels.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QMap>
#include <QSet>
#include <QSysInfo>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace RecoveryFiles {
const char* const samples = "samples.csv";
const char* const feed = "feed.csv";
const char* const lock = "lock";
} // namespace RecoveryFiles

namespace {

const char* const nameFormat = "yyyyMMdd'T'HHmmss'Z'";
constexpr int nameLength = 16;
constexpr int stateFormat = 2;
// Of the programs before the log book, whose copies are still read.
constexpr int tablesStateFormat = 1;
// The samples reach the disk a tick or two after they are written, so a power cut takes no more.
constexpr std::chrono::milliseconds samplesSyncGap(2000);

// The settings header, the settings row and the samples header come before the first sample row.
constexpr int headLines = 3;
// A state file is written at most at every edit: numbers up to this one last for ever. A copy
// recovered with a larger one, which a program of its own never reaches, numbers its states
// afresh, so that the next number never overflows.
constexpr qint64 largestStateNumber = qint64(1) << 62;

QString stateFileName(qint64 number)
{
    return QString("state-%1.json").arg(number);
}

// The number of a state file, 0 for any other file.
qint64 stateNumberOf(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    bool isNumber = false;
    const qint64 number = name.mid(6, name.size() - 11).toLongLong(&isNumber);
    return name.startsWith("state-") && name.endsWith(".json") && isNumber && number > 0 ? number
                                                                                         : 0;
}

// Removes the state files before the one of the given number, which is on the disk: those of
// smaller numbers, and those past largestStateNumber, which a copy numbered afresh leaves behind
// and its own writes never reach. A newer one, which may be on its way as this runs, stays.
void removeStatesBefore(const QString& folder, qint64 number)
{
    for (const QString& path : stateFiles(folder)) {
        const qint64 other = stateNumberOf(path);
        if ((other < number || (other > largestStateNumber && number <= largestStateNumber)) &&
            !QFileInfo(path).isSymLink())
            QFile::remove(path);
    }
}

// Tells the reason, when asked for it.
void tell(QString* reason, const QString& text)
{
    if (reason)
        *reason = text;
}

QString linkReason(const QString& link)
{
    return QString("%1 je symbolický odkaz, program ho nesleduje")
        .arg(QDir::toNativeSeparators(QDir::current().relativeFilePath(link)));
}

QString copyName(const QDateTime& started, int number)
{
    const QString name = started.toUTC().toString(nameFormat);
    return number == 1 ? name : QString("%1-%2").arg(name).arg(number);
}

// --- State files ---------------------------------------------------------------------------------

// The facts' clock times are kept as the supplement holds them, in local time with the offset
// from UTC they had then, and read back in UTC, as the recording holds them.
QVector<SupplementRun> localRuns(QVector<SupplementRun> runs)
{
    for (SupplementRun& run : runs)
        run.firstSampleTime = withLocalOffset({0, run.firstSampleTime}).clockTime;
    return runs;
}

QVector<RecordEvent> localEvents(QVector<RecordEvent> events)
{
    for (RecordEvent& event : events) {
        event.stamp = withLocalOffset(event.stamp);
        if (event.original)
            event.original = withLocalOffset(*event.original);
    }
    return events;
}

SupplementStamp inUtc(SupplementStamp stamp)
{
    stamp.clockTime = stamp.clockTime.toUTC();
    return stamp;
}

bool wholeNumber(const QJsonValue& value, int& number)
{
    const double real = value.toDouble(-1);
    if (!value.isDouble() || real < 0 || real > std::numeric_limits<int>::max() ||
        real != std::floor(real))
        return false;
    number = int(real);
    return true;
}

// The tables are numbered in the state file as the window's tables are named.
int tableNumber(LogEntry::Table table)
{
    return table == LogEntry::Infusions ? 1 : 2;
}

bool readTable(const QJsonValue& value, LogEntry::Table& table)
{
    int number = 0;
    if (!wholeNumber(value, number) || (number != 1 && number != 2))
        return false;
    table = number == 1 ? LogEntry::Infusions : LogEntry::Drugs;
    return true;
}

// --- The log as a program before the log book kept it
// ---------------------------------------------

// The window's tables as they were taken down, cell by cell: every cell that held an item, time
// stamps included, and every selector that was not at its first entry or that the user chose (a
// copy made before the program kept that lists three fields, and counts as never chosen). The
// rows' full stamps were kept apart, by table and row, with the stamp a correction replaced.
struct TableCells
{
    struct Cell
    {
        LogEntry::Table table = LogEntry::Infusions;
        int row = 0;
        int column = 0;
        QString text;
    };
    struct Selector
    {
        int row = 0;
        int column = 0;
        LogSelector shown;
    };
    QVector<Cell> cells;
    QVector<Selector> selectors;
    QMap<std::pair<LogEntry::Table, int>,
         std::pair<SupplementStamp, std::optional<SupplementStamp>>>
        stamps;
};

bool readTableCells(const QJsonObject& object, TableCells& tables)
{
    if (!object.value("cells").isArray() || !object.value("selectors").isArray())
        return false;
    for (const QJsonValue& value : object.value("cells").toArray()) {
        const QJsonArray fields = value.toArray();
        TableCells::Cell cell;
        if (fields.size() != 4 || !readTable(fields[0], cell.table) ||
            !wholeNumber(fields[1], cell.row) || !wholeNumber(fields[2], cell.column) ||
            !fields[3].isString())
            return false;
        cell.text = fields[3].toString();
        // The window never showed a cell outside its tables.
        if (cell.row < LogEntry::logTableRows &&
            cell.column <= LogBookEntry::timeColumn(cell.table))
            tables.cells.append(cell);
    }
    for (const QJsonValue& value : object.value("selectors").toArray()) {
        const QJsonArray fields = value.toArray();
        TableCells::Selector selector;
        if ((fields.size() != 3 && fields.size() != 4) || !wholeNumber(fields[0], selector.row) ||
            !wholeNumber(fields[1], selector.column) ||
            !wholeNumber(fields[2], selector.shown.index) ||
            (fields.size() == 4 && !fields[3].isBool()))
            return false;
        selector.shown.chosen = fields.size() == 4 && fields[3].toBool();
        if (selector.row < LogEntry::logTableRows && selector.column <= 1)
            tables.selectors.append(selector);
    }
    return true;
}

// Stamps that cannot be read are all left out, and the cells still count.
void readRowStamps(const QJsonValue& value, TableCells& tables)
{
    decltype(TableCells::stamps) stamps;
    for (const QJsonValue& element : value.toArray()) {
        const QJsonObject object = element.toObject();
        LogEntry::Table table = LogEntry::Infusions;
        int row = 0;
        SupplementStamp stamp;
        std::optional<SupplementStamp> original;
        if (!readTable(object.value("table"), table) || !wholeNumber(object.value("row"), row) ||
            row >= LogEntry::logTableRows || !readSupplementStamps(object, stamp, original))
            return;
        stamps.insert({table, row},
                      {inUtc(stamp), original ? std::optional(inUtc(*original)) : std::nullopt});
    }
    tables.stamps = stamps;
}

// The time label "mm:ss" a row's time cell showed, as recording time within the first hour.
std::optional<qint64> labelSeconds(const QString& label)
{
    const QStringList parts = label.split(':');
    bool minutesRead = false;
    bool secondsRead = false;
    const int minutes = parts.value(0).toInt(&minutesRead);
    const int seconds = parts.value(1).toInt(&secondsRead);
    if (parts.size() != 2 || !minutesRead || !secondsRead || minutes < 0 || minutes > 59 ||
        seconds < 0 || seconds > 59)
        return std::nullopt;
    return qint64(minutes) * 60 + seconds;
}

// Each row that held something becomes an entry, the infusions' rows first, each table from the
// top; a row's time is its full stamp where one was kept, and else the label its time cell showed,
// without a clock time.
LogBook logOfTables(const TableCells& tables)
{
    QMap<std::pair<LogEntry::Table, int>, LogBookEntry> rows;
    for (const TableCells::Cell& cell : tables.cells) {
        LogBookEntry& entry = rows[{cell.table, cell.row}];
        if (cell.column < LogBookEntry::timeColumn(cell.table)) {
            entry.cells.insert(cell.column, cell.text);
        } else if (const std::optional<qint64> seconds = labelSeconds(cell.text)) {
            entry.stamp = SupplementStamp{*seconds, QDateTime()};
        }
    }
    for (const TableCells::Selector& selector : tables.selectors)
        rows[{LogEntry::Drugs, selector.row}].selectors[selector.column] = selector.shown;
    for (auto stamp = tables.stamps.cbegin(); stamp != tables.stamps.cend(); ++stamp) {
        if (!rows.contains(stamp.key()))
            continue;
        LogBookEntry& entry = rows[stamp.key()];
        entry.stamp = stamp.value().first;
        if (stamp.value().second)
            entry.corrections = {{*stamp.value().second, stamp.value().first, QDateTime()}};
    }
    QVector<LogBookEntry> entries;
    for (auto row = rows.begin(); row != rows.end(); ++row) {
        row->id = entries.size() + 1;
        row->table = row.key().first;
        row->row = row.key().second;
        entries.append(*row);
    }
    return LogBook(entries);
}

// --- The log book --------------------------------------------------------------------------------

QString momentText(const QDateTime& moment)
{
    return moment.toUTC().toString(Qt::ISODateWithMs);
}

QJsonArray logJson(const LogBook& log)
{
    QJsonArray entries;
    for (const LogBookEntry& entry : log.entries()) {
        QJsonObject object{
            {"id", double(entry.id)}, {"table", tableNumber(entry.table)}, {"row", entry.row}};
        QJsonArray cells;
        for (auto cell = entry.cells.cbegin(); cell != entry.cells.cend(); ++cell)
            cells.append(QJsonArray{cell.key(), cell.value()});
        object.insert("cells", cells);
        QJsonArray selectors;
        for (const LogSelector& selector : entry.selectors)
            selectors.append(QJsonArray{selector.index, selector.chosen});
        object.insert("selectors", selectors);
        // A stamp taken over from a time label alone has no clock time to keep.
        if (entry.stampKnown())
            addSupplementStamps(object, withLocalOffset(*entry.stamp), std::nullopt);
        else if (entry.stamp)
            object.insert("labelSeconds", double(entry.stamp->elapsedSeconds));
        QJsonArray corrections;
        for (const StampCorrection& correction : entry.corrections) {
            QJsonObject moved;
            addSupplementStamps(moved, withLocalOffset(correction.to),
                                withLocalOffset(correction.from));
            if (correction.madeAt.isValid())
                moved.insert("madeAt", momentText(correction.madeAt));
            corrections.append(moved);
        }
        object.insert("corrections", corrections);
        entries.append(object);
    }
    return entries;
}

bool readSelectors(const QJsonValue& value, std::array<LogSelector, 2>& selectors)
{
    const QJsonArray list = value.toArray();
    if (!value.isArray() || list.size() != 2)
        return false;
    for (int column = 0; column < 2; ++column) {
        const QJsonArray fields = list[column].toArray();
        if (fields.size() != 2 || !wholeNumber(fields[0], selectors[column].index) ||
            !fields[1].isBool())
            return false;
        selectors[column].chosen = fields[1].toBool();
    }
    return true;
}

bool readCorrections(const QJsonValue& value, QVector<StampCorrection>& corrections)
{
    if (!value.isArray())
        return false;
    for (const QJsonValue& element : value.toArray()) {
        const QJsonObject object = element.toObject();
        StampCorrection correction;
        std::optional<SupplementStamp> from;
        if (!readSupplementStamps(object, correction.to, from) || !from)
            return false;
        correction.from = inUtc(*from);
        correction.to = inUtc(correction.to);
        if (object.contains("madeAt")) {
            correction.madeAt =
                QDateTime::fromString(object.value("madeAt").toString(), Qt::ISODateWithMs);
            if (!correction.madeAt.isValid())
                return false;
        }
        corrections.append(correction);
    }
    return true;
}

bool readEntry(const QJsonObject& object, LogBookEntry& entry)
{
    int id = 0;
    int labelSeconds = 0;
    if (!wholeNumber(object.value("id"), id) || id < 1 ||
        !readTable(object.value("table"), entry.table) ||
        !wholeNumber(object.value("row"), entry.row) || !object.value("cells").isArray() ||
        !readSelectors(object.value("selectors"), entry.selectors) ||
        !readCorrections(object.value("corrections"), entry.corrections))
        return false;
    entry.id = id;
    for (const QJsonValue& value : object.value("cells").toArray()) {
        const QJsonArray fields = value.toArray();
        int column = 0;
        if (fields.size() != 2 || !wholeNumber(fields[0], column) ||
            column >= LogBookEntry::timeColumn(entry.table) || !fields[1].isString())
            return false;
        entry.cells.insert(column, fields[1].toString());
    }
    if (object.contains("stamp")) {
        SupplementStamp stamp;
        std::optional<SupplementStamp> none;
        if (!readSupplementStamps(object, stamp, none))
            return false;
        entry.stamp = inUtc(stamp);
    } else if (object.contains("labelSeconds")) {
        if (!wholeNumber(object.value("labelSeconds"), labelSeconds))
            return false;
        entry.stamp = SupplementStamp{labelSeconds, QDateTime()};
    }
    return entry.corrections.isEmpty() || entry.stampKnown();
}

// Entries by ascending id, each row of a table shown by one entry at most.
std::optional<LogBook> readLog(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    QVector<LogBookEntry> entries;
    QSet<std::pair<int, int>> rows;
    for (const QJsonValue& element : value.toArray()) {
        LogBookEntry entry;
        if (!readEntry(element.toObject(), entry) ||
            (!entries.isEmpty() && entry.id <= entries.last().id) ||
            rows.contains({entry.table, entry.row}))
            return std::nullopt;
        rows.insert({entry.table, entry.row});
        entries.append(entry);
    }
    return LogBook(entries);
}

// --- State files ---------------------------------------------------------------------------------

QJsonArray changesJson(const QVector<RecordChange>& changes)
{
    QJsonArray array;
    for (const RecordChange& change : changes)
        array.append(recordChangeJson(change));
    return array;
}

QByteArray stateBytes(const CopyState& state)
{
    const QJsonObject object{
        {"format", stateFormat},
        {"exportedSamples", state.exportedSamples},
        {"unchangedSinceExport", state.unchangedSinceExport},
        {"runs", supplementRunsJson(localRuns(state.facts.runs))},
        {"events", supplementEventsJson(localEvents(state.facts.events))},
        {"case", caseFactsJson(state.facts.caseFacts)},
        {"changes", changesJson(state.facts.changes)},
        {"removedEvents", supplementEventsJson(localEvents(state.facts.removedEvents))},
        {"artefacts", supplementArtefactsJson(state.facts.artefacts)},
        {"signOffs", supplementSignOffsJson(state.facts.signOffs)},
        {"log", logJson(state.log)}};
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

// Each part on its own: one that a copy written before the program kept it lacks, or that cannot
// be read, is left empty, and the log still counts. Events are read one by one: one that cannot
// be read is left out and counted, and the others count; so are the changes of the trail.
CopyFacts parseFacts(const QJsonObject& object, int& unreadableEvents, int& unreadableChanges)
{
    CopyFacts facts;
    const auto inOrder = [](const SupplementRun& a, const SupplementRun& b) {
        return a.firstSample <= b.firstSample;
    };
    if (!readSupplementRuns(object.value("runs"), facts.runs) ||
        std::adjacent_find(facts.runs.begin(), facts.runs.end(), std::not_fn(inOrder)) !=
            facts.runs.end())
        facts.runs.clear();
    for (SupplementRun& run : facts.runs)
        run.firstSampleTime = run.firstSampleTime.toUTC();
    for (const QJsonValue& element : object.value("events").toArray()) {
        QVector<RecordEvent> event;
        if (facts.events.size() < RecordSupplement::mostEvents &&
            readSupplementEvents(QJsonArray{element}, event))
            facts.events += event;
        else
            ++unreadableEvents;
    }
    for (const QJsonValue& element : object.value("changes").toArray()) {
        RecordChange change;
        if (readRecordChange(element, change))
            facts.changes.append(change);
        else
            ++unreadableChanges;
    }
    if (!readSupplementEvents(object.value("removedEvents"), facts.removedEvents))
        facts.removedEvents.clear();
    for (QVector<RecordEvent>* events : {&facts.events, &facts.removedEvents}) {
        for (RecordEvent& event : *events) {
            event.stamp = inUtc(event.stamp);
            if (event.original)
                event.original = inUtc(*event.original);
        }
    }
    facts.caseFacts = readCaseFacts(object.value("case"));
    // A mark that cannot be read, or does not follow the one before, is left out; the others
    // count.
    for (const QJsonValue& element : object.value("artefacts").toArray()) {
        ArtefactMark mark;
        if (readSupplementArtefact(element, mark) &&
            (facts.artefacts.isEmpty() || mark.id > facts.artefacts.last().id))
            facts.artefacts.append(mark);
    }
    if (!readSupplementSignOffs(object.value("signOffs"), facts.signOffs))
        facts.signOffs.clear();
    return facts;
}

// A state file of this program, or of one before the log book, whose tables are read into one.
std::optional<CopyState> parseState(const QByteArray& bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    const QJsonObject object = document.object();
    CopyState state;
    int format = 0;
    if (!document.isObject() || !wholeNumber(object.value("format"), format) ||
        (format != stateFormat && format != tablesStateFormat) ||
        !wholeNumber(object.value("exportedSamples"), state.exportedSamples))
        return std::nullopt;
    const QJsonValue unchanged =
        object.value(format == stateFormat ? "unchangedSinceExport" : "tablesExported");
    if (!unchanged.isBool())
        return std::nullopt;
    state.unchangedSinceExport = unchanged.toBool();
    if (format == stateFormat) {
        std::optional<LogBook> log = readLog(object.value("log"));
        if (!log)
            return std::nullopt;
        state.log = std::move(*log);
    } else {
        TableCells tables;
        if (!readTableCells(object, tables))
            return std::nullopt;
        readRowStamps(object.value("rowStamps"), tables);
        state.log = logOfTables(tables);
    }
    state.facts = parseFacts(object, state.unreadableEvents, state.unreadableChanges);
    return state;
}

// The log's stamps that lie past the last sample keep their time label but neither their clock
// time nor their corrections.
LogBook logWithin(const LogBook& log, qint64 lastElapsed)
{
    QVector<LogBookEntry> entries = log.entries();
    for (LogBookEntry& entry : entries) {
        const bool past = entry.stampKnown() &&
                          (entry.stamp->elapsedSeconds > lastElapsed ||
                           std::any_of(entry.corrections.cbegin(), entry.corrections.cend(),
                                       [lastElapsed](const StampCorrection& correction) {
                                           return correction.from.elapsedSeconds > lastElapsed;
                                       }));
        if (past) {
            entry.stamp->clockTime = QDateTime();
            entry.corrections.clear();
        }
    }
    return LogBook(entries);
}

// The facts that fit the samples recovered: runs from one of them or from the next one to come,
// events up to the last one's time. Without runs, the recording counts as one run from the
// copy's start.
CopyFacts factsWithin(CopyFacts facts, int samples, qint64 lastElapsed, const QDateTime& started)
{
    const auto past = [lastElapsed](const SupplementStamp& stamp) {
        return stamp.elapsedSeconds > lastElapsed;
    };
    facts.runs.erase(
        std::remove_if(facts.runs.begin(), facts.runs.end(),
                       [samples](const SupplementRun& run) { return run.firstSample > samples; }),
        facts.runs.end());
    if (facts.runs.isEmpty() && started.isValid())
        facts.runs = {{0, started}};
    for (QVector<RecordEvent>* events : {&facts.events, &facts.removedEvents}) {
        events->erase(std::remove_if(events->begin(), events->end(),
                                     [&past](const RecordEvent& event) {
                                         return past(event.stamp) ||
                                                (event.original && past(*event.original));
                                     }),
                      events->end());
    }
    // A mark reaching past the samples recovered keeps the samples that are.
    facts.artefacts.erase(
        std::remove_if(facts.artefacts.begin(), facts.artefacts.end(),
                       [samples](const ArtefactMark& mark) { return mark.firstSample >= samples; }),
        facts.artefacts.end());
    for (ArtefactMark& mark : facts.artefacts)
        mark.lastSample = std::min(mark.lastSample, samples - 1);
    return facts;
}

// --- Feed changes --------------------------------------------------------------------------------

// A line of feed.csv without its line break: from sample on, the feed is in state.
QByteArray feedLine(int sample, const std::optional<FeedState>& state)
{
    return QByteArray::number(sample) + ',' +
           (state ? feedStateName(*state).toLatin1() : QByteArray("ok"));
}

// The lines of feed.csv for the samples from `from` up to `to`, each a change from the state of
// the sample before it, which `state` holds and is left holding the last one's.
QByteArray feedChanges(const QVector<FeedFailure>& ranges, int from, int to,
                       std::optional<FeedState>& state)
{
    QByteArray lines;
    for (int sample = from; sample < to; ++sample) {
        const std::optional<FeedState> now = feedStateOf(ranges, sample);
        if (now == state)
            continue;
        state = now;
        lines += feedLine(sample, now) + '\n';
    }
    return lines;
}

// The failed-feed ranges with each sample whose row of samples.csv cannot be read marked as
// failed (LineNotReadable: its line could not be read, its values are missing), whatever the
// feed said of it.
QVector<FeedFailure> withUnreadableRows(const QVector<FeedFailure>& ranges,
                                        const QVector<int>& rows, int samples)
{
    if (rows.isEmpty())
        return ranges;
    std::vector<std::optional<FeedState>> states(size_t(std::max(samples, 0)));
    for (const FeedFailure& range : ranges) {
        for (int sample = range.first; sample <= range.last && sample < samples; ++sample)
            states[size_t(sample)] = range.state;
    }
    for (const int row : rows)
        states[size_t(row)] = FeedState::LineNotReadable;
    QVector<FeedFailure> marked;
    for (int sample = 0; sample < samples; ++sample) {
        const std::optional<FeedState> state = states[size_t(sample)];
        if (!state)
            continue;
        if (!marked.isEmpty() && marked.last().last == sample - 1 && marked.last().state == *state)
            marked.last().last = sample;
        else
            marked.append({sample, sample, *state});
    }
    return marked;
}

// The failed-feed ranges of the first `samples` samples, from the whole lines of feed.csv. Each
// line sets the state from its sample on; one that names a sample past them is passed over, as a
// crash kept that sample out of samples.csv. A line that is no such line, or that does not come
// after the line before it without saying "again", is left out and counted: the lines around it
// still mark their samples.
QVector<FeedFailure> readFeedChanges(const QByteArray& bytes, int samples, qint64& unreadableLines)
{
    QVector<FeedFailure> ranges; // the last one reaches to the last sample until a line ends it
    int previous = -1;
    QList<QByteArray> lines = bytes.left(bytes.lastIndexOf('\n') + 1).split('\n');
    lines.removeLast(); // what follows the last line break
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.split(',');
        bool isNumber = false;
        const int sample = fields[0].toInt(&isNumber);
        const bool again = fields.size() == 3 && fields[2] == "again";
        const QByteArray name = fields.value(1);
        const std::optional<FeedState> state = feedStateNamed(QString::fromLatin1(name));
        if (isNumber && sample >= samples)
            continue;
        if ((fields.size() != 2 && !again) || !isNumber || sample < 0 ||
            (sample <= previous && !again) || (!state && name != "ok")) {
            ++unreadableLines;
            continue;
        }
        while (!ranges.isEmpty() && ranges.last().first >= sample)
            ranges.removeLast();
        FeedFailure* before = ranges.isEmpty() ? nullptr : &ranges.last();
        if (before)
            before->last = std::min(before->last, sample - 1);
        if (before && state && before->state == *state && before->last == sample - 1)
            before->last = samples - 1;
        else if (state)
            ranges.append({sample, samples - 1, *state});
        previous = sample;
    }
    return ranges;
}

// --- Reading -------------------------------------------------------------------------------------

// A file of the copy opened for reading, never through a link; false, with the problem, when not.
bool openCopyFile(QFile& file, const QString& path, QString& problem)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        problem = "soubor chybí";
        return false;
    }
    if (info.isDir() && !info.isSymLink()) {
        problem = "na místě souboru je složka";
        return false;
    }
    if (!openWithoutLinks(file, path, QIODevice::ReadOnly, &problem)) {
        problem = QString("soubor nelze otevřít: %1").arg(problem);
        return false;
    }
    return true;
}

// The bytes of a file of the copy, or why they cannot be had.
std::optional<QByteArray> readCopyFile(const QString& path, QString& problem,
                                       const ReadProgress& progress = {})
{
    QFile file;
    if (!openCopyFile(file, path, problem))
        return std::nullopt;
    // Past what one block of memory holds, the file cannot be read whole.
    if (file.size() >= std::numeric_limits<int>::max() - 64) {
        problem = "soubor je příliš velký, program ho nedokáže načíst";
        return std::nullopt;
    }
    QByteArray bytes;
    if (progress) {
        // A block at a time, each told as it comes in.
        constexpr qint64 block = 8 << 20;
        bytes.resize(int(file.size()));
        qint64 done = 0;
        for (qint64 got;
             done < bytes.size() &&
             (got = file.read(bytes.data() + done, std::min(block, bytes.size() - done))) > 0;
             done += got)
            progress(done + got, bytes.size());
        bytes.truncate(int(done));
    } else {
        bytes = file.readAll();
    }
    if (bytes.isEmpty()) {
        problem = file.size() > 0 ? "soubor nelze přečíst" : "soubor je prázdný";
        return std::nullopt;
    }
    return bytes;
}

// The settings and samples of whole lines of samples.csv, read as the record file they begin.
std::optional<OperationRecord> readSampleLines(QByteArray lines, QString* refusal = nullptr)
{
    appendRecordTail(lines, {}, {});
    return readRecord(lines, refusal);
}

void acceptSamples(std::optional<OperationRecord> read, CopyContents& contents)
{
    if (!read) {
        contents.problem = "není to čitelný záznam";
        return;
    }
    if (sampleCount(*read) == 0) {
        contents.problem = "neobsahuje žádné měření";
        return;
    }
    contents.record = std::move(read);
    if (!contents.settingsUnreadable)
        contents.period = refreshPeriod(*contents.record);
}

// The lines of the record's headers, each without its line break.
QByteArray headerLine(const QStringList& header)
{
    QByteArray line;
    appendRecordHead(line, header == RecordSections::vitals() ? QStringList() : header);
    const QList<QByteArray> lines = line.split('\n');
    return (header == RecordSections::vitals() ? lines.value(1) : lines.value(0)).chopped(1);
}

// One line of samples.csv read as the record file would read it, on its own: the settings row
// between the headers, or a sample row; false when it is not one.
bool readSettingsRow(const QByteArray& line, QStringList& ventilation)
{
    const std::optional<OperationRecord> read =
        readSampleLines(headerLine(RecordSections::ventilation()) + "\r\n" + line + "\r\n" +
                        headerLine(RecordSections::vitals()) + "\r\n");
    if (!read || read->ventilation.size() != RecordSections::ventilation().size())
        return false;
    ventilation = read->ventilation;
    return true;
}

bool readSampleRow(const QByteArray& line, OperationRecord& record)
{
    const std::optional<OperationRecord> read =
        readSampleLines(headerLine(RecordSections::ventilation()) + "\r\n" +
                        headerLine(RecordSections::vitals()) + "\r\n" + line + "\r\n");
    if (!read || sampleCount(*read) != 1 || !read->infusions.isEmpty() || !read->drugs.isEmpty())
        return false;
    record.timeLabels += read->timeLabels;
    for (auto series : {&OperationRecord::HR, &OperationRecord::SYS, &OperationRecord::DIA,
                        &OperationRecord::SpO2, &OperationRecord::ETCO2})
        record.*series += (*read).*series;
    return true;
}

// The seconds between samples that the time labels of two readable samples next to each other
// tell (labels give the time within the hour); 0 when no two do.
int periodOfLabels(const OperationRecord& record, const QVector<int>& unreadableRows)
{
    for (int sample = 0; sample + 1 < sampleCount(record); ++sample) {
        if (unreadableRows.contains(sample) || unreadableRows.contains(sample + 1))
            continue;
        const std::optional<qint64> from = labelSeconds(record.timeLabels[sample]);
        const std::optional<qint64> to = labelSeconds(record.timeLabels[sample + 1]);
        const qint64 hour = 3600;
        if (from && to && (*to - *from + hour) % hour > 0)
            return int((*to - *from + hour) % hour);
    }
    return 0;
}

// samples.csv line by line, when it holds a line that cannot be read: the settings row, or the
// lack of one; every sample row that can be read; and in the place of each other one a sample of
// missing values, whose time label its place gives. A copy kept without settings (recovered from
// one whose settings row could not be read, and not given them yet) has no settings row. nullopt
// when neither the settings nor any sample can be read.
std::optional<OperationRecord> salvageSamples(const QByteArray& bytes, CopyContents& contents)
{
    QList<QByteArray> lines = bytes.split('\n');
    lines.removeLast(); // what follows the last line break
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    OperationRecord record;
    const bool withoutSettings = lines.value(1) == headerLine(RecordSections::vitals());
    const int firstRow = withoutSettings ? headLines - 1 : headLines;
    contents.headLines = firstRow;
    contents.settingsUnreadable =
        withoutSettings || !readSettingsRow(lines.value(1), record.ventilation);
    bool anyRead = false;
    for (int line = firstRow; line < lines.size(); ++line) {
        if (readSampleRow(lines[line], record)) {
            anyRead = true;
            continue;
        }
        contents.unreadableRows.append(sampleCount(record));
        contents.unreadableLines.append(line + 1);
        record.timeLabels.append(QString());
        for (auto series : {&OperationRecord::HR, &OperationRecord::SYS, &OperationRecord::DIA,
                            &OperationRecord::SpO2, &OperationRecord::ETCO2})
            (record.*series).append(0);
    }
    if (!anyRead && contents.settingsUnreadable)
        return std::nullopt;
    // The labels' own step places a missing sample's label after the readable one before it.
    const int labelPeriod = periodOfLabels(record, contents.unreadableRows);
    contents.period = contents.settingsUnreadable ? labelPeriod : refreshPeriod(record);
    const int step = std::max(labelPeriod > 0 ? labelPeriod : contents.period, 1);
    // In ascending order, so the one before a missing sample has its label already.
    for (const int sample : contents.unreadableRows) {
        const std::optional<qint64> previous =
            sample > 0 ? labelSeconds(record.timeLabels[sample - 1]) : std::nullopt;
        record.timeLabels[sample] = timeLabel(previous ? *previous + step : qint64(sample) * step);
    }
    contents.samplesDamaged = !contents.unreadableRows.isEmpty() ||
                              lines.value(0) != headerLine(RecordSections::ventilation()) ||
                              lines.value(firstRow - 1) != headerLine(RecordSections::vitals()) ||
                              (contents.settingsUnreadable && !withoutSettings);
    return record;
}

// A copy whose lines all read as the record file's sections, settings included, is read at
// once; one with a line that cannot be read, line by line.
std::optional<OperationRecord> readSampleBytes(const QByteArray& wholeLines, CopyContents& contents)
{
    std::optional<OperationRecord> read = readSampleLines(wholeLines);
    if (read && read->ventilation.size() == RecordSections::ventilation().size() &&
        sampleCount(*read) == wholeLines.count('\n') - headLines)
        return read;
    return salvageSamples(wholeLines, contents);
}

void readSamples(const QString& path, CopyContents& contents, const ReadProgress& progress)
{
    std::optional<QByteArray> bytes = readCopyFile(path, contents.problem, progress);
    if (!bytes)
        return;
    contents.fileLength = bytes->size();
    // A line the crash cut short is left out; everything before it was written whole.
    contents.wholeLines = bytes->lastIndexOf('\n') + 1;
    bytes->truncate(int(contents.wholeLines));
    acceptSamples(readSampleBytes(*bytes, contents), contents);
    if (contents.record)
        contents.samples = sampleCount(*contents.record);
}

// What the offer shows, at the same cost for any length: the settings and the first two samples
// are read (two tell the period when the settings cannot be read), and the line ends of the rest
// counted, a block at a time.
void outlineSamples(const QString& path, CopyContents& contents)
{
    QFile file;
    if (!openCopyFile(file, path, contents.problem))
        return;
    constexpr qint64 longestHeadLine = 64 * 1024;
    QByteArray head;
    for (int line = 0; line <= headLines + 1 && !file.atEnd(); ++line)
        head += file.readLine(longestHeadLine);
    qint64 lines = 0;
    qint64 at = 0;
    QByteArray block(1 << 20, Qt::Uninitialized);
    file.seek(0);
    for (qint64 got; (got = file.read(block.data(), block.size())) > 0; at += got) {
        const char* const begin = block.constData();
        for (const char* end = begin;
             (end = static_cast<const char*>(std::memchr(end, '\n', size_t(begin + got - end))));
             ++end) {
            ++lines;
            contents.wholeLines = at + (end - begin) + 1;
        }
    }
    contents.fileLength = at;
    if (at == 0) {
        contents.problem = "soubor je prázdný";
        return;
    }
    head.truncate(head.lastIndexOf('\n') + 1);
    acceptSamples(readSampleBytes(head, contents), contents);
    contents.samples = std::max<qint64>(lines - contents.headLines, 0);
    // The rows past the head are not read here.
    contents.unreadableRows.clear();
    contents.unreadableLines.clear();
}

// The newest state file that reads whole; a newer one a crash cut short is passed over.
void readState(const QString& folder, CopyContents& contents)
{
    const QStringList files = stateFiles(folder);
    contents.stateNumber = files.isEmpty() ? 0 : stateNumberOf(files.first());
    contents.stateFile = files.isEmpty() ? QDir(folder).filePath("state-*.json") : files.first();
    if (files.isEmpty())
        contents.stateProblem = "soubor chybí";
    for (const QString& path : files) {
        QString problem;
        if (const std::optional<QByteArray> bytes = readCopyFile(path, problem)) {
            contents.state = parseState(*bytes);
            problem = "není to čitelný stav záznamu";
        }
        if (contents.state) {
            contents.stateFile = path;
            return;
        }
        if (path == files.first())
            contents.stateProblem = problem;
    }
}

} // namespace

QString inspectionPath(const QString& path)
{
    QString aside = path + ".unreadable";
    for (int number = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++number)
        aside = QString("%1.unreadable-%2").arg(path).arg(number);
    return aside;
}

bool CopyFacts::operator==(const CopyFacts& other) const
{
    return runs == other.runs && events == other.events && caseFacts == other.caseFacts &&
           changes == other.changes && removedEvents == other.removedEvents &&
           artefacts == other.artefacts && signOffs == other.signOffs;
}

bool CopyContents::allExported() const
{
    return record && state && state->unchangedSinceExport && state->exportedSamples >= samples;
}

CopyContents readRecoveryCopy(const QString& folder, CopyReading reading,
                              const ReadProgress& progress)
{
    const QDir dir(folder);
    CopyContents contents;
    contents.started = copyStartTime(folder);
    contents.empty = !QFileInfo(dir.filePath(RecoveryFiles::samples)).exists() &&
                     !QFileInfo(dir.filePath(RecoveryFiles::samples)).isSymLink() &&
                     stateFiles(folder).isEmpty();
    if (reading == CopyReading::Whole)
        readSamples(dir.filePath(RecoveryFiles::samples), contents, progress);
    else
        outlineSamples(dir.filePath(RecoveryFiles::samples), contents);
    readState(folder, contents);
    // A feed.csv that is missing or empty marks no sample as failed.
    QString feedProblem;
    contents.feedFailures = readFeedChanges(
        readCopyFile(dir.filePath(RecoveryFiles::feed), feedProblem).value_or(QByteArray()),
        int(std::min<qint64>(contents.samples, std::numeric_limits<int>::max())),
        contents.unreadableFeedLines);
    return contents;
}

QString linkInCopy(const QString& folder)
{
    const QString path = QDir(folder).absolutePath();
    // The copy's folder, the recovery folder and .velmora above them.
    QString link = firstLinkBetween(QFileInfo(QFileInfo(path).path()).path(), path);
    if (!link.isEmpty())
        return link;
    const QFileInfoList entries = QDir(path).entryInfoList(QDir::AllEntries | QDir::System |
                                                           QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink())
            return entry.filePath();
    }
    return QString();
}

QStringList stateFiles(const QString& folder)
{
    QMap<qint64, QString> byNumber;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({"state-*.json"}, QDir::AllEntries | QDir::Hidden)) {
        if (const qint64 number = stateNumberOf(name))
            byNumber.insert(number, dir.filePath(name));
    }
    QStringList newestFirst = byNumber.values();
    std::reverse(newestFirst.begin(), newestFirst.end());
    return newestFirst;
}

QDateTime copyStartTime(const QString& folder)
{
    const QString name = QFileInfo(folder).fileName();
    // Read as UTC field by field: a local reading would refuse an hour that a change to summer
    // time skips.
    const QDate date = QDate::fromString(name.left(8), "yyyyMMdd");
    const QTime time = QTime::fromString(name.mid(9, 6), "HHmmss");
    const QString number = name.mid(nameLength);
    bool numbered = number.isEmpty();
    if (number.startsWith('-'))
        static_cast<void>(QStringView(number).mid(1).toUInt(&numbered));
    if (name.size() < nameLength || name[8] != 'T' || name[15] != 'Z' || !date.isValid() ||
        !time.isValid() || !numbered)
        return QDateTime();
    return QDateTime(date, time, Qt::UTC);
}

std::unique_ptr<QLockFile> lockRecoveryCopy(const QString& folder, QString* reason,
                                            bool* heldByAnother)
{
    if (heldByAnother)
        *heldByAnother = false;
    const QString link = linkInCopy(folder);
    if (!link.isEmpty()) {
        tell(reason, linkReason(link));
        return nullptr;
    }
    const QString path = QDir(folder).filePath(RecoveryFiles::lock);
    // Not opened at all: a pipe would hold the program up, and a folder no one would ever remove.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        tell(reason, info.isDir() ? "na místě zámku kopie je složka; program ji nechává, jak je"
                                  : "zámek kopie není běžný soubor; program ho nechává, jak je");
        return nullptr;
    }
    auto lock = std::make_unique<QLockFile>(path);
    // A recording holds its copy for hours; only a lock whose program is gone is stale.
    lock->setStaleLockTime(0);
    const auto take = [&lock, &path] { return lock->tryLock(0) && setOwnFileMode(path); };
    if (take())
        return lock;
    // The lock's lines: the process, the program and the machine that hold it.
    QFile lockFile;
    const QStringList holder = lock->error() == QLockFile::LockFailedError &&
                                       openWithoutLinks(lockFile, path, QIODevice::ReadOnly)
                                   ? QString::fromUtf8(lockFile.read(4096)).split('\n')
                                   : QStringList();
    lockFile.close();
    bool isProcess = false;
    if (holder.size() >= 3)
        holder[0].toLongLong(&isProcess);
    if (isProcess && !holder[2].isEmpty() && holder[2] != QSysInfo::machineHostName()) {
        tell(reason, QString("zámek kopie drží počítač %1; neběží-li tam program, smažte "
                             "soubor zámku a kopii nabídne příští start")
                         .arg(holder[2]));
        return nullptr;
    }
    // On this machine a program holds its lock open and locked by the system for as long as it
    // runs, which no other program can undo; a lock that nothing holds so is stale, whatever
    // process it names (one gone, a number used again, this program's own) or whether it names
    // none (a crash cut it short as it was made). Two programs taking it over at once would each
    // remove the other's new lock: Qt's own guard for that keeps them apart.
    if (lock->error() == QLockFile::LockFailedError) {
        QLockFile guard(path + ".rmlock");
        if (guard.tryLock(0) && setOwnFileMode(path + ".rmlock") && lock->removeStaleLockFile() &&
            take())
            return lock;
    }
    if (heldByAnother)
        *heldByAnother = lock->error() == QLockFile::LockFailedError;
    switch (lock->error()) {
    case QLockFile::LockFailedError:
        tell(reason, "záznam právě zapisuje jiný spuštěný program");
        break;
    case QLockFile::PermissionError:
        tell(reason, "zámek kopie nelze vytvořit, chybí oprávnění k zápisu");
        break;
    default:
        tell(reason, "zámek kopie nelze vytvořit");
        break;
    }
    return nullptr;
}

void removeRecoveryCopy(const QString& folder, std::unique_ptr<QLockFile> lock)
{
    // Never through a link: a copy with one keeps everything.
    if (!linkInCopy(folder).isEmpty())
        return;
    QFile::remove(QDir(folder).filePath(RecoveryFiles::samples));
    QFile::remove(QDir(folder).filePath(RecoveryFiles::feed));
    for (const QString& path : stateFiles(folder))
        QFile::remove(path);
    lock.reset();
    // Only an empty folder goes: a file kept for inspection stays with it.
    QDir().rmdir(folder);
}

// --- The copy a recording keeps ------------------------------------------------------------------

std::unique_ptr<RecoveryCopy> RecoveryCopy::create(const QString& recoveryFolder,
                                                   const QDateTime& started,
                                                   const OperationRecord& record,
                                                   const LogBook& log, SyncFile sync,
                                                   QString* reason)
{
    const QDir parent(QDir(recoveryFolder).absolutePath());
    // Looked for before the folders are made, or they would be made where .velmora points.
    const QString link = firstLinkBetween(QFileInfo(parent.path()).path(), parent.path());
    if (!link.isEmpty()) {
        tell(reason, "Záchrannou kopii nelze vytvořit: " + linkReason(link) + '.');
        return nullptr;
    }
    if (!makeFolder(parent.path(), reason))
        return nullptr;
    QString folder;
    for (int number = 1; folder.isEmpty(); ++number) {
        const QString candidate = parent.filePath(copyName(started, number));
        if (makeNewFolder(candidate, reason))
            folder = candidate;
        else if (!QFileInfo(candidate).exists() && !QFileInfo(candidate).isSymLink())
            return nullptr;
    }
    std::unique_ptr<QLockFile> lock = lockRecoveryCopy(folder, reason);
    if (!lock) {
        QDir().rmdir(folder);
        return nullptr;
    }

    const int samples = sampleCount(record);
    QByteArray head;
    appendRecordHead(head, record.ventilation);
    appendSampleRows(head, record, 0, samples);
    if (!saveFileWhole(QDir(folder).filePath(RecoveryFiles::samples), head, reason) ||
        !saveFileWhole(QDir(folder).filePath(RecoveryFiles::feed), QByteArray(), reason)) {
        removeRecoveryCopy(folder, std::move(lock));
        return nullptr;
    }
    CopyState state;
    state.log = log;
    std::unique_ptr<RecoveryCopy> copy(
        new RecoveryCopy(folder, std::move(lock), std::move(sync), state, 0, samples, head.size()));
    copy->feedSamples = samples;
    if (!copy->writeState() || !copy->openFiles()) {
        tell(reason, copy->errorString());
        removeRecoveryCopy(folder, std::move(copy->lock));
        return nullptr;
    }
    return copy;
}

RecoveryCopy::RecoveryCopy(const QString& folder, std::unique_ptr<QLockFile> lock, SyncFile sync,
                           const CopyState& state, qint64 stateNumber, int samples,
                           qint64 samplesLength)
    : folderPath(folder), lock(std::move(lock)), state(state), stateNumber(stateNumber),
      knownSamples(samples), writtenSamples(samples), writtenLength(samplesLength),
      sync(std::move(sync), samplesSyncGap)
{}

RecoveryCopy::~RecoveryCopy()
{
    sync.wait();
    samplesFile.close();
    feedFile.close();
    if (lock && allExported())
        removeRecoveryCopy(folderPath, std::move(lock));
}

bool RecoveryCopy::openFiles()
{
    return openForAppending(samplesFile, samplesPath()) && openForAppending(feedFile, feedPath());
}

bool RecoveryCopy::openForAppending(QFile& file, const QString& path)
{
    QString reason;
    if (!openWithoutLinks(
            file, path, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered, &reason))
        return fail(QString("Soubor %1 nelze otevřít pro zápis (%2).")
                        .arg(QDir::toNativeSeparators(path), reason));
    return true;
}

bool RecoveryCopy::appendSamples(const OperationRecord& record,
                                 const QVector<FeedFailure>& feedFailures,
                                 std::optional<int> feedChangedFrom)
{
    knownSamples = sampleCount(record);
    bool kept = stateWritten || writeState();
    // The feed's changes go first: one whose sample a crash kept out of samples.csv is passed over
    // when the copy is recovered.
    if (feedChangedFrom && *feedChangedFrom < feedSamples)
        feedAgainFrom = std::min(feedAgainFrom.value_or(feedSamples), *feedChangedFrom);
    if (knownSamples > feedSamples || feedAgainFrom) {
        std::optional<FeedState> state = feedState;
        int from = feedSamples;
        QByteArray changes;
        if (feedAgainFrom) {
            state = feedStateOf(feedFailures, *feedAgainFrom);
            changes = feedLine(*feedAgainFrom, state) + ",again\n";
            from = *feedAgainFrom + 1;
        }
        changes += feedChanges(feedFailures, from, knownSamples, state);
        if (changes.isEmpty() || appendWhole(feedFile, feedPath(), changes, feedLength)) {
            feedSamples = knownSamples;
            feedState = state;
            feedAgainFrom.reset();
        } else {
            kept = false;
        }
    }
    if (knownSamples > writtenSamples) {
        QByteArray rows;
        appendSampleRows(rows, record, writtenSamples, knownSamples);
        if (appendWhole(samplesFile, samplesPath(), rows, writtenLength))
            writtenSamples = knownSamples;
        else
            kept = false;
    }
    if (sync.takeFailure())
        kept = fail(QString("Soubor %1 se nepodařilo uložit na disk.")
                        .arg(QDir::toNativeSeparators(samplesPath())));
    return kept;
}

// The lines go to the end of the file and on to the disk. What went in of them when the write
// fails is cut off, so the next try appends whole lines to whole lines; should that fail too, the
// torn line stays last and nothing follows it.
bool RecoveryCopy::appendWhole(QFile& file, const QString& path, const QByteArray& lines,
                               qint64& length)
{
    if (!file.isOpen())
        return fail(QString("Soubor %1 už nelze zapisovat.").arg(QDir::toNativeSeparators(path)));
    QString reason;
    if (appendToFile(file, lines, &reason)) {
        length += lines.size();
        sync.request(int(file.handle()));
        return true;
    }
    fail(QString("Soubor %1 nelze zapsat (%2).").arg(QDir::toNativeSeparators(path), reason));
    if (file.resize(length)) {
        file.unsetError();
    } else {
        // Not while the sync thread may still use it.
        sync.wait();
        file.close();
    }
    return false;
}

bool RecoveryCopy::writeLog(const LogBook& log)
{
    return writeLogAndFacts(log, state.facts);
}

bool RecoveryCopy::writeFacts(const CopyFacts& facts)
{
    return writeLogAndFacts(state.log, facts);
}

bool RecoveryCopy::writeLogAndFacts(const LogBook& log, const CopyFacts& facts)
{
    if (log == state.log && facts == state.facts)
        return stateWritten || writeState();
    // A Start that begins a run, or a sign-off of what was exported, leaves the export whole.
    CopyFacts sameContent = state.facts;
    sameContent.runs = facts.runs;
    sameContent.signOffs = facts.signOffs;
    if (log != state.log || facts != sameContent)
        state.unchangedSinceExport = false;
    state.log = log;
    state.facts = facts;
    return writeState();
}

bool RecoveryCopy::markExported(int samples)
{
    state.exportedSamples = samples;
    state.unchangedSinceExport = true;
    return writeState();
}

void RecoveryCopy::suspend()
{
    sync.wait();
    samplesFile.close();
    feedFile.close();
    lock->unlock();
}

bool RecoveryCopy::resume(QString* reason)
{
    if (!lock->tryLock(0)) {
        tell(reason, "Záchrannou kopii záznamu mezitím převzal jiný program.");
        return false;
    }
    if (!setOwnFileMode(QDir(folderPath).filePath(RecoveryFiles::lock))) {
        lock->unlock();
        tell(reason, "Zámek záchranné kopie nelze nastavit.");
        return false;
    }
    if (!openFiles()) {
        tell(reason, error);
        return false;
    }
    return true;
}

bool RecoveryCopy::writeState()
{
    return writeState(stateNumber + 1);
}

// A new state file of the number, written whole before this returns; the ones before it go once
// the new one is on the disk.
bool RecoveryCopy::writeState(qint64 number)
{
    const QString path = QDir(folderPath).filePath(stateFileName(number));
    QString reason;
    if (!writeNewFile(path, stateBytes(state), &reason)) {
        stateWritten = false;
        return fail(reason);
    }
    stateNumber = number;
    stateWritten = true;
    sync.requestFile(path, [folder = folderPath, number] { removeStatesBefore(folder, number); });
    return true;
}

// The state read, from the file of readNumber, is written again under a small number. Until that
// is on the disk the file read stays and, its number being larger, is the one a crash recovers:
// the same state either way. Other state files, older or never read whole, go first, so that the
// small number is free.
bool RecoveryCopy::numberStatesAfresh(qint64 readNumber)
{
    for (const QString& path : stateFiles(folderPath)) {
        if (stateNumberOf(path) != readNumber && !QFileInfo(path).isSymLink())
            QFile::remove(path);
    }
    return writeState(readNumber == 1 ? 2 : 1);
}

QString RecoveryCopy::samplesPath() const
{
    return QDir(folderPath).filePath(RecoveryFiles::samples);
}

QString RecoveryCopy::feedPath() const
{
    return QDir(folderPath).filePath(RecoveryFiles::feed);
}

bool RecoveryCopy::allExported() const
{
    return state.unchangedSinceExport && state.exportedSamples >= knownSamples;
}

bool RecoveryCopy::fail(const QString& reason)
{
    error = reason;
    return false;
}

// --- Recovery ------------------------------------------------------------------------------------

std::optional<RecoveredRecording> recoverRecording(const QString& folder, SyncFile sync,
                                                   const ReadProgress& progress, QString* reason)
{
    const QString path = QDir(folder).absolutePath();
    std::unique_ptr<QLockFile> lock = lockRecoveryCopy(path, reason);
    if (!lock)
        return std::nullopt;
    const CopyContents contents = readRecoveryCopy(path, CopyReading::Whole, progress);
    const QString samplesPath = QDir(path).filePath(RecoveryFiles::samples);
    if (!contents.record) {
        tell(reason, contents.problem);
        return std::nullopt;
    }
    RecoveredRecording recovered;
    recovered.record = *contents.record;
    const int samples = sampleCount(recovered.record);
    qint64 samplesLength = contents.wholeLines;
    if (contents.samplesDamaged) {
        // The file is kept for inspection as it was; the recording goes on with what was read.
        QString why;
        QByteArray rows;
        appendRecordHead(rows, recovered.record.ventilation);
        appendSampleRows(rows, recovered.record, 0, samples);
        recovered.samplesKept = inspectionPath(samplesPath);
        const std::optional<QByteArray> damaged = readCopyFile(samplesPath, why);
        if (!damaged || !writeNewFile(recovered.samplesKept, *damaged, &why) ||
            !saveFileWhole(samplesPath, rows, &why)) {
            tell(reason, "čitelné řádky nelze uložit zvlášť: " + why);
            return std::nullopt;
        }
        samplesLength = rows.size();
    } else if (contents.wholeLines < contents.fileLength) {
        // The rows the recording appends are to follow whole rows.
        QFile file;
        if (!openWithoutLinks(file, samplesPath, QIODevice::ReadWrite) ||
            !file.resize(contents.wholeLines)) {
            tell(reason, "konec souboru nelze opravit");
            return std::nullopt;
        }
    }
    if (!contents.state) {
        // What could not be read is kept for inspection; the copy gets a new state file.
        recovered.stateProblem = contents.stateProblem;
        for (const QString& file : stateFiles(path)) {
            const QString aside = inspectionPath(file);
            if (QDir().rename(file, aside) && recovered.stateKept.isEmpty())
                recovered.stateKept = aside;
        }
    } else if (contents.state->unreadableEvents > 0 || contents.state->unreadableChanges > 0) {
        // The events and changes that can be read go on in a new state file; the one read is
        // kept.
        QString why;
        recovered.stateKept = inspectionPath(contents.stateFile);
        const std::optional<QByteArray> bytes = readCopyFile(contents.stateFile, why);
        if (!bytes || !writeNewFile(recovered.stateKept, *bytes, &why)) {
            tell(reason, "poškozený stav záznamu nelze uschovat ke kontrole: " + why);
            return std::nullopt;
        }
    }
    const QStringList states = stateFiles(path);
    CopyState state = contents.state.value_or(CopyState());
    // Without a period nothing tells where the samples end in time: every fact is kept.
    const qint64 lastElapsed = contents.period > 0 ? qint64(samples - 1) * contents.period
                                                   : std::numeric_limits<qint64>::max();
    state.facts = factsWithin(state.facts, samples, lastElapsed, contents.started);
    state.log = logWithin(state.log, lastElapsed);
    // feed.csv is written anew with the changes that fit the samples, so that the recording
    // appends to whole lines; one with lines that cannot be read is kept for inspection.
    const QString feedPath = QDir(path).filePath(RecoveryFiles::feed);
    if (contents.unreadableFeedLines > 0) {
        recovered.feedKept = inspectionPath(feedPath);
        if (!QFile::rename(feedPath, recovered.feedKept)) {
            tell(reason, "poškozený soubor feed.csv nelze uschovat ke kontrole");
            return std::nullopt;
        }
    }
    const QVector<FeedFailure> feedFailures =
        withUnreadableRows(contents.feedFailures, contents.unreadableRows, samples);
    std::optional<FeedState> feedState;
    const QByteArray feedLines = feedChanges(feedFailures, 0, samples, feedState);
    if (!saveFileWhole(feedPath, feedLines, reason))
        return std::nullopt;
    std::unique_ptr<RecoveryCopy> copy(new RecoveryCopy(
        path, std::move(lock), std::move(sync), state,
        states.isEmpty() ? 0 : stateNumberOf(states.first()), samples, samplesLength));
    copy->feedSamples = samples;
    copy->feedState = feedState;
    copy->feedLength = feedLines.size();
    const bool stateKept = copy->stateNumber > largestStateNumber
                               ? copy->numberStatesAfresh(stateNumberOf(contents.stateFile))
                           : !contents.state || contents.state->unreadableEvents > 0 ||
                                   contents.state->unreadableChanges > 0
                               ? copy->writeState()
                               : true;
    if (!stateKept || !copy->openFiles()) {
        tell(reason, copy->errorString());
        return std::nullopt;
    }
    recovered.log = state.log;
    recovered.facts = state.facts;
    recovered.exportedBefore = state.exportedSamples > 0;
    recovered.feedFailures = feedFailures;
    recovered.started = contents.started;
    recovered.period = contents.period;
    recovered.unreadableLines = contents.unreadableLines;
    recovered.settingsUnreadable = contents.settingsUnreadable;
    recovered.unreadableEvents = contents.state ? contents.state->unreadableEvents : 0;
    recovered.unreadableChanges = contents.state ? contents.state->unreadableChanges : 0;
    recovered.unreadableFeedLines = contents.unreadableFeedLines;
    recovered.copy = std::move(copy);
    return recovered;
}

bool RecoveredRecording::damaged() const
{
    return !unreadableLines.isEmpty() || settingsUnreadable || unreadableEvents > 0 ||
           unreadableChanges > 0 || !stateProblem.isEmpty() || unreadableFeedLines > 0;
}

bool giveSettings(RecoveredRecording& recovered, const QStringList& ventilation, QString* reason)
{
    recovered.record.ventilation = ventilation;
    RecoveryCopy& copy = *recovered.copy;
    copy.sync.wait();
    copy.samplesFile.close();
    QByteArray bytes;
    appendRecordHead(bytes, ventilation);
    appendSampleRows(bytes, recovered.record, 0, copy.writtenSamples);
    QString why;
    const bool saved = saveFileWhole(copy.samplesPath(), bytes, &why);
    if (saved)
        copy.writtenLength = bytes.size();
    if (!copy.openForAppending(copy.samplesFile, copy.samplesPath()))
        why = copy.errorString();
    else if (saved)
        return true;
    tell(reason, "Nastavení ventilace nelze uložit do záchranné kopie: " + why);
    return false;
}
