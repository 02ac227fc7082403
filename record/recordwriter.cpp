// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "record/recordwriter.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <charconv>

namespace {

// The five values after a sample's label: each a comma and at most "-2147483648", then CR LF.
constexpr int maxRowTail = 5 * (1 + 11) + 2;

bool isPlainAscii(QChar c)
{
    return c.unicode() < 0x80 && c != ',' && c != '"' && c != '\r' && c != '\n';
}

void appendField(QByteArray& out, const QString& text)
{
    // Most fields, a time label on every sample row above all, are ASCII that needs no quotes:
    // copied as they stand, without a UTF-8 temporary.
    if (std::all_of(text.cbegin(), text.cend(), isPlainAscii)) {
        const int at = out.size();
        out.resize(at + text.size());
        std::transform(text.cbegin(), text.cend(), out.data() + at,
                       [](QChar c) { return char(c.unicode()); });
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    bool quote = false;
    for (const char c : utf8) {
        if (c == ',' || c == '"' || c == '\r' || c == '\n') {
            quote = true;
            break;
        }
    }
    if (!quote) {
        out += utf8;
        return;
    }
    out += '"';
    for (const char c : utf8) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

void appendRow(QByteArray& out, const QStringList& fields)
{
    for (int i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += ',';
        appendField(out, fields[i]);
    }
    out += "\r\n";
}

RecordSaveResult notSaved(const QString& path, const QString& reason)
{
    return {false, path, reason};
}

} // namespace

QByteArray writeRecord(const OperationRecord& record)
{
    const int samples = std::min({record.timeLabels.size(), record.HR.size(), record.SYS.size(),
                                  record.DIA.size(), record.SpO2.size(), record.ETCO2.size()});
    QByteArray out;
    out.reserve(256 + samples * 32 + (record.infusions.size() + record.drugs.size()) * 64);

    appendRow(out, RecordSections::ventilation());
    if (!record.ventilation.isEmpty())
        appendRow(out, record.ventilation);

    appendRow(out, RecordSections::vitals());
    for (int i = 0; i < samples; ++i) {
        appendField(out, record.timeLabels[i]);
        // A day's record has half a million values: they are formatted in place, into room for
        // the longest, and the row's end cut to what they took.
        const int at = out.size();
        out.resize(at + maxRowTail);
        char* cursor = out.data() + at;
        for (const QVector<int>* series :
             {&record.HR, &record.SYS, &record.DIA, &record.SpO2, &record.ETCO2}) {
            *cursor++ = ',';
            cursor = std::to_chars(cursor, out.data() + out.size(), (*series)[i]).ptr;
        }
        *cursor++ = '\r';
        *cursor++ = '\n';
        out.resize(int(cursor - out.constData()));
    }

    appendRow(out, RecordSections::infusions());
    for (const QStringList& row : record.infusions)
        appendRow(out, row);

    appendRow(out, RecordSections::drugs());
    for (const QStringList& row : record.drugs)
        appendRow(out, row);
    return out;
}

bool writeRecordTo(QIODevice& device, const OperationRecord& record)
{
    const QByteArray bytes = writeRecord(record);
    // A short write is no failure by itself: the rest goes again, and a device that cannot take it
    // then says why.
    for (qint64 at = 0; at < bytes.size();) {
        const qint64 written = device.write(bytes.constData() + at, bytes.size() - at);
        if (written <= 0)
            return false;
        at += written;
    }
    return true;
}

QString recordFileName(const QDateTime& when)
{
    return when.toLocalTime().toString("yyyyMMdd-HHmmss") + ".csv";
}

RecordSaveResult saveRecord(const OperationRecord& record, const QString& workingDirectory,
                            const QDateTime& when)
{
    const QString folder = QDir(workingDirectory).filePath("Export");
    const QString path = QDir(folder).filePath(recordFileName(when));
    const QFileInfo folderInfo(folder);
    if (folderInfo.exists() && !folderInfo.isDir())
        return notSaved(path, QString("%1 není složka.").arg(QDir::toNativeSeparators(folder)));
    if (!QDir().mkpath(folder))
        return notSaved(path,
                        QString("Složku %1 nelze vytvořit.").arg(QDir::toNativeSeparators(folder)));

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return notSaved(path, QString("Soubor %1 nelze otevřít pro zápis (%2).")
                                  .arg(QDir::toNativeSeparators(path), file.errorString()));
    // Qt 5.15's commit misses a write that failed while its buffer was flushed, as on a full
    // disk, and would put the cut record in place; flushing first catches it.
    if (!writeRecordTo(file, record) || !file.flush() || !file.commit())
        return notSaved(path, QString("Soubor %1 nelze zapsat (%2).")
                                  .arg(QDir::toNativeSeparators(path), file.errorString()));
    return {true, path, QString()};
}
