// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "recording/monitorexport.h"

#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

// Feeds byte strings and prepared files to the monitor export reader and checks what it makes of
// the last line. The table-driven test sends the same bytes through readMonitorExportContents and,
// written to a temporary folder, through readMonitorExport, so both must agree on reading, header
// flag and fault. Further tests cover what a byte string cannot show: a missing or unopenable
// file, a pipe or device, a file of two gigabytes, and the time and size reported after a write.
// Every test builds its own temporary folder, so they share no state but the constants and need no
// order.
Q_DECLARE_METATYPE(MonitorReading)
Q_DECLARE_METATYPE(MonitorFault)

namespace {

const QByteArray header = "Time,HR,SYS,DIA,PR,SpO2,ETCO2,AWRR";
// The fourth value field, 93 here, has no counterpart in sampleReading: fields 1, 2, 3, 5 and 6
// become 72, 120, 80, 98 and 35. A reader that counted fields wrongly would put 93 into the
// reading and fail.
const QByteArray sample = "15.12.2026 13:55:01,72,120,80,93,98,35,12";
const MonitorReading sampleReading{72, 120, 80, 98, 35};

// Lines as the monitor's export writes them, long enough to span several read blocks.
QByteArray manyLines(int count)
{
    QByteArray contents = "\xEF\xBB\xBF" + header + "\r\n";
    // The values differ from those in sample, so a reader that stops at an earlier line cannot
    // pass by chance. A line is 52 bytes with its CR LF, which makes manyLines(500) about 26 kB.
    for (int i = 0; i < count; ++i)
        contents += "15.12.2026 13:55:01,61,110,70,90,95,33,12,4.8,0.21\r\n";
    return contents;
}

} // namespace

class MonitorExportTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this slot before readsTheLastLine and then calls that one once per row. QFETCH
    // finds a column by its name and type, so both must match there.
    void readsTheLastLine_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<bool>("headerOnly");
        QTest::addColumn<MonitorReading>("reading");
        QTest::addColumn<MonitorFault>("fault");

        // The order of the values streamed here must be that of the addColumn calls above. Typed
        // parameters also let rows pass a reading as a plain braced list.
        auto row = [](const char* name, const QByteArray& contents, bool headerOnly,
                      MonitorReading reading, MonitorFault fault = MonitorFault::None) {
            QTest::newRow(name) << contents << headerOnly << reading << fault;
        };
        const MonitorReading none;
        const MonitorFault notReadable = MonitorFault::LineNotReadable;

        row("sample line with LF", header + "\n" + sample + "\n", false, sampleReading);
        row("only the sample line", sample + "\n", false, sampleReading);
        row("CR LF", header + "\r\n" + sample + "\r\n", false, sampleReading);
        row("lone CR", header + "\r" + sample + "\r", false, sampleReading);
        // A missing final line break does not make a line unfinished; too few fields do, as the
        // half-written row further down shows.
        row("no final line break", header + "\n" + sample, false, sampleReading);
        row("blank lines after the last", sample + "\n\r\n\n", false, sampleReading);
        row("many lines, the last counts", manyLines(500) + sample + "\r\n", false, sampleReading);
        // The repeated field adds 20000 bytes behind the values, so the start of the line lies far
        // from the end of the file and must still be found.
        row("last line longer than a block",
            manyLines(3) + sample + QByteArray(",1.5").repeated(5000) + "\n", false, sampleReading);
        row("CR LF across a block edge",
            QByteArray(4095 - sample.size(), 'x') + "\n" + sample + "\r\n", false, sampleReading);

        row("header only", header + "\r\n", true, none);
        row("header only with BOM", "\xEF\xBB\xBF" + header + "\r\n", true, none);
        row("header only, no line break", "\xEF\xBB\xBF" + header, true, none);
        // What counts is the last line: 200 data lines above a header do not turn the result back
        // into data.
        row("header reappears last", manyLines(200) + header + "\n", true, none);
        row("header with BOM reappears last", manyLines(200) + "\xEF\xBB\xBF" + header, true, none);
        // The header is told by its exact spelling; with a small t the same word is an ordinary
        // field 0 and the values after it are read.
        row("lower-case time is data", "time,72,120,80,93,98,35\n", false, sampleReading);
        // A dash marks a missing value in the value fields only. In field 0 it is part of the date
        // and must not affect the line.
        row("date with dashes in field 0", "2026-12-15 13:55:01,72,120,80,93,98,35\n", false,
            sampleReading);

        // A value field with an ASCII dash in it reads as 0 without a fault, because the monitor
        // marks a missing value that way. So -5 gives 0, not minus five.
        row("dash, two dashes, negative", "t,-,--,-5,93,98,35\n", false, {0, 0, 0, 98, 35});
        row("dash inside a field", "t,7-2,120,80,93, - ,35\n", false, {0, 120, 80, 0, 35});
        // These bytes are a UTF-8 en dash. It is not the monitor's mark, so the field becomes 0
        // and the fault is set, while the other four values are still read.
        row("other dash characters are no marks", "t,72,\xE2\x80\x93,80,-,98,35\n", false,
            {72, 0, 80, 98, 35}, notReadable);
        row("field 4 is not read", "t,72,120,80,-,98,35\n", false, sampleReading);
        row("white space around values", "t, 72 ,\t120,80 ,93,98 , 35 \r\n", false, sampleReading);
        // Rounding is to the nearest whole number: 120.4 gives 120, 79.5 gives 80 and 97.6 gives
        // 98.
        row("decimals are rounded", "t,115.000000,120.4,79.5,93,97.6,35.0\n", false,
            {115, 120, 80, 98, 35});
        // Text that parses as a floating-point number in some libraries, such as nan, inf or an
        // overflowing exponent, must not reach the reading.
        row("garbage is missing", "t,abc,,1e999,nan,inf,0x10\n", false, none, notReadable);
        // 99999999999 is a valid number but exceeds the 32-bit limit of 2147483647, so it has to
        // be caught before the conversion to int.
        row("too large for a whole number", "t,99999999999,120,80,93,98,35\n", false,
            {0, 120, 80, 98, 35}, notReadable);
        row("empty value field", "t,72,120,80,93,,35\n", false, {72, 120, 80, 0, 35}, notReadable);
        row("garbage in field 4 is not read", "t,72,120,80,x,98,35\n", false, sampleReading);
        row("one field fewer than the header", header + "\nt,72,120,80,93,98,35\n", false,
            sampleReading);

        // Six fields leave field 6 out, and then the whole line is refused: the reading stays zero
        // even though the first values are good.
        row("fewer than seven fields", header + "\nt,72,120,80,93,98\n", false, none, notReadable);
        row("line caught half written", manyLines(10) + "15.12.2026 13:55:0", false, none,
            notReadable);
        // Input without a line of text is a fault, not a header-only export, so headerOnly stays
        // false.
        row("empty file", QByteArray(), false, none, notReadable);
        row("only line breaks", "\r\n\n", false, none, notReadable);
        row("only a BOM", "\xEF\xBB\xBF", false, none, notReadable);
    }
    void readsTheLastLine()
    {
        QFETCH(QByteArray, contents);
        QFETCH(bool, headerOnly);
        QFETCH(MonitorReading, reading);
        QFETCH(MonitorFault, fault);

        // Bytes in memory have no file time, hence the invalid modified value checked below.
        const MonitorRead fromContents = readMonitorExportContents(contents);
        QCOMPARE(fromContents.headerOnly, headerOnly);
        QVERIFY(fromContents.reading == reading);
        QCOMPARE(fromContents.fault, fault);
        QVERIFY(!fromContents.modified.isValid());

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile file(dir.filePath("AS3DataExport.csv"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(contents), qint64(contents.size()));
        // Closing writes out the buffered bytes; before that the reader could see a shorter file.
        file.close();
        const MonitorRead fromFile = readMonitorExport(file.fileName());
        QCOMPARE(fromFile.headerOnly, headerOnly);
        QVERIFY(fromFile.reading == reading);
        QCOMPARE(fromFile.fault, fault);
        const QFileInfo written(file.fileName());
        QCOMPARE(fromFile.modified, written.lastModified());
        QCOMPARE(fromFile.size, written.size());
    }

    void missingFileGivesZeros()
    {
        QTemporaryDir dir;
        // The folder exists but the file was never made, which must give Missing and not the
        // Unreadable of the next test.
        const MonitorRead read = readMonitorExport(dir.filePath("AS3DataExport.csv"));
        QVERIFY(!read.headerOnly);
        QVERIFY(read.reading == MonitorReading{});
        QCOMPARE(read.fault, MonitorFault::Missing);
        QVERIFY(!read.modified.isValid());
    }

    // A folder in the file's place stands for any file that is there but cannot be read.
    void unreadableFileGivesZeros()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("AS3DataExport.csv"));
        const MonitorRead read = readMonitorExport(dir.filePath("AS3DataExport.csv"));
        QVERIFY(!read.headerOnly);
        QVERIFY(read.reading == MonitorReading{});
        QCOMPARE(read.fault, MonitorFault::Unreadable);
    }

#ifdef Q_OS_UNIX
    // Opening a pipe would wait for a writer and freeze the recording; a device may never end.
    void aPipeOrADeviceIsNeverOpened_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a pipe") << "pipe";
        QTest::newRow("a link to a device") << "device";
    }
    void aPipeOrADeviceIsNeverOpened()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath("AS3DataExport.csv");
        // The fifo is made but nobody writes to it, so a reader that opened it would hang here.
        // /dev/zero has no end, and since it is reached through a link, the reader must judge the
        // target.
        if (kind == "pipe")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            QVERIFY(QFile::link("/dev/zero", path));
        const MonitorRead read = readMonitorExport(path);
        QCOMPARE(read.fault, MonitorFault::NotAFile);
        QVERIFY(read.reading == MonitorReading{});
        QVERIFY(!read.modified.isValid());
    }
#endif

    // A sparse file: two gigabytes that take no room on the disk, and no time to write.
    void aHugeExportIsReadFromItsEnd_data()
    {
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<bool>("atTheStart"); // else at the end
        QTest::addColumn<MonitorReading>("reading");
        QTest::addColumn<MonitorFault>("fault");
        // The leading CR LF parts the sample from the zero bytes before it; without it they would
        // belong to the same line.
        QTest::newRow("a line at the end")
            << QByteArray("\r\n" + sample + "\r\n") << false << sampleReading << MonitorFault::None;
        QTest::newRow("no line break at all")
            << QByteArray() << false << MonitorReading{} << MonitorFault::LineNotReadable;
        // The text sits at the start and zeros fill the rest, so the last line begins near byte 36
        // and has no end in reach. It must give a fault rather than be loaded whole.
        QTest::newRow("a last line of two gigabytes")
            << QByteArray(header + "\r\n" + sample) << true << MonitorReading{}
            << MonitorFault::LineNotReadable;
    }
    void aHugeExportIsReadFromItsEnd()
    {
        QFETCH(QByteArray, written);
        QFETCH(bool, atTheStart);
        QFETCH(MonitorReading, reading);
        QFETCH(MonitorFault, fault);
        QTemporaryDir dir;
        QFile file(dir.filePath("AS3DataExport.csv"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The shift needs 64 bits: the result, 2147483648, is one more than a 32-bit int can hold.
        const qint64 huge = qint64(2) << 30;
        QVERIFY(file.resize(huge));
        QVERIFY(file.seek(atTheStart ? 0 : huge));
        QCOMPARE(file.write(written), qint64(written.size()));
        file.close();
        const MonitorRead read = readMonitorExport(file.fileName());
        QCOMPARE(read.fault, fault);
        QVERIFY(read.reading == reading);
        // The size is reported even when the line gave a fault.
        QCOMPARE(read.size, QFileInfo(file.fileName()).size());
    }

    // What the status line compares from tick to tick: the time and size move with each write.
    void timeAndSizeFollowTheWrites()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath("AS3DataExport.csv"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(header + "\r\n");
        file.close();
        // An hour in the past leaves no doubt that the later append gets a newer time, however
        // coarse the file system's clock is.
        const QDateTime earlier = QDateTime::currentDateTime().addSecs(-3600);
        // ReadWrite keeps the header just written; WriteOnly alone would empty the file.
        // setFileTime needs the file open.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(earlier, QFileDevice::FileModificationTime));
        file.close();
        const MonitorRead before = readMonitorExport(file.fileName());
        QCOMPARE(before.modified, earlier);

        QVERIFY(file.open(QIODevice::Append));
        file.write(sample + "\r\n");
        file.close();
        const MonitorRead after = readMonitorExport(file.fileName());
        QVERIFY(after.modified > earlier);
        // The two extra bytes are the CR LF: 41 bytes of sample make the file grow by 43.
        QCOMPARE(after.size, before.size + sample.size() + 2);
    }
};

// No application object is created, so a test added here cannot rely on an event loop.
QTEST_APPLESS_MAIN(MonitorExportTest)
#include "tst_monitorexport.moc"
