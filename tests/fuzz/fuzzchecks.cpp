// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "tests/fuzz/fuzzchecks.h"

#include "record/recordreader.h"
#include "record/recordsupplement.h"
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

const QByteArray supplementRecordBytes = "Rezim,PIP,V1,rr,I:E,PEEP,Obnova\r\n"
                                         "SIMV,25,450,12,1:2,5,5\r\n"
                                         "Time,HR,HR_SYS,HR_DIA,SpO2,ETCO2\r\n"
                                         "00:00,0,0,0,0,0\r\n"
                                         "Infusion,Dosage,TimeStamp\r\n"
                                         "Unit,Drug,Dosage,TimeStamp\r\n";

QString checkSupplementRoundTrip(const QByteArray& bytes)
{
    QString reason;
    const std::optional<RecordSupplement> supplement =
        readSupplement(bytes, supplementRecordBytes, supplementSampleCount, &reason);
    if (!supplement) {
        if (reason.isEmpty() || reason.contains('\n') || reason.contains('\r'))
            return "refused without a one-line cause: " + reason;
        return QString();
    }
    if (!supplement->fitsSamples(supplementSampleCount))
        return "accepted, but does not fit the samples";

    // Around every edge of a run or a range the answers agree with the lists themselves.
    QVector<int> edges{-1, 0, supplementSampleCount - 1, supplementSampleCount};
    for (const SupplementRun& run : supplement->runs)
        edges << run.firstSample - 1 << run.firstSample;
    for (const FeedFailure& failure : supplement->feedFailures)
        edges << failure.first - 1 << failure.first << failure.last << failure.last + 1;
    for (const int index : edges) {
        const FeedFailure* covering = nullptr;
        for (const FeedFailure& failure : supplement->feedFailures) {
            if (failure.first <= index && index <= failure.last) {
                if (covering)
                    return QString("sample %1 lies in two ranges").arg(index);
                covering = &failure;
            }
        }
        FeedState state = FeedState::Missing;
        if (supplement->sampleFeedFailed(index, &state) != bool(covering) ||
            (covering && state != covering->state))
            return QString("sample %1 marked otherwise than its ranges say").arg(index);
        const bool inRun = !supplement->runs.isEmpty() && index >= 0 &&
                           index >= supplement->runs.first().firstSample;
        if (supplement->clockTimeOfSample(index).isValid() != inRun)
            return QString("sample %1 has a clock time outside a run, or none in one").arg(index);
    }

    const QByteArray written = writeSupplement(*supplement);
    const std::optional<RecordSupplement> again =
        readSupplement(written, supplementRecordBytes, supplementSampleCount, &reason);
    if (!again)
        return "the supplement as written again is refused (" + reason + "):\n" +
               QString::fromUtf8(written);
    if (*again != *supplement)
        return "the supplement as written again reads differently:\n" + QString::fromUtf8(written);
    if (writeSupplement(*again) != written)
        return "writing the supplement a second time gives other bytes";
    if (readSupplement(bytes, supplementRecordBytes + "\r\n", supplementSampleCount))
        return "accepted for another record";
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
