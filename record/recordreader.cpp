#include "record/recordreader.h"

#include <QFile>

namespace {

QVector<QStringList> parseRecords(const QString& text)
{
    QVector<QStringList> records;
    QStringList fields;
    QString field;
    bool inQuotes = false;
    bool fieldStarted = false;  // a quote opens quoting only at the start of a field
    bool recordStarted = false; // a record with no line break after it still counts at the end
    const int length = text.size();
    for (int i = 0; i < length; ++i) {
        const QChar c = text[i];
        recordStarted = true;
        if (inQuotes) {
            if (c != '"') {
                field += c;
            } else if (i + 1 < length && text[i + 1] == '"') {
                field += c;
                ++i;
            } else {
                inQuotes = false;
            }
        } else if (c == ',') {
            fields << field;
            field.clear();
            fieldStarted = false;
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < length && text[i + 1] == '\n')
                ++i;
            fields << field;
            records << fields;
            fields.clear();
            field.clear();
            fieldStarted = false;
            recordStarted = false;
        } else if (c == '"' && !fieldStarted) {
            inQuotes = true;
            fieldStarted = true;
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    if (recordStarted) {
        fields << field;
        records << fields;
    }
    return records;
}

// Plain decimal with an optional minus sign, within int.
bool parseWholeNumber(const QString& text, int& value)
{
    const int digitsFrom = text.startsWith('-') ? 1 : 0;
    if (text.size() == digitsFrom)
        return false;
    for (int i = digitsFrom; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    bool ok = false;
    value = text.toInt(&ok);
    return ok;
}

int indexOfRecord(const QVector<QStringList>& records, const QStringList& wanted, int from)
{
    for (int i = from; i < records.size(); ++i) {
        if (records[i] == wanted)
            return i;
    }
    return -1;
}

} // namespace

std::optional<OperationRecord> readRecord(const QByteArray& bytes)
{
    QString text = QString::fromUtf8(bytes.constData(), bytes.size());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QVector<QStringList> records = parseRecords(text);

    if (records.isEmpty() || records[0] != RecordSections::ventilation())
        return std::nullopt;
    const int vitalsAt = indexOfRecord(records, RecordSections::vitals(), 1);
    if (vitalsAt < 0)
        return std::nullopt;
    const int infusionsAt = indexOfRecord(records, RecordSections::infusions(), vitalsAt + 1);
    if (infusionsAt < 0)
        return std::nullopt;
    const int drugsAt = indexOfRecord(records, RecordSections::drugs(), infusionsAt + 1);
    if (drugsAt < 0)
        return std::nullopt;

    OperationRecord record;
    if (vitalsAt > 1)
        record.ventilation = records[1];

    const int samples = infusionsAt - vitalsAt - 1;
    record.timeLabels.reserve(samples);
    QVector<int>* const series[] = {&record.HR, &record.SYS, &record.DIA, &record.SpO2,
                                    &record.ETCO2};
    for (QVector<int>* values : series)
        values->reserve(samples);
    for (int r = vitalsAt + 1; r < infusionsAt; ++r) {
        const QStringList& row = records[r];
        if (row.size() != RecordSections::vitals().size())
            return std::nullopt;
        record.timeLabels << row[0];
        for (int s = 0; s < 5; ++s) {
            int value = 0;
            if (!parseWholeNumber(row[s + 1], value))
                return std::nullopt;
            series[s]->append(value);
        }
    }

    record.infusions = records.mid(infusionsAt + 1, drugsAt - infusionsAt - 1);
    record.drugs = records.mid(drugsAt + 1);
    return record;
}

std::optional<OperationRecord> readRecordFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return readRecord(file.readAll());
}
