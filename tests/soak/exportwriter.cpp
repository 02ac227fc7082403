// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "tests/soak/exportwriter.h"

#include <QFile>

namespace {

const QByteArray byteOrderMark("\xEF\xBB\xBF");

} // namespace

ExportWriter::ExportWriter(quint32 seed) : random(seed) {}

int ExportWriter::number(int from, int to)
{
    return std::uniform_int_distribution<int>(from, to)(random);
}

QByteArray ExportWriter::lineBreak()
{
    static const QByteArray breaks[] = {"\r\n", "\n", "\r"};
    return breaks[number(0, 2)];
}

// The capture tool writes 40 to 60 fields; the reader needs the first seven.
QByteArray ExportWriter::headerLine()
{
    QByteArray line = "Time,HR,SYS,DIA,MAP,SpO2,ETCO2";
    for (int field = 7, fields = number(40, 60); field < fields; ++field)
        line += ",P" + QByteArray::number(field);
    return line;
}

// A value as the monitor, or another writer of the file, may put it, and the whole number it
// must read as: "-" in any form is missing, white space is ignored, fractions are rounded.
QByteArray ExportWriter::valueField(int& expected)
{
    const int value = number(0, 250);
    expected = value;
    switch (number(0, 9)) {
    case 0:
        expected = 0;
        return QByteArray("-").repeated(number(1, 2));
    case 1:
        expected = 0;
        return "-" + QByteArray::number(number(1, 99));
    case 2:
        return QByteArray::number(value) + ".000000";
    case 3:
        return QByteArray::number(value) + "." + QByteArray::number(number(0, 4));
    case 4:
        return value == 0 ? QByteArray("0") : QByteArray::number(value - 1) + ".6";
    case 5:
        return " " + QByteArray::number(value) + "\t";
    default:
        return QByteArray::number(value);
    }
}

QByteArray ExportWriter::dataLine(MonitorReading& expected)
{
    QByteArray line = QString("2026-12-15 %1:%2:%3")
                          .arg(number(0, 23), 2, 10, QChar('0'))
                          .arg(number(0, 59), 2, 10, QChar('0'))
                          .arg(number(0, 59), 2, 10, QChar('0'))
                          .toLatin1();
    int ignored = 0;
    line += "," + valueField(expected.HR) + "," + valueField(expected.SYS) + "," +
            valueField(expected.DIA) + "," + valueField(ignored) + "," + valueField(expected.SpO2) +
            "," + valueField(expected.ETCO2);
    for (int field = 7, fields = number(39, 60); field < fields; ++field)
        line += "," + (chance(20) ? QByteArray("-") : QByteArray::number(number(0, 999) / 10.0));
    return line;
}

// Bytes of any value but the field and line separators, long enough never to be "Time".
QByteArray ExportWriter::garbageLine()
{
    QByteArray line;
    for (int i = 0, length = number(8, 200); i < length; ++i) {
        char c = char(number(0, 255));
        if (c == ',' || c == '\n' || c == '\r')
            c = '\0';
        line += c;
    }
    return line;
}

// What comes before the last line: a header, older measurements, a restart of the tool.
QByteArray ExportWriter::earlierLines()
{
    QByteArray lines = (chance(30) ? byteOrderMark : QByteArray()) + headerLine() + lineBreak();
    MonitorReading unused;
    for (int i = 0, count = number(0, 4); i < count; ++i)
        lines += (chance(10) ? headerLine() : dataLine(unused)) + lineBreak();
    return lines;
}

MonitorRead ExportWriter::writeNext(const QString& path)
{
    MonitorRead expected;
    QByteArray contents;
    const int pick = number(1, 100);
    if (pick <= 55) {
        kind = "data";
        contents = earlierLines() + dataLine(expected.reading) + (chance(70) ? lineBreak() : "");
    } else if (pick <= 63) {
        kind = "header";
        expected.headerOnly = true;
        contents = (chance(50) ? earlierLines() : (chance(50) ? byteOrderMark : QByteArray())) +
                   headerLine() + (chance(50) ? lineBreak() : "");
    } else if (pick <= 75) {
        // Caught while the tool writes the line: fewer than seven fields.
        kind = "half-written";
        MonitorReading unused;
        const QList<QByteArray> fields = dataLine(unused).split(',');
        QByteArray cut = fields.mid(0, number(1, 6)).join(',');
        cut.chop(number(0, qMin(3, cut.size() - 1)));
        contents = earlierLines() + cut;
    } else if (pick <= 85) {
        kind = "garbage";
        const QByteArray last = chance(20) ? "time,HR,SYS,DIA,MAP,SpO2,ETCO2" : garbageLine();
        contents = earlierLines() + last + (chance(50) ? lineBreak() : "");
    } else if (pick <= 92) {
        kind = "missing";
        QFile::remove(path);
        return expected;
    } else {
        kind = "empty";
        contents = chance(50) ? QByteArray() : lineBreak() + lineBreak();
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(contents) != contents.size())
        qFatal("Cannot write the monitor export %s", qPrintable(path));
    return expected;
}
