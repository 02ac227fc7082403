// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "record/recordwriter.h"

#include "files/filewriting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

// A short write is no failure by itself: the rest goes again, and a device that cannot take it
// then says why.
bool writeWhole(QIODevice& device, const QByteArray& bytes)
{
    for (qint64 at = 0; at < bytes.size();) {
        const qint64 written = device.write(bytes.constData() + at, bytes.size() - at);
        if (written <= 0)
            return false;
        at += written;
    }
    return true;
}

} // namespace

int sampleCount(const OperationRecord& record)
{
    return std::min({record.timeLabels.size(), record.HR.size(), record.SYS.size(),
                     record.DIA.size(), record.SpO2.size(), record.ETCO2.size()});
}

void appendRecordHead(QByteArray& out, const QStringList& ventilation)
{
    appendRow(out, RecordSections::ventilation());
    if (!ventilation.isEmpty())
        appendRow(out, ventilation);
    appendRow(out, RecordSections::vitals());
}

void appendSampleRows(QByteArray& out, const OperationRecord& record, int first, int end)
{
    for (int i = first; i < end; ++i) {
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
}

void appendRecordTail(QByteArray& out, const QVector<QStringList>& infusions,
                      const QVector<QStringList>& drugs)
{
    appendRow(out, RecordSections::infusions());
    for (const QStringList& row : infusions)
        appendRow(out, row);

    appendRow(out, RecordSections::drugs());
    for (const QStringList& row : drugs)
        appendRow(out, row);
}

QByteArray writeRecord(const OperationRecord& record)
{
    const int samples = sampleCount(record);
    QByteArray out;
    out.reserve(256 + samples * 32 + (record.infusions.size() + record.drugs.size()) * 64);
    appendRecordHead(out, record.ventilation);
    appendSampleRows(out, record, 0, samples);
    appendRecordTail(out, record.infusions, record.drugs);
    return out;
}

bool writeRecordTo(QIODevice& device, const OperationRecord& record)
{
    return writeWhole(device, writeRecord(record));
}

QString recordFileName(const QDateTime& when)
{
    return when.toLocalTime().toString("yyyyMMdd-HHmmss") + ".csv";
}

std::optional<QString> saveRecord(const OperationRecord& record, const QString& workingDirectory,
                                  const QDateTime& when, QString* reason,
                                  const RecordSupplement* facts)
{
    const QDir folder(QDir(workingDirectory).filePath("Export"));
    if (!makeFolder(folder.path(), reason))
        return std::nullopt;
    const QByteArray bytes = writeRecord(record);
    const QString stamp = QFileInfo(recordFileName(when)).completeBaseName();
    const auto taken = [](const QString& path) {
        const QFileInfo info(path);
        return info.exists() || info.isSymLink();
    };
    for (int number = 1;; ++number) {
        const QString name =
            (number == 1 ? stamp : QString("%1-%2").arg(stamp).arg(number)) + ".csv";
        const QString path = folder.filePath(name);
        const QString supplementPath = supplementPathFor(path);
        if (taken(path) || taken(supplementPath))
            continue;
        // The supplement first: one left alone by a crash before its record names no record the
        // history window lists. Our put leaves nothing at a name it fails at: a name taken there
        // was taken meanwhile, by another export, and the next name is tried.
        if (facts) {
            RecordSupplement supplement = *facts;
            supplement.recordFileName = name;
            supplement.recordSha256 = recordSha256Of(bytes);
            if (!putNewFileWhole(supplementPath, writeSupplement(supplement), reason)) {
                if (taken(supplementPath))
                    continue;
                return std::nullopt;
            }
        }
        const bool recordPut = putNewFileWhole(path, bytes, reason);
        if (recordPut && syncFolder(folder.absolutePath()))
            return path;
        // Half an export is none: what this one made goes.
        if (recordPut) {
            QFile::remove(path);
            if (reason)
                *reason = QString("Složku %1 nelze zapsat na disk.")
                              .arg(QDir::toNativeSeparators(folder.path()));
        }
        if (facts)
            QFile::remove(supplementPath);
        if (!recordPut && taken(path))
            continue;
        return std::nullopt;
    }
}
