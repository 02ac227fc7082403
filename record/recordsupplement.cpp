// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "record/recordsupplement.h"

#include "files/filewriting.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>

namespace {

// A day's supplement is tens of kilobytes; a file this large is none.
constexpr qint64 largestFile = 64 * 1024 * 1024;
// ISO 8601 offsets reach ±18:00.
constexpr int largestUtcOffset = 18 * 3600;
// The sampling timer counts milliseconds in an int.
constexpr int longestRefreshPeriod = std::numeric_limits<int>::max() / 1000;
// Whole numbers a JSON number holds exactly.
constexpr qint64 largestWholeNumber = qint64(1) << 53;

// Pairs a state with its word in the file. Writing and reading search the same table, so the two
// directions agree. A state without a row here would be written as an empty text, which
// readFailure then refuses.
struct StateName
{
    FeedState state;
    const char* name;
};

const StateName stateNames[] = {{FeedState::Missing, "missing"},
                                {FeedState::Unreadable, "unreadable"},
                                {FeedState::HeaderOnly, "headerOnly"},
                                {FeedState::LineNotReadable, "lineNotReadable"},
                                {FeedState::Stale, "stale"}};

// Writing indexes this array by LogEntry::Table, and readLogEntry takes the first name for
// Infusions and the second for Drugs, so the order must follow the values of the enumeration.
const char* const tableNames[] = {"infusions", "drugs"};

// Equal instants alone would write different offsets.
bool sameTime(const QDateTime& a, const QDateTime& b)
{
    // QDateTime compares instants: 10:00+01:00 equals 09:00Z although their offsets are 3600 s and
    // 0 s. Here the two count as different, so a change of offset alone is still seen as a change
    // of the supplement.
    return a == b && a.isValid() == b.isValid() && a.offsetFromUtc() == b.offsetFromUtc();
}

// --- Writing -------------------------------------------------------------------------------------

QJsonObject stampObject(const SupplementStamp& stamp)
{
    return {{"elapsedSeconds", stamp.elapsedSeconds}, {"clockTime", isoTimeText(stamp.clockTime)}};
}

QJsonObject runObject(const SupplementRun& run)
{
    return {{"firstSample", run.firstSample}, {"clockTime", isoTimeText(run.firstSampleTime)}};
}

QJsonObject failureObject(const FeedFailure& failure)
{
    // Both ends belong to the range: one failed sample is written with first equal to last.
    return {
        {"first", failure.first}, {"last", failure.last}, {"state", feedStateName(failure.state)}};
}

QJsonObject eventObject(const RecordEvent& event)
{
    QJsonObject object{{"name", event.name}, {"text", event.text}};
    addSupplementStamps(object, event.stamp, event.original);
    // Without an amount the key is left out instead of being written as null, because readEvent
    // accepts a missing key but refuses one that holds no number.
    if (event.amountMl)
        object.insert("amountMl", *event.amountMl);
    return object;
}

QJsonObject logEntryObject(const LogEntry& row)
{
    QJsonObject object{{"id", row.id},
                       {"table", tableNames[row.table]},
                       {"row", row.row},
                       {"fields", QJsonArray::fromStringList(row.fields)},
                       {"inRecord", row.inRecord}};
    addSupplementStamps(object, row.stamp, row.original);
    // The two flags are written for drugs alone, and readLogEntry demands them for drugs alone; an
    // infusion's flags do not survive a write and a read.
    if (row.table == LogEntry::Drugs) {
        object.insert("unitNeverChosen", row.unitNeverChosen);
        object.insert("drugNeverChosen", row.drugNeverChosen);
    }
    return object;
}

QJsonObject sendingObject(const SendingLogEntry& sending)
{
    return {{"sentAt", isoTimeText(sending.sentAt)},
            {"destination", sending.destination},
            {"accepted", sending.accepted},
            {"answer", sending.answer}};
}

QJsonObject signOffObject(const SignOff& signOff)
{
    QJsonObject object{{"signer", signOff.signer},
                       {"clockTime", isoTimeText(signOff.clockTime)},
                       {"certificateSubject", signOff.certificateSubject},
                       {"pdfFileName", signOff.pdfFileName},
                       {"pdfSha256", QString::fromLatin1(signOff.pdfSha256)},
                       {"contentSha256", QString::fromLatin1(signOff.contentSha256)}};
    // An empty digest is left out, since readSignOff accepts a missing key but refuses a text that
    // is not 64 digits long.
    if (!signOff.recordSha256.isEmpty())
        object.insert("recordSha256", QString::fromLatin1(signOff.recordSha256));
    return object;
}

// Converts a list item by item and keeps its order. The order matters for runs, failures, entries
// and artefacts, which inOrder checks when the file is read back.
template <typename Item, typename ToObject>
QJsonArray arrayOf(const QVector<Item>& items, ToObject toObject)
{
    QJsonArray array;
    for (const Item& item : items)
        array.append(toObject(item));
    return array;
}

// --- Reading -------------------------------------------------------------------------------------

bool wholeNumber(const QJsonValue& value, qint64 lowest, qint64 highest, qint64& number)
{
    const double real = value.toDouble();
    // The range is tested in the negated form so that a NaN fails it too, and before the
    // conversion below, because converting a double outside the integer's range is undefined. 2.0
    // passes as 2, while 2.5 differs from its floor and is refused.
    if (!value.isDouble() || !(real >= double(lowest) && real <= double(highest)) ||
        real != std::floor(real))
        return false;
    number = qint64(real);
    return true;
}

// Goes through the 64-bit reader. The bounds are ints, so the narrowing at the end loses nothing;
// on refusal number keeps its former value.
bool wholeNumber(const QJsonValue& value, int lowest, int highest, int& number)
{
    qint64 wide = 0;
    if (!wholeNumber(value, qint64(lowest), qint64(highest), wide))
        return false;
    number = int(wide);
    return true;
}

// The text is overwritten even when the value is of another type, so a caller that gets false must
// discard what it was filling. readFlag behaves the same way.
bool readText(const QJsonValue& value, QString& text)
{
    text = value.toString();
    return value.isString();
}

bool readFlag(const QJsonValue& value, bool& flag)
{
    flag = value.toBool();
    return value.isBool();
}

// A value that is no object yields an empty one, so the lookups below do no harm before isObject
// is tested. Elapsed time starts at 0: the -1 s that recordOf gives an entry without a time is
// refused in a supplement.
bool readStamp(const QJsonValue& value, SupplementStamp& stamp)
{
    const QJsonObject object = value.toObject();
    return value.isObject() &&
           wholeNumber(object.value("elapsedSeconds"), 0, largestWholeNumber,
                       stamp.elapsedSeconds) &&
           readIsoTime(object.value("clockTime"), stamp.clockTime);
}

bool readRun(const QJsonValue& value, SupplementRun& run)
{
    const QJsonObject object = value.toObject();
    return value.isObject() &&
           wholeNumber(object.value("firstSample"), 0, std::numeric_limits<int>::max(),
                       run.firstSample) &&
           readIsoTime(object.value("clockTime"), run.firstSampleTime);
}

bool readFailure(const QJsonValue& value, FeedFailure& failure)
{
    const QJsonObject object = value.toObject();
    const std::optional<FeedState> state = feedStateNamed(object.value("state").toString());
    // The two bounds are read in this order because first is the lower limit for last: with first
    // 5, a last of 3 is refused and a last of 5 is a range of one sample.
    if (!value.isObject() || !state ||
        !wholeNumber(object.value("first"), 0, std::numeric_limits<int>::max(), failure.first) ||
        !wholeNumber(object.value("last"), failure.first, std::numeric_limits<int>::max(),
                     failure.last))
        return false;
    failure.state = *state;
    return true;
}

bool readEvent(const QJsonValue& value, RecordEvent& event)
{
    const QJsonObject object = value.toObject();
    const QJsonValue amount = object.value("amountMl");
    // The amount is set here only when it is finite and not negative. The check below then needs
    // just two cases: the key is missing, or the amount was set. A null, a text or -1 leaves it
    // unset under a key that exists, and the event is refused.
    if (amount.isDouble() && std::isfinite(amount.toDouble()) && amount.toDouble() >= 0)
        event.amountMl = amount.toDouble();
    return value.isObject() && readText(object.value("name"), event.name) &&
           readText(object.value("text"), event.text) && (amount.isUndefined() || event.amountMl) &&
           readSupplementStamps(object, event.stamp, event.original);
}

bool readSending(const QJsonValue& value, SendingLogEntry& sending)
{
    const QJsonObject object = value.toObject();
    return value.isObject() && readIsoTime(object.value("sentAt"), sending.sentAt) &&
           readText(object.value("destination"), sending.destination) &&
           readFlag(object.value("accepted"), sending.accepted) &&
           readText(object.value("answer"), sending.answer);
}

// An entry of version 2; of version 1, a row of the table without its id and with the table's
// row bounds.
bool readLogEntry(const QJsonValue& value, LogEntry& row, int version)
{
    const QJsonObject object = value.toObject();
    const QString table = object.value("table").toString();
    if (!value.isObject() || (table != tableNames[0] && table != tableNames[1]))
        return false;
    // The table is settled before the fields are read, because it decides how many fields there
    // must be and, further down, whether the drug flags are required.
    row.table = table == tableNames[0] ? LogEntry::Infusions : LogEntry::Drugs;
    const QJsonArray fields = object.value("fields").toArray();
    // The number of fields must match exactly, so code that indexes the fields of an entry read
    // here can count on the table's full set.
    if (!object.value("fields").isArray() || fields.size() != LogEntry::fieldCount(row.table))
        return false;
    for (const QJsonValue& field : fields) {
        if (!field.isString())
            return false;
        row.fields.append(field.toString());
    }
    // The bound of version 1 also serves readLog, whose search for repeated rows numbers the rows
    // of both tables in one sequence.
    const int lastRow = version == 1 ? LogEntry::logTableRows - 1 : std::numeric_limits<int>::max();
    // A version 1 entry leaves here without an id of its own; readLog gives it one afterwards.
    return (version == 1 ||
            wholeNumber(object.value("id"), qint64(1), largestWholeNumber, row.id)) &&
           wholeNumber(object.value("row"), 0, lastRow, row.row) &&
           readFlag(object.value("inRecord"), row.inRecord) &&
           readSupplementStamps(object, row.stamp, row.original) &&
           (row.table == LogEntry::Infusions ||
            (readFlag(object.value("unitNeverChosen"), row.unitNeverChosen) &&
             readFlag(object.value("drugNeverChosen"), row.drugNeverChosen)));
}

// Reads the array under key item by item; false at the first item that is wrong, and where then
// names it.
template <typename Item, typename ReadItem>
bool readArray(const QJsonObject& object, const char* key, QVector<Item>& items, ReadItem readItem,
               QString& where)
{
    // where first names the array itself, which is the right answer when the key is missing or
    // holds something else. It is narrowed to one element only when that element fails.
    const QJsonValue value = object.value(key);
    where = key;
    if (!value.isArray())
        return false;
    const QJsonArray array = value.toArray();
    items.reserve(array.size());
    for (const QJsonValue& element : array) {
        Item item;
        if (!readItem(element, item)) {
            where = QString("%1[%2]").arg(key).arg(items.size());
            return false;
        }
        items.append(item);
    }
    return true;
}

// As readArray, for an array a supplement leaves out while it is empty.
template <typename Item, typename ReadItem>
bool readArrayIfAny(const QJsonObject& object, const char* key, QVector<Item>& items,
                    ReadItem readItem, QString& where)
{
    return object.value(key).isUndefined() || readArray(object, key, items, readItem, where);
}

// The log of either version. Version 1 kept one row per row of each table and no ids: its rows
// are given ids in the order of the file, so that its rows read as version 2's entries do.
bool readLog(const QJsonObject& object, int version, QVector<LogEntry>& entries, QString& where)
{
    // The version selects the key, so a version 1 file that held "logEntries" instead of "logRows"
    // would be refused.
    const char* key = version == 1 ? "logRows" : "logEntries";
    const auto read = [version](const QJsonValue& value, LogEntry& entry) {
        return readLogEntry(value, entry, version);
    };
    if (!readArray(object, key, entries, read, where))
        return false;
    // In version 2 an entry is told apart by its id, and inOrder checks those; the rest of this
    // method concerns version 1.
    if (version > 1)
        return true;
    QSet<int> rows;
    for (int i = 0; i < entries.size(); ++i) {
        // Counting from 1 gives ascending ids, as inOrder demands.
        entries[i].id = i + 1;
        // Table and row are folded into one number. This is unique because readLogEntry keeps a
        // version 1 row below logTableRows: row 0 of the table with value 1 comes right after the
        // last row of the table with value 0. The same number twice means two entries for one row,
        // and the log is refused.
        const int row = entries[i].table * LogEntry::logTableRows + entries[i].row;
        if (rows.contains(row)) {
            where = QString("logRows[%1]").arg(i);
            return false;
        }
        rows.insert(row);
    }
    return true;
}

// Runs and failure ranges in order and apart, log entries by ascending id; where names the first
// that is not.
bool inOrder(const RecordSupplement& supplement, QString& where)
{
    // The start samples must rise strictly, since clockTimeOfSample searches the runs by halves
    // and would pick a wrong run from an unsorted list or from two runs with one start.
    for (int i = 1; i < supplement.runs.size(); ++i) {
        if (supplement.runs[i].firstSample <= supplement.runs[i - 1].firstSample) {
            where = QString("runs[%1]").arg(i);
            return false;
        }
    }
    for (int i = 1; i < supplement.feedFailures.size(); ++i) {
        // Ranges may touch but not overlap: 0–4 followed by 5–9 passes, 0–4 followed by 4–9 is
        // refused. feedStateOf relies on this when it looks at a single range.
        if (supplement.feedFailures[i].first <= supplement.feedFailures[i - 1].last) {
            where = QString("feedFailures[%1]").arg(i);
            return false;
        }
    }
    for (int i = 1; i < supplement.logEntries.size(); ++i) {
        // A strict rise also rules out two entries with one id.
        if (supplement.logEntries[i].id <= supplement.logEntries[i - 1].id) {
            where = QString("logEntries[%1]").arg(i);
            return false;
        }
    }
    // Artefact marks follow the same rule as log entries, so their ids are unique as well.
    for (int i = 1; i < supplement.artefacts.size(); ++i) {
        if (supplement.artefacts[i].id <= supplement.artefacts[i - 1].id) {
            where = QString("artefacts[%1]").arg(i);
            return false;
        }
    }
    return true;
}

// Capitals are refused because digests are compared as text with the output of toHex, which is in
// lower case. An empty text passes, so the callers check the length themselves.
bool isLowerHex(const QString& text)
{
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A SHA-256 digest has 32 bytes, hence 64 hexadecimal digits. The digest is kept as that text, not
// as raw bytes.
bool readSha256(const QJsonValue& value, QByteArray& sha256)
{
    const QString text = value.toString();
    sha256 = text.toLatin1();
    return value.isString() && text.size() == 64 && isLowerHex(text);
}

// A sign-off whose PDF is named by a plain file name: a folder or a name like ".." would lead
// away from the record.
bool readSignOff(const QJsonValue& value, SignOff& signOff)
{
    const QJsonObject object = value.toObject();
    // The record's digest may be missing from a sign-off, but one that is there has to be well
    // formed. The PDF's digest and the content's digest are required.
    return value.isObject() && readText(object.value("signer"), signOff.signer) &&
           readIsoTime(object.value("clockTime"), signOff.clockTime) &&
           readText(object.value("certificateSubject"), signOff.certificateSubject) &&
           readText(object.value("pdfFileName"), signOff.pdfFileName) &&
           !signOff.pdfFileName.isEmpty() && !signOff.pdfFileName.contains('/') &&
           !signOff.pdfFileName.startsWith('.') &&
           readSha256(object.value("pdfSha256"), signOff.pdfSha256) &&
           readSha256(object.value("contentSha256"), signOff.contentSha256) &&
           (!object.contains("recordSha256") ||
            readSha256(object.value("recordSha256"), signOff.recordSha256));
}

// A time in the one form isoTimeText writes, "2026-12-16T10:19:05.250+01:00" (the milliseconds
// and a "Z" for UTC as it writes them), read without QDateTime's general parser: a supplement
// holds a time for every run, event, entry and change, and that parser would cost more than the
// rest of reading them. nullopt for any other form, which the general parser reads.
std::optional<QDateTime> writtenIsoTime(QStringView text)
{
    // Gives -1 when a digit is missing, also past the end of the text, so callers need no length
    // check of their own: a month, day, hour, minute, second or millisecond of -1 makes the QDate
    // or QTime invalid.
    const auto number = [&text](int at, int digits) {
        int value = 0;
        for (int i = at; i < at + digits; ++i) {
            const char16_t digit = i < text.size() ? text[i].unicode() : u' ';
            if (digit < u'0' || digit > u'9')
                return -1;
            value = value * 10 + (digit - u'0');
        }
        return value;
    };
    const auto is = [&text](int at, char expected) {
        return at < text.size() && text[at] == QLatin1Char(expected);
    };
    // With these five separators in place, each number below is read from a fixed position.
    if (!is(4, '-') || !is(7, '-') || !is(10, 'T') || !is(13, ':') || !is(16, ':'))
        return std::nullopt;
    // "2026-12-16T10:19:05" has 19 characters, so a fraction or the zone starts at index 19. A
    // fraction takes a point and exactly three digits, which moves the zone to index 23; a shorter
    // one reads as -1 and is left to the general parser.
    int at = 19;
    int milliseconds = 0;
    if (is(at, '.')) {
        milliseconds = number(at + 1, 3);
        at += 4;
    }
    const int year = number(0, 4);
    const QDate date(year, number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2), number(17, 2), milliseconds);
    // A year that is no four digits reads as -1, which QDate takes for 1 BC.
    if (year < 0 || !date.isValid() || !time.isValid())
        return std::nullopt;
    // The Z has to be the last character; text after it makes this reader give up.
    if (is(at, 'Z') && at + 1 == text.size())
        return QDateTime(date, time, Qt::UTC);
    const int hours = number(at + 1, 2);
    const int minutes = number(at + 4, 2);
    // An offset such as "+01:00" takes six characters and must end the text. Hours are not limited
    // here: "+19:00" passes, and readIsoTime then applies the limit of 18 hours.
    if ((!is(at, '+') && !is(at, '-')) || !is(at + 3, ':') || at + 6 != text.size() || hours < 0 ||
        minutes < 0 || minutes > 59)
        return std::nullopt;
    // The sign covers hours and minutes together: "-03:30" is -(10800 + 1800) = -12600 s.
    const int offset = (hours * 3600 + minutes * 60) * (is(at, '-') ? -1 : 1);
    return QDateTime(date, time, Qt::OffsetFromUTC, offset);
}

} // namespace

bool readIsoTime(const QJsonValue& value, QDateTime& time)
{
    const QString text = value.toString();
    const std::optional<QDateTime> written = writtenIsoTime(text);
    // The quick reader is tried first, and the general parser gets what it declines.
    time = written ? *written : QDateTime::fromString(text, Qt::ISODateWithMs);
    // A text without a zone is read as local time and refused, because its instant would depend on
    // the computer that reads it. Anything farther from UTC than 18 hours is refused too.
    return value.isString() && time.isValid() && time.timeSpec() != Qt::LocalTime &&
           std::abs(time.offsetFromUtc()) <= largestUtcOffset;
}

QString isoTimeText(const QDateTime& time)
{
    // The time is first given a fixed offset, since Qt writes a local time without one and
    // readIsoTime would refuse the result. The instant and the clock reading stay the same.
    // Milliseconds appear only when they are not zero.
    return time.toOffsetFromUtc(time.offsetFromUtc())
        .toString(time.time().msec() == 0 ? Qt::ISODate : Qt::ISODateWithMs);
}

QString feedStateName(FeedState state)
{
    for (const StateName& entry : stateNames) {
        if (entry.state == state)
            return entry.name;
    }
    return QString();
}

QString feedStateText(FeedState state)
{
    // The switch has no default, so a compiler that warns about unhandled enumerators points at a
    // state added without a text. These texts are for people; the words in the file come from
    // stateNames.
    switch (state) {
    case FeedState::Missing:
        return "Soubor monitoru chyběl – zaznamenány nuly";
    case FeedState::Unreadable:
        return "Soubor monitoru nešel číst – zaznamenány nuly";
    case FeedState::HeaderOnly:
        return "Monitor neposlal žádná data – zaznamenány nuly";
    case FeedState::LineNotReadable:
        return "Poslední řádek monitoru nešel přečíst";
    case FeedState::Stale:
        return "Monitor neposílal nová data – opakuje se poslední hodnota";
    }
    return QString();
}

// The match is exact, capitals included: "stale" is known and "Stale" is not. No match gives
// nullopt, on which readFailure refuses the range.
std::optional<FeedState> feedStateNamed(const QString& name)
{
    for (const StateName& entry : stateNames) {
        if (name == entry.name)
            return entry.state;
    }
    return std::nullopt;
}

bool SupplementStamp::operator==(const SupplementStamp& other) const
{
    return elapsedSeconds == other.elapsedSeconds && sameTime(clockTime, other.clockTime);
}

bool SupplementRun::operator==(const SupplementRun& other) const
{
    return firstSample == other.firstSample && sameTime(firstSampleTime, other.firstSampleTime);
}

bool FeedFailure::operator==(const FeedFailure& other) const
{
    return first == other.first && last == other.last && state == other.state;
}

bool RecordEvent::operator==(const RecordEvent& other) const
{
    return name == other.name && text == other.text && stamp == other.stamp &&
           original == other.original && amountMl == other.amountMl;
}

bool LogEntry::operator==(const LogEntry& other) const
{
    return id == other.id && table == other.table && row == other.row && fields == other.fields &&
           inRecord == other.inRecord && stamp == other.stamp && original == other.original &&
           unitNeverChosen == other.unitNeverChosen && drugNeverChosen == other.drugNeverChosen;
}

bool SendingLogEntry::operator==(const SendingLogEntry& other) const
{
    return sameTime(sentAt, other.sentAt) && destination == other.destination &&
           accepted == other.accepted && answer == other.answer;
}

bool SignOff::operator==(const SignOff& other) const
{
    return signer == other.signer && sameTime(clockTime, other.clockTime) &&
           certificateSubject == other.certificateSubject && pdfFileName == other.pdfFileName &&
           pdfSha256 == other.pdfSha256 && contentSha256 == other.contentSha256 &&
           recordSha256 == other.recordSha256;
}

// A member added to the structure has to be added here as well, or two supplements that differ
// only in it count as equal. The same holds for the comparisons above.
bool RecordSupplement::operator==(const RecordSupplement& other) const
{
    return recordFileName == other.recordFileName && recordSha256 == other.recordSha256 &&
           utcOffsetSeconds == other.utcOffsetSeconds &&
           refreshPeriodSeconds == other.refreshPeriodSeconds && runs == other.runs &&
           feedFailures == other.feedFailures && events == other.events &&
           logEntries == other.logEntries && caseFacts == other.caseFacts &&
           changes == other.changes && removedEvents == other.removedEvents &&
           sendLog == other.sendLog && signOffs == other.signOffs && artefacts == other.artefacts;
}

QDateTime RecordSupplement::clockTimeOfSample(int index) const
{
    // Finds the first run that starts after the sample; the run before it is the one the sample
    // belongs to. With runs starting at 0 and 100, sample 99 falls in the first and sample 100 in
    // the second.
    const auto after =
        std::upper_bound(runs.begin(), runs.end(), index, [](int sample, const SupplementRun& run) {
            return sample < run.firstSample;
        });
    // A negative index, a sample before the first run and a supplement without runs have no clock
    // time. This test must come before std::prev, which may not step back from the beginning.
    if (index < 0 || after == runs.begin())
        return QDateTime();
    const SupplementRun& run = *std::prev(after);
    // Time is counted from the run's own start, so a pause between runs does not shift later
    // samples. With a period of 5 s and a run starting at sample 100, sample 103 is 15 s after the
    // run's time. The last run has no end here: a later index still gets a time.
    return run.firstSampleTime.addSecs(qint64(index - run.firstSample) * refreshPeriodSeconds);
}

// state may be null. For a sample outside the failure ranges, what it points to is left as it was.
bool RecordSupplement::sampleFeedFailed(int index, FeedState* state) const
{
    const std::optional<FeedState> failed = feedStateOf(feedFailures, index);
    if (failed && state)
        *state = *failed;
    return failed.has_value();
}

std::optional<FeedState> feedStateOf(const QVector<FeedFailure>& ranges, int index)
{
    // The ranges are in order and apart, so the last one that starts at or before the sample is
    // the only one that can hold it. With ranges 3–5 and 9–9, sample 6 leads to 3–5, which ends at
    // 5, and the answer is none.
    const auto after = std::upper_bound(
        ranges.begin(), ranges.end(), index,
        [](int sample, const FeedFailure& failure) { return sample < failure.first; });
    if (after == ranges.begin() || std::prev(after)->last < index)
        return std::nullopt;
    return std::prev(after)->state;
}

SupplementStamp withLocalOffset(const SupplementStamp& stamp)
{
    if (!stamp.clockTime.isValid())
        return stamp;
    // The local time is made first to learn the offset in force at that very instant, which
    // differs between summer and winter time. The stamp then keeps its instant: 09:00Z becomes
    // 10:00+01:00 where local time is an hour ahead.
    const QDateTime local = stamp.clockTime.toLocalTime();
    return {stamp.elapsedSeconds, stamp.clockTime.toOffsetFromUtc(local.offsetFromUtc())};
}

QJsonArray supplementRunsJson(const QVector<SupplementRun>& runs)
{
    // Uses the same converter as writeSupplement, so runs written on their own have the form they
    // have in the whole file.
    return arrayOf(runs, runObject);
}

QJsonArray supplementEventsJson(const QVector<RecordEvent>& events)
{
    return arrayOf(events, eventObject);
}

void addSupplementStamps(QJsonObject& object, const SupplementStamp& stamp,
                         const std::optional<SupplementStamp>& original)
{
    // The stamp is written in every case, the original only when there is one;
    // readSupplementStamps takes a missing "original" as none.
    object.insert("stamp", stampObject(stamp));
    if (original)
        object.insert("original", stampObject(*original));
}

bool readSupplementRuns(const QJsonValue& value, QVector<SupplementRun>& runs)
{
    QString where;
    // The value is wrapped in an object with one key so that readArray can read it; the place of
    // an error is not passed on. On false, runs may already hold the items before the wrong one.
    return readArray(QJsonObject{{"runs", value}}, "runs", runs, readRun, where);
}

bool readSupplementEvents(const QJsonValue& value, QVector<RecordEvent>& events)
{
    QString where;
    // The limit on the number of events is tested after reading, so on false the list may be full
    // as well as cut short.
    return readArray(QJsonObject{{"events", value}}, "events", events, readEvent, where) &&
           events.size() <= RecordSupplement::mostEvents;
}

bool readSupplementStamps(const QJsonObject& object, SupplementStamp& stamp,
                          std::optional<SupplementStamp>& original)
{
    if (!readStamp(object.value("stamp"), stamp))
        return false;
    if (!object.contains("original"))
        return true;
    // A stamp is created first for readStamp to fill. If that fails, original stays set with
    // whatever was read, so the caller must discard it on false.
    original.emplace();
    return readStamp(object.value("original"), *original);
}

void RecordSupplement::appendSampleState(int index, std::optional<FeedState> state)
{
    // A good sample needs no entry, since a gap between ranges means good. Samples have to come in
    // ascending order: one at or before the end of the last range is ignored, as is a negative
    // index.
    if (state && index >= 0 && (feedFailures.isEmpty() || index > feedFailures.last().last))
        markSamples(index, index, *state);
}

// Gives the state to those samples from first to last that have none; a sample already in a range
// keeps its state. Returns the first sample that changed, or nullopt when none did, also for a
// negative or reversed range. The ranges stay in order, apart and joined where neighbours share a
// state.
std::optional<int> RecordSupplement::markSamples(int first, int last, FeedState state)
{
    if (first < 0 || first > last)
        return std::nullopt;
    // A tick lengthens the last range: the whole work of an ordinary tick in a failure.
    if (!feedFailures.isEmpty()) {
        FeedFailure& end = feedFailures.last();
        // The last range must have the same state, start at or before first and reach at least the
        // sample before it. With a last range of 10–14, marking 15 makes it 10–15 and returns 15,
        // while marking 12–13 changes nothing. If the range started after first, good samples
        // before it would be missed, so that case takes the long way.
        if (end.state == state && end.first <= first && end.last + 1 >= first) {
            if (end.last >= last)
                return std::nullopt;
            const int changed = end.last + 1;
            end.last = last;
            return changed;
        }
    }
    // The ranges that end before the samples and do not touch them stay as they are.
    const auto kept =
        std::partition_point(feedFailures.begin(), feedFailures.end(),
                             [first](const FeedFailure& range) { return range.last < first - 1; });
    // The remaining ranges are copied before they are erased and then put back one by one with the
    // gaps filled. With first at 10, a range ending at 8 stays in place, while one ending at 9 is
    // taken out because the new samples may have to join it.
    const QVector<FeedFailure> after(kept, feedFailures.end());
    feedFailures.erase(kept, feedFailures.end());
    std::optional<int> changed;
    const auto append = [this](const FeedFailure& range) {
        // The pointer is fetched anew on each call, because appending can move the list's storage.
        FeedFailure* previous = feedFailures.isEmpty() ? nullptr : &feedFailures.last();
        // Joins a range to the one before it when the states match and no sample lies between.
        // Touching ranges of different states stay two ranges.
        if (previous && previous->state == range.state && previous->last + 1 == range.first)
            previous->last = range.last;
        else
            feedFailures.append(range);
    };
    // The good samples between the ranges, from first to last, take the state.
    int next = first;
    // Marking 0–9 as Stale over 3–4 Missing and 7–7 Stale adds 0–2 Stale, keeps 3–4, adds 5–6
    // Stale, joins 7 to it and, after the loop, 8–9. The result is 0–2 Stale, 3–4 Missing, 5–9
    // Stale, and the method returns 0.
    for (const FeedFailure& range : after) {
        // The gap is cut at last. Once a range reaches past last, next lies beyond it, the later
        // gaps come out empty and the later ranges are put back as they were.
        const int gapLast = std::min(range.first - 1, last);
        if (next <= gapLast) {
            append({next, gapLast, state});
            if (!changed)
                changed = next;
        }
        append(range);
        next = std::max(next, range.last + 1);
    }
    // Covers the samples after the last range, or the whole stretch when there was no range to put
    // back.
    if (next <= last) {
        append({next, last, state});
        if (!changed)
            changed = next;
    }
    return changed;
}

// Checks that the supplement refers to no sample or elapsed time beyond the record. It needs
// refreshPeriodSeconds, so that has to be set before the call.
bool RecordSupplement::fitsSamples(int sampleCount) const
{
    // The first sample is at 0 s, so 100 samples at 5 s end at 99 × 5 = 495 s. Without samples the
    // limit is negative and no stamp fits.
    const qint64 lastElapsed = qint64(sampleCount - 1) * refreshPeriodSeconds;
    // An original stamp has to fit as well as the current one, since a corrected entry keeps both.
    auto within = [lastElapsed](const SupplementStamp& stamp,
                                const std::optional<SupplementStamp>& original) {
        return stamp.elapsedSeconds >= 0 && stamp.elapsedSeconds <= lastElapsed &&
               (!original ||
                (original->elapsedSeconds >= 0 && original->elapsedSeconds <= lastElapsed));
    };
    // An empty list passes, so a record without samples is accepted as long as these lists are
    // empty.
    return std::all_of(runs.begin(), runs.end(),
                       [&](const SupplementRun& run) {
                           return run.firstSample >= 0 && run.firstSample < sampleCount;
                       }) &&
           std::all_of(feedFailures.begin(), feedFailures.end(),
                       [&](const FeedFailure& failure) {
                           return failure.first >= 0 && failure.first <= failure.last &&
                                  failure.last < sampleCount;
                       }) &&
           std::all_of(
               events.begin(), events.end(),
               [&](const RecordEvent& event) { return within(event.stamp, event.original); }) &&
           std::all_of(logEntries.begin(), logEntries.end(),
                       [&](const LogEntry& row) { return within(row.stamp, row.original); }) &&
           std::all_of(
               removedEvents.begin(), removedEvents.end(),
               [&](const RecordEvent& event) { return within(event.stamp, event.original); }) &&
           std::all_of(artefacts.begin(), artefacts.end(), [&](const ArtefactMark& mark) {
               return mark.firstSample >= 0 && mark.firstSample <= mark.lastSample &&
                      mark.lastSample < sampleCount;
           });
}

// --- Artefact marks ------------------------------------------------------------------------------

namespace {

// Who did it and when: {"clockTime", "by"}.
QJsonObject actObject(const QDateTime& clockTime, const QString& by)
{
    return {{"clockTime", isoTimeText(clockTime)}, {"by", by}};
}

bool readAct(const QJsonValue& value, QDateTime& clockTime, QString& by)
{
    const QJsonObject object = value.toObject();
    return value.isObject() && readIsoTime(object.value("clockTime"), clockTime) &&
           readText(object.value("by"), by);
}

QJsonObject artefactObject(const ArtefactMark& mark)
{
    QJsonArray signs;
    // Signs are written by their key in the table, so the file does not depend on the numeric
    // values of the enumeration.
    for (const VitalSign sign : mark.signs)
        signs.append(vitalSign(sign).key);
    QJsonObject object{
        {"id", mark.id},           {"first", mark.firstSample},
        {"last", mark.lastSample}, {"signs", signs},
        {"reason", mark.reason},   {"marked", actObject(mark.markedAt, mark.markedBy)}};
    // A withdrawn mark stays in the list and gains a second act beside the one that made it, so
    // both remain on record.
    if (mark.withdrawn)
        object.insert("withdrawn", actObject(mark.withdrawn->clockTime, mark.withdrawn->by));
    return object;
}

// The signs, each known and once, taken in the table's order.
bool readArtefactSigns(const QJsonValue& value, QVector<VitalSign>& signs)
{
    const QJsonArray array = value.toArray();
    QVector<VitalSign> named;
    for (const QJsonValue& element : array) {
        const std::optional<VitalSign> sign = vitalSignKeyed(element.toString());
        // One unknown or repeated sign refuses the whole list instead of being skipped, since a
        // mark with fewer signs than were written would say something else.
        if (!element.isString() || !sign || named.contains(*sign))
            return false;
        named.append(*sign);
    }
    // Walking the table gives the same list for the same signs in whatever order the file names
    // them. The signs are appended, so the caller passes an empty list.
    for (const VitalSignInfo& info : vitalSigns()) {
        if (named.contains(info.sign))
            signs.append(info.sign);
    }
    // A value that is no array arrives here as an empty list, and a mark that names no sign is
    // refused too.
    return value.isArray() && !signs.isEmpty();
}

} // namespace

QJsonArray supplementSignOffsJson(const QVector<SignOff>& signOffs)
{
    return arrayOf(signOffs, signOffObject);
}

bool readSupplementSignOffs(const QJsonValue& value, QVector<SignOff>& signOffs)
{
    QString where;
    // Reads through readSignOff, so the rule for the PDF's file name holds for a list read on its
    // own as well.
    return readArray(QJsonObject{{"signOffs", value}}, "signOffs", signOffs, readSignOff, where);
}

QJsonArray supplementArtefactsJson(const QVector<ArtefactMark>& marks)
{
    return arrayOf(marks, artefactObject);
}

bool readSupplementArtefact(const QJsonValue& value, ArtefactMark& mark)
{
    const QJsonObject object = value.toObject();
    // As in readFailure, first is read before last because it is the lower limit for it. A mark
    // also needs at least one sign, a reason that is not empty and the act that made it.
    if (!value.isObject() ||
        !wholeNumber(object.value("id"), qint64(1), largestWholeNumber, mark.id) ||
        !wholeNumber(object.value("first"), 0, std::numeric_limits<int>::max(), mark.firstSample) ||
        !wholeNumber(object.value("last"), mark.firstSample, std::numeric_limits<int>::max(),
                     mark.lastSample) ||
        !readArtefactSigns(object.value("signs"), mark.signs) ||
        !readText(object.value("reason"), mark.reason) || mark.reason.isEmpty() ||
        !readAct(object.value("marked"), mark.markedAt, mark.markedBy))
        return false;
    if (!object.contains("withdrawn"))
        return true;
    // A mark without this key is still in force. When the key is there, its act must be complete,
    // or the mark is refused instead of being taken as not withdrawn.
    mark.withdrawn.emplace();
    return readAct(object.value("withdrawn"), mark.withdrawn->clockTime, mark.withdrawn->by);
}

const char* const supplementMissingReason = "doplněk záznamu chybí";
// The supplement lies beside its record under the same name: a record whose bytes are no longer
// those it was exported with was edited since.
const char* const recordChangedReason =
    "soubor záznamu byl od exportu změněn, doplněk k němu už nepatří";

QByteArray recordSha256Of(const QByteArray& recordBytes)
{
    // The digest covers the bytes as they lie in the file, so a changed line ending or encoding
    // counts as a change just as an edited value does.
    return QCryptographicHash::hash(recordBytes, QCryptographicHash::Sha256).toHex();
}

// The four lists named here are written even when empty, because readSupplement requires them; the
// parts added below are left out while empty, which it allows. The current format version is
// always written, so a supplement read from version 1 goes out with the ids that readLog gave its
// rows.
QByteArray writeSupplement(const RecordSupplement& supplement)
{
    QJsonObject object{{"format", RecordSupplement::formatName},
                       {"version", RecordSupplement::formatVersion},
                       {"recordFileName", supplement.recordFileName},
                       {"recordSha256", QString::fromLatin1(supplement.recordSha256)},
                       {"utcOffsetSeconds", supplement.utcOffsetSeconds},
                       {"refreshPeriodSeconds", supplement.refreshPeriodSeconds},
                       {"runs", arrayOf(supplement.runs, runObject)},
                       {"feedFailures", arrayOf(supplement.feedFailures, failureObject)},
                       {"events", arrayOf(supplement.events, eventObject)},
                       {"logEntries", arrayOf(supplement.logEntries, logEntryObject)}};
    if (!supplement.caseFacts.isEmpty())
        object.insert("case", caseFactsJson(supplement.caseFacts));
    if (!supplement.changes.isEmpty())
        object.insert("changes", arrayOf(supplement.changes, recordChangeJson));
    if (!supplement.removedEvents.isEmpty())
        object.insert("removedEvents", arrayOf(supplement.removedEvents, eventObject));
    if (!supplement.sendLog.isEmpty())
        object.insert("sendLog", arrayOf(supplement.sendLog, sendingObject));
    if (!supplement.signOffs.isEmpty())
        object.insert("signOffs", arrayOf(supplement.signOffs, signOffObject));
    if (!supplement.artefacts.isEmpty())
        object.insert("artefacts", supplementArtefactsJson(supplement.artefacts));
    // QJsonObject sorts its keys, so the order of the inserts above does not show in the bytes.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<RecordSupplement> readSupplement(const QByteArray& bytes,
                                               const QByteArray& recordBytes, int sampleCount,
                                               QString* reason)
{
    // Lets each refusal be a single return that also stores its reason; a caller that passes no
    // reason gets the nullopt alone.
    auto refuse = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    const QJsonObject object = document.object();
    // Bytes that are no JSON give a null document, which fails here in the same way as JSON of
    // another kind.
    if (!document.isObject() || object.value("format").toString() != RecordSupplement::formatName)
        return refuse("soubor není doplněk záznamu");
    int version = 0;
    if (!wholeNumber(object.value("version"), 1, std::numeric_limits<int>::max(), version))
        return refuse("doplněk záznamu je poškozený (položka version)");
    // The version is checked before the other items, so a file from a newer program is reported as
    // newer and not as damaged where its form differs.
    if (version > RecordSupplement::formatVersion)
        return refuse(QString("doplněk záznamu má novější verzi formátu (%1), tento program zná "
                              "verzi %2")
                          .arg(version)
                          .arg(RecordSupplement::formatVersion));

    RecordSupplement supplement;
    const QString sha256 = object.value("recordSha256").toString();
    // The form of the digest is checked apart from its value, so a damaged digest is not reported
    // as a changed record.
    if (sha256.size() != 64 || !isLowerHex(sha256))
        return refuse("doplněk záznamu je poškozený (položka recordSha256)");
    supplement.recordSha256 = sha256.toLatin1();
    // This comes before the rest is read: a supplement of other bytes is refused for that reason,
    // whatever else it holds.
    if (supplement.recordSha256 != recordSha256Of(recordBytes))
        return refuse(recordChangedReason);

    QString where;
    // The argument has been read by the time this runs, so where is set to the item whose result
    // is returned. The chain below stops at the first false, and where still names that item.
    auto field = [&where](const char* key, bool read) {
        where = key;
        return read;
    };
    // The order of the chain matters in two places: a limit on events is tested after its list is
    // read, and inOrder runs once the runs, failures, log and artefacts are all there. The readers
    // of arrays set where themselves, down to the element.
    const bool read =
        field("recordFileName",
              readText(object.value("recordFileName"), supplement.recordFileName)) &&
        field("utcOffsetSeconds", wholeNumber(object.value("utcOffsetSeconds"), -largestUtcOffset,
                                              largestUtcOffset, supplement.utcOffsetSeconds)) &&
        field("refreshPeriodSeconds",
              wholeNumber(object.value("refreshPeriodSeconds"), 1, longestRefreshPeriod,
                          supplement.refreshPeriodSeconds)) &&
        readArray(object, "runs", supplement.runs, readRun, where) &&
        readArray(object, "feedFailures", supplement.feedFailures, readFailure, where) &&
        readArray(object, "events", supplement.events, readEvent, where) &&
        field("events", supplement.events.size() <= RecordSupplement::mostEvents) &&
        readLog(object, version, supplement.logEntries, where) &&
        readArrayIfAny(object, "artefacts", supplement.artefacts, readSupplementArtefact, where) &&
        inOrder(supplement, where) &&
        readArrayIfAny(object, "changes", supplement.changes, readRecordChange, where) &&
        readArrayIfAny(object, "removedEvents", supplement.removedEvents, readEvent, where) &&
        field("removedEvents", supplement.removedEvents.size() <= RecordSupplement::mostEvents) &&
        readArrayIfAny(object, "sendLog", supplement.sendLog, readSending, where) &&
        readArrayIfAny(object, "signOffs", supplement.signOffs, readSignOff, where);
    if (!read)
        return refuse(QString("doplněk záznamu je poškozený (položka %1)").arg(where));

    // The items are well formed by now; this compares them with the length of the record and uses
    // the refresh period read above.
    if (!supplement.fitsSamples(sampleCount))
        return refuse("doplněk záznamu neodpovídá měřením v záznamu");
    // The case facts are read outside the chain, so nothing in them refuses the supplement.
    supplement.caseFacts = readCaseFacts(object.value("case"));
    return supplement;
}

QString supplementPathFor(const QString& recordPath)
{
    // The extension is recognised in either case and its four characters are replaced: "a.csv" and
    // "a.CSV" both give "a.json". Another name keeps its ending, so "a.txt" gives "a.txt.json".
    const bool csv = recordPath.endsWith(".csv", Qt::CaseInsensitive);
    return (csv ? recordPath.chopped(4) : recordPath) + ".json";
}

std::optional<RecordSupplement> readSupplementFor(const QString& recordPath,
                                                  const QByteArray& recordBytes, int sampleCount,
                                                  QString* reason)
{
    const QString path = supplementPathFor(recordPath);
    const QFileInfo info(path);
    auto refuse = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    // exists follows a link, so a link whose target is gone counts as not existing. Asking
    // isSymLink as well keeps it from being reported as a missing supplement; the next check names
    // it as a link.
    if (!info.exists() && !info.isSymLink())
        return refuse(supplementMissingReason);
    if (info.isSymLink())
        return refuse("na místě doplňku záznamu je symbolický odkaz");
    QString why;
    const std::optional<QByteArray> bytes = readPlainFile(path, largestFile, &why);
    // Two causes get wording of their own for a supplement; another cause is quoted in brackets.
    if (!bytes)
        return refuse(why == notPlainFileReason ? "doplněk záznamu není běžný soubor"
                      : why == tooLargeReason   ? "doplněk záznamu je příliš velký"
                                              : "doplněk záznamu nelze přečíst (" + why + ")");
    // From here on readSupplement sets the reason itself.
    return readSupplement(*bytes, recordBytes, sampleCount, reason);
}
