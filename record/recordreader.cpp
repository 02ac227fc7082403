// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "record/recordreader.h"

#include "files/filewriting.h"

#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

namespace {

const char byteOrderMark[] = "\xEF\xBB\xBF";

bool startsWithMark(const char* data, qint64 size)
{
    return size >= 3 && std::memcmp(data, byteOrderMark, 3) == 0;
}

// One field's bytes: a view into the file where the field is bare, into its own buffer where
// quotes had to be undone, so the values of a day of samples are parsed without a copy.
struct Field
{
    const char* data = nullptr;
    int size = 0;
    QByteArray unquoted; // kept from record to record so that its buffer is reused

    bool operator==(const QString& ascii) const
    {
        if (size != ascii.size())
            return false;
        for (int i = 0; i < size; ++i) {
            if (data[i] != ascii[i].toLatin1())
                return false;
        }
        return true;
    }

    // The separators are ASCII, so decoding field by field gives what decoding the whole file
    // would, invalid sequences included. QString::fromUtf8 drops a leading byte-order mark, which
    // within the file is text: a field starting with one gets a mark in front to drop.
    QString text() const
    {
        if (std::all_of(data, data + size, [](char c) { return uchar(c) < 0x80; }))
            return QString::fromLatin1(data, size);
        if (startsWithMark(data, size))
            return QString::fromUtf8(QByteArray(byteOrderMark).append(data, size));
        return QString::fromUtf8(data, size);
    }
};

// The fields of one record.
struct Fields
{
    QVector<Field> fields;
    int count = 0;

    bool operator==(const QStringList& other) const
    {
        if (count != other.size())
            return false;
        for (int i = 0; i < count; ++i) {
            if (!(fields[i] == other[i]))
                return false;
        }
        return true;
    }
    bool operator!=(const QStringList& other) const { return !(*this == other); }

    QStringList toList() const
    {
        QStringList list;
        list.reserve(count);
        for (int i = 0; i < count; ++i)
            list << fields[i].text();
        return list;
    }

    Field& startField()
    {
        if (count == fields.size())
            fields.append(Field());
        return fields[count++];
    }
};

// Reads RFC 4180 records one at a time, on the UTF-8 bytes: every byte that structures a record is
// ASCII, and no byte of a multi-byte sequence is.
class RecordParser
{
public:
    RecordParser(const char* begin, const char* end) : p(begin), end(end) {}

    // False when no record is left.
    bool next(Fields& fields)
    {
        recordLine = line;
        if (p == end)
            return false;
        fields.count = 0;
        while (true) {
            Field& field = fields.startField();
            // A quote opens quoting only at the start of a field; elsewhere it is text.
            const bool quoted = p < end && *p == '"';
            if (quoted) {
                ++p;
                field.unquoted.resize(0);
                readQuoted(field.unquoted);
            }
            const char* bare = p;
            p = std::find_if(bare, end, [](char c) { return c == ',' || c == '\r' || c == '\n'; });
            if (quoted) {
                field.unquoted.append(bare, int(p - bare));
                field.data = field.unquoted.constData();
                field.size = field.unquoted.size();
            } else {
                field.data = bare;
                field.size = int(p - bare);
            }
            if (p == end)
                return true;
            if (*p != ',')
                break;
            ++p;
        }
        if (*p == '\r' && p + 1 < end && p[1] == '\n')
            ++p;
        ++p;
        ++line;
        return true;
    }

    // The line the record last read begins on, or after the last record the line the end of the
    // text is on, counting from 1.
    int lineNumber() const { return recordLine; }

private:
    // Up to the closing quote, or to the end of the text when there is none.
    void readQuoted(QByteArray& field)
    {
        while (p < end) {
            const char* chunk = p;
            p = std::find(chunk, end, '"');
            field.append(chunk, int(p - chunk));
            countLineBreaks(chunk, p);
            if (p == end)
                return;
            ++p;
            if (p == end || *p != '"')
                return;
            field.append('"');
            ++p;
        }
    }

    // CR LF is one line break, as a lone CR and a lone LF are.
    void countLineBreaks(const char* from, const char* to)
    {
        for (const char* c = from; c != to; ++c) {
            if (*c == '\n' || (*c == '\r' && (c + 1 == end || c[1] != '\n')))
                ++line;
        }
    }

    const char* p;
    const char* const end;
    int line = 1;
    int recordLine = 1;
};

// Plain decimal with an optional minus sign, within int.
bool parseWholeNumber(const Field& field, int& value)
{
    const bool negative = field.size > 0 && field.data[0] == '-';
    const int digitsFrom = negative ? 1 : 0;
    if (field.size == digitsFrom)
        return false;
    const qint64 limit = qint64(std::numeric_limits<int>::max()) + (negative ? 1 : 0);
    qint64 magnitude = 0;
    for (int i = digitsFrom; i < field.size; ++i) {
        const char c = field.data[i];
        if (c < '0' || c > '9')
            return false;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > limit)
            return false;
    }
    value = int(negative ? -magnitude : magnitude);
    return true;
}

// Digits with an optional minus sign, whatever their count.
bool isDecimal(const Field& field)
{
    const char* digits = field.data + (field.size > 0 && field.data[0] == '-' ? 1 : 0);
    const char* const end = field.data + field.size;
    return digits != end && std::all_of(digits, end, [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<OperationRecord> refuse(QString* refusal, int line, const QString& cause)
{
    if (refusal)
        *refusal = QString("řádek %1: %2").arg(line).arg(cause);
    return std::nullopt;
}

// A section header by its first field, short enough for the start screen's line.
QString quotedHeader(const QStringList& header)
{
    return "„" + header.first() + ",…“";
}

// A field's text as the user can read it in one line: control characters shown as "?", and a
// long text cut.
QString shownField(const Field& field)
{
    constexpr int longest = 12;
    QString text = field.text();
    for (QChar& c : text) {
        if (c.category() == QChar::Other_Control)
            c = '?';
    }
    if (text.size() > longest)
        text = text.left(longest) + "…";
    return "„" + text + "“";
}

// "1 pole", "3 pole", "6 polí", as Czech counts fields.
QString fieldCount(int count)
{
    return QString("%1 %2").arg(count).arg(count >= 1 && count <= 4 ? "pole" : "polí");
}

} // namespace

std::optional<OperationRecord> readRecord(const QByteArray& bytes, QString* refusal)
{
    const char* begin = bytes.constData();
    const char* const end = begin + bytes.size();
    // Up to two leading marks are skipped, as this reader always has; a third is text.
    for (int mark = 0; mark < 2 && startsWithMark(begin, end - begin); ++mark)
        begin += 3;
    RecordParser parser(begin, end);
    Fields fields;
    OperationRecord record;
    if (!parser.next(fields))
        return refuse(refusal, parser.lineNumber(), "soubor je prázdný");
    if (fields != RecordSections::ventilation())
        return refuse(refusal, parser.lineNumber(),
                      "chybí záhlaví " + quotedHeader(RecordSections::ventilation()));
    const auto endsBefore = [&](const QStringList& header) {
        return refuse(refusal, parser.lineNumber(),
                      "soubor končí bez záhlaví " + quotedHeader(header));
    };
    bool settingsRead = false;
    while (true) {
        if (!parser.next(fields))
            return endsBefore(RecordSections::vitals());
        if (fields == RecordSections::vitals())
            break;
        if (!settingsRead)
            record.ventilation = fields.toList();
        settingsRead = true;
    }

    QVector<int>* const series[] = {&record.HR, &record.SYS, &record.DIA, &record.SpO2,
                                    &record.ETCO2};
    while (true) {
        if (!parser.next(fields))
            return endsBefore(RecordSections::infusions());
        if (fields == RecordSections::infusions())
            break;
        if (fields.count != RecordSections::vitals().size())
            return refuse(refusal, parser.lineNumber(),
                          QString("vzorek má %1 místo %2")
                              .arg(fieldCount(fields.count))
                              .arg(RecordSections::vitals().size()));
        for (int s = 0; s < 5; ++s) {
            int value = 0;
            if (!parseWholeNumber(fields.fields[s + 1], value))
                return refuse(refusal, parser.lineNumber(),
                              QString("hodnota %1 %2 %3")
                                  .arg(RecordSections::vitals()[s + 1],
                                       shownField(fields.fields[s + 1]),
                                       isDecimal(fields.fields[s + 1]) ? "je příliš velká"
                                                                       : "není celé číslo"));
            series[s]->append(value);
        }
        record.timeLabels << fields.fields[0].text();
    }

    while (true) {
        if (!parser.next(fields))
            return endsBefore(RecordSections::drugs());
        if (fields == RecordSections::drugs())
            break;
        record.infusions << fields.toList();
    }
    while (parser.next(fields))
        record.drugs << fields.toList();
    // A hand-edited file may end in blank lines, which hold no drug; no writer writes a drug row
    // of one empty field.
    while (!record.drugs.isEmpty() && record.drugs.last() == QStringList{QString()})
        record.drugs.removeLast();
    return record;
}

namespace {
std::atomic<qint64> reads{0};
} // namespace

qint64 recordFileReads()
{
    return reads;
}

std::optional<QByteArray> readRecordBytes(const QString& path, QString* refusal)
{
    const QFileInfo info(path);
    if (!info.exists() || info.isDir()) {
        if (refusal)
            *refusal = info.isDir() ? "je to složka, ne soubor" : "soubor nebyl nalezen";
        return std::nullopt;
    }
    std::optional<QByteArray> bytes = readPlainFile(path, largestRecordFile, refusal);
    if (bytes)
        ++reads;
    return bytes;
}

std::optional<OperationRecord> readRecordFile(const QString& path, QString* refusal)
{
    const std::optional<QByteArray> bytes = readRecordBytes(path, refusal);
    return bytes ? readRecord(*bytes, refusal) : std::nullopt;
}
