// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "recording/monitorexport.h"

#include "files/filewriting.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <limits>
#include <optional>

namespace {

const QByteArray byteOrderMark("\xEF\xBB\xBF");

// A monitor's line is some hundred bytes; looking further back for its start would read a file of
// zeros or one endless line whole.
constexpr qint64 longestLine = 64 * 1024;

bool isLineBreak(char c)
{
    return c == '\n' || c == '\r';
}

// The last line holding any text within the tail of a file, without its line break. The tail
// holds the line whole only if a line break comes before it or the tail starts the file;
// otherwise nothing is returned and the caller reads further back.
std::optional<QByteArray> lastLine(const QByteArray& tail, bool startsFile)
{
    int end = tail.size();
    while (end > 0 && isLineBreak(tail[end - 1]))
        --end;
    int begin = end;
    while (begin > 0 && !isLineBreak(tail[begin - 1]))
        --begin;
    if (begin == 0 && !startsFile)
        return std::nullopt;
    // A writer that starts over may put its byte-order mark before a header in mid-file too.
    if (tail.mid(begin, byteOrderMark.size()) == byteOrderMark)
        begin += byteOrderMark.size();
    return tail.mid(begin, end - begin);
}

// A value field as a whole number: "-" anywhere marks a missing value, 0; a fraction is rounded.
// Anything else that is no number within int gives nothing.
std::optional<int> wholeNumber(const QByteArray& field)
{
    if (field.contains('-'))
        return 0;
    bool isNumber = false;
    const double value = field.trimmed().toDouble(&isNumber);
    if (!isNumber || !std::isfinite(value) ||
        std::abs(value) >= double(std::numeric_limits<int>::max()))
        return std::nullopt;
    return int(std::lround(value));
}

MonitorRead readLine(const QByteArray& line)
{
    const QList<QByteArray> fields = line.split(',');
    MonitorRead read;
    if (fields[0] == "Time") {
        read.headerOnly = true;
        return read;
    }
    if (fields.size() < 7) {
        read.fault = MonitorFault::LineNotReadable;
        return read;
    }
    int* const values[] = {&read.reading.HR, &read.reading.SYS, &read.reading.DIA,
                           &read.reading.SpO2, &read.reading.ETCO2};
    const int valueFields[] = {1, 2, 3, 5, 6};
    for (int i = 0; i < 5; ++i) {
        const std::optional<int> value = wholeNumber(fields[valueFields[i]]);
        *values[i] = value.value_or(0);
        if (!value)
            read.fault = MonitorFault::LineNotReadable;
    }
    return read;
}

MonitorRead faulty(MonitorFault fault, const QDateTime& modified, qint64 size)
{
    MonitorRead read;
    read.fault = fault;
    read.modified = modified;
    read.size = size;
    return read;
}

} // namespace

MonitorRead readMonitorExportContents(const QByteArray& contents)
{
    return readLine(*lastLine(contents, true));
}

MonitorRead readMonitorExport(const QString& path)
{
    QFile file;
    if (!openPlainFileForReading(file, path)) {
        const QFileInfo info(path);
        MonitorRead read;
        if (!info.exists())
            read.fault = MonitorFault::Missing;
        else if (info.isFile() || info.isDir())
            read.fault = MonitorFault::Unreadable;
        else
            read.fault = MonitorFault::NotAFile;
        return read;
    }
    // The size asks the open file for its status; the time then comes from the same answer.
    const qint64 size = file.size();
    const QDateTime modified = file.fileTime(QFileDevice::FileModificationTime);
    // Blocks grow as they go back, so a very long last line is still read in linear time.
    qint64 start = size;
    qint64 block = 4096;
    QByteArray tail;
    for (;;) {
        const qint64 length = std::min(block, start);
        start -= length;
        if (!file.seek(start))
            return faulty(MonitorFault::Unreadable, modified, size);
        const QByteArray chunk = file.read(length);
        if (chunk.size() != length)
            return faulty(MonitorFault::Unreadable, modified, size);
        tail.prepend(chunk);
        if (const auto line = lastLine(tail, start == 0)) {
            MonitorRead read = readLine(*line);
            read.modified = modified;
            read.size = size;
            return read;
        }
        if (tail.size() >= longestLine)
            return faulty(MonitorFault::LineNotReadable, modified, size);
        block = std::min(2 * block, longestLine - tail.size());
    }
}
