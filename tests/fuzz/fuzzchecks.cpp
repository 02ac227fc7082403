// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "tests/fuzz/fuzzchecks.h"

#include "record/recordreader.h"
#include "record/recordwriter.h"
#include "recording/monitorexport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace {

QString describe(const MonitorRead& read)
{
    const MonitorReading& r = read.reading;
    return QString("%1 fault %2, %3 %4 %5 %6 %7")
        .arg(read.headerOnly ? "header-only" : "reading")
        .arg(int(read.fault))
        .arg(r.HR)
        .arg(r.SYS)
        .arg(r.DIA)
        .arg(r.SpO2)
        .arg(r.ETCO2);
}

bool operator==(const MonitorRead& a, const MonitorRead& b)
{
    return a.headerOnly == b.headerOnly && a.reading == b.reading && a.fault == b.fault;
}

// One scratch file per process, rewritten for every input: the file reader reads from the end.
const QString& scratchExportPath()
{
    static const QString path = QDir::temp().filePath(
        QString("velmora-fuzz-%1.csv").arg(QCoreApplication::applicationPid()));
    return path;
}

bool holdsText(const QByteArray& contents)
{
    for (const char c : contents) {
        if (c != '\n' && c != '\r')
            return true;
    }
    return false;
}

} // namespace

QString checkMonitorExport(const QByteArray& contents)
{
    const MonitorRead fromMemory = readMonitorExportContents(contents);
    if (fromMemory.headerOnly && !(fromMemory.reading == MonitorReading()))
        return "header-only read holds values: " + describe(fromMemory);
    if (fromMemory.headerOnly && fromMemory.fault != MonitorFault::None)
        return "header-only read has a fault: " + describe(fromMemory);

    QFile file(scratchExportPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(contents) != contents.size())
        return "cannot write " + scratchExportPath();
    file.close();
    const MonitorRead fromFile = readMonitorExport(scratchExportPath());
    file.remove();
    if (!(fromFile == fromMemory))
        return QString("file read %1, memory read %2")
            .arg(describe(fromFile), describe(fromMemory));

    // Earlier lines never count, unless the contents hold no line of their own or start with
    // the byte-order mark that only the start of a file may carry.
    if (holdsText(contents) && !contents.startsWith("\xEF\xBB\xBF")) {
        const MonitorRead afterOthers = readMonitorExportContents(
            "Time,HR,SYS\r\n2026-01-01 10:00:00,1,2,3,4,5,6\n" + contents);
        if (!(afterOthers == fromMemory))
            return QString("after earlier lines %1, alone %2")
                .arg(describe(afterOthers), describe(fromMemory));
    }
    return QString();
}

QString checkRecordRoundTrip(const QByteArray& bytes)
{
    QString refusal;
    const std::optional<OperationRecord> record = readRecord(bytes, &refusal);
    if (!record) {
        if (!refusal.startsWith("řádek ") || refusal.contains('\n') || refusal.contains('\r'))
            return "refused without a one-line cause and its line: " + refusal;
        return QString();
    }
    const QByteArray written = writeRecord(*record);
    const std::optional<OperationRecord> again = readRecord(written);
    if (!again)
        return "the record as written again is refused:\n" + QString::fromUtf8(written);
    if (*again != *record)
        return "the record as written again reads differently:\n" + QString::fromUtf8(written);
    if (writeRecord(*again) != written)
        return "writing the record a second time gives other bytes";
    return QString();
}

int fuzzOneInput(QString (*check)(const QByteArray&), const std::uint8_t* data, std::size_t size)
{
    const QString failure = check(QByteArray(reinterpret_cast<const char*>(data), int(size)));
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(failure));
        std::abort();
    }
    return 0;
}
