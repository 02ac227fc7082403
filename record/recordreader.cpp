// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "record/recordreader.h"

#include <QFile>

#include <algorithm>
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
        return true;
    }

private:
    // Up to the closing quote, or to the end of the text when there is none.
    void readQuoted(QByteArray& field)
    {
        while (p < end) {
            const char* chunk = p;
            p = std::find(chunk, end, '"');
            field.append(chunk, int(p - chunk));
            if (p == end)
                return;
            ++p;
            if (p == end || *p != '"')
                return;
            field.append('"');
            ++p;
        }
    }

    const char* p;
    const char* const end;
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

} // namespace

std::optional<OperationRecord> readRecord(const QByteArray& bytes)
{
    const char* begin = bytes.constData();
    const char* const end = begin + bytes.size();
    // Up to two leading marks are skipped, as this reader always has; a third is text.
    for (int mark = 0; mark < 2 && startsWithMark(begin, end - begin); ++mark)
        begin += 3;
    RecordParser parser(begin, end);
    Fields fields;
    OperationRecord record;
    if (!parser.next(fields) || fields != RecordSections::ventilation())
        return std::nullopt;
    bool settingsRead = false;
    while (true) {
        if (!parser.next(fields))
            return std::nullopt;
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
            return std::nullopt;
        if (fields == RecordSections::infusions())
            break;
        if (fields.count != RecordSections::vitals().size())
            return std::nullopt;
        for (int s = 0; s < 5; ++s) {
            int value = 0;
            if (!parseWholeNumber(fields.fields[s + 1], value))
                return std::nullopt;
            series[s]->append(value);
        }
        record.timeLabels << fields.fields[0].text();
    }

    while (true) {
        if (!parser.next(fields))
            return std::nullopt;
        if (fields == RecordSections::drugs())
            break;
        record.infusions << fields.toList();
    }
    while (parser.next(fields))
        record.drugs << fields.toList();
    return record;
}

std::optional<OperationRecord> readRecordFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return readRecord(file.readAll());
}
