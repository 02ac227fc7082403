#include "record/recordreader.h"

#include <QFile>

#include <limits>

namespace {

// The fields of one record. The texts are kept from record to record so that their buffers are
// reused: a day of samples is read without an allocation per field.
struct Fields
{
    QVector<QString> texts;
    int count = 0;

    bool operator==(const QStringList& other) const
    {
        if (count != other.size())
            return false;
        for (int i = 0; i < count; ++i) {
            if (texts[i] != other[i])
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
            list << QString(texts[i].constData(), texts[i].size());
        return list;
    }

    QString& startField()
    {
        if (count == texts.size())
            texts.append(QString());
        QString& field = texts[count++];
        field.resize(0);
        return field;
    }
};

// Reads RFC 4180 records one at a time.
class RecordParser
{
public:
    explicit RecordParser(const QString& text) : p(text.constData()), end(p + text.size()) {}

    // False when no record is left.
    bool next(Fields& fields)
    {
        if (p == end)
            return false;
        fields.count = 0;
        while (true) {
            QString& field = fields.startField();
            // A quote opens quoting only at the start of a field; elsewhere it is text.
            if (p < end && *p == '"') {
                ++p;
                readQuoted(field);
            }
            const QChar* bare = p;
            while (p < end && *p != ',' && *p != '\r' && *p != '\n')
                ++p;
            field.append(bare, int(p - bare));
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
    void readQuoted(QString& field)
    {
        while (p < end) {
            const QChar* chunk = p;
            while (p < end && *p != '"')
                ++p;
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

    const QChar* p;
    const QChar* const end;
};

// Plain decimal with an optional minus sign, within int.
bool parseWholeNumber(const QString& text, int& value)
{
    const bool negative = text.startsWith('-');
    const int digitsFrom = negative ? 1 : 0;
    if (text.size() == digitsFrom)
        return false;
    const qint64 limit = qint64(std::numeric_limits<int>::max()) + (negative ? 1 : 0);
    qint64 magnitude = 0;
    for (int i = digitsFrom; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < '0' || c > '9')
            return false;
        magnitude = magnitude * 10 + (c.unicode() - '0');
        if (magnitude > limit)
            return false;
    }
    value = int(negative ? -magnitude : magnitude);
    return true;
}

} // namespace

std::optional<OperationRecord> readRecord(const QByteArray& bytes)
{
    QString text = QString::fromUtf8(bytes.constData(), bytes.size());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    RecordParser parser(text);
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
            if (!parseWholeNumber(fields.texts[s + 1], value))
                return std::nullopt;
            series[s]->append(value);
        }
        record.timeLabels << QString(fields.texts[0].constData(), fields.texts[0].size());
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
