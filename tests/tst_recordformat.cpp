// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "record/recordreader.h"
#include "record/recordwriter.h"
#include "tests/recordsamples.h"

#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

// Checks that an OperationRecord survives the trip to CSV bytes and back, and that files are read,
// refused and saved as expected. Most tests start from one sample pair, exampleRecord() and
// exampleBytes, change one detail of either and compare the result or the refusal text exactly. A
// slot whose name ends in _data fills a table, and Qt Test runs the slot of the same name once per
// row; declaring the metatype here lets a whole record be a column. Tests that touch the disk each
// work in a temporary folder of their own. Editing the sample pair therefore shifts the line
// numbers, anchors and file contents expected throughout.
Q_DECLARE_METATYPE(OperationRecord)

class RecordFormatTest : public QObject
{
    Q_OBJECT

private slots:
    void writesTheExampleByteForByte()
    {
        QCOMPARE(writeRecord(exampleRecord()), exampleBytes);
        // Guards the sample itself, since later tests anchor on CR LF and count lines: four
        // headers, one row of settings, three samples, one infusion and one drug make 10.
        QCOMPARE(exampleBytes.count("\r\n"), 10);
    }

    // A comma, a quote, a CR or an LF puts the field in quotes, and a quote inside is doubled;
    // other text is written bare.
    void quotesFieldsThatNeedIt_data()
    {
        QTest::addColumn<QString>("text");
        // A bare literal streamed into a row is stored as a QString, so the values of this column
        // must be built as QByteArray or the types would not match.
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("comma") << "a,b" << QByteArray("\"a,b\"");
        QTest::newRow("decimal comma") << "0,5" << QByteArray("\"0,5\"");
        QTest::newRow("quote") << "12\" tube" << QByteArray("\"12\"\" tube\"");
        // One quote becomes four: the enclosing pair and the doubled character between them.
        QTest::newRow("only a quote") << "\"" << QByteArray("\"\"\"\"");
        QTest::newRow("LF") << "a\nb" << QByteArray("\"a\nb\"");
        QTest::newRow("CR") << "a\rb" << QByteArray("\"a\rb\"");
        QTest::newRow("CR LF") << "a\r\nb" << QByteArray("\"a\r\nb\"");
        QTest::newRow("Czech letters") << "Žluťoučký kůň" << QString("Žluťoučký kůň").toUtf8();
        // The expected bytes are the UTF-8 form of the Greek letter mu, U+03BC. The hex escape
        // ends before the g, which is no hex digit.
        QTest::newRow("micrograms") << "μg" << QByteArray("\xce\xbcg");
        // Spaces and leading zeros are neither trimmed nor a reason for quotes, so a setting such
        // as 05 stays text.
        QTest::newRow("leading zero and spaces") << " 05 " << QByteArray(" 05 ");
        QTest::newRow("empty") << "" << QByteArray("");
    }
    void quotesFieldsThatNeedIt()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, written);
        OperationRecord record = exampleRecord();
        // The same text goes into the middle of the settings, the middle of an infusion and the
        // start of a drug row, so quoting is tried both after a comma and at a line's start.
        record.ventilation[3] = text;
        record.infusions[0][1] = text;
        record.drugs[0][0] = text;

        const QByteArray bytes = writeRecord(record);
        // The neighbouring fields and line breaks are part of the pattern; searching for the field
        // alone would also accept extra quotes around it.
        QVERIFY(bytes.contains("\r\nSIMV,25,450," + written + ",1:2,5,5\r\n"));
        QVERIFY(bytes.contains("\r\nRinger," + written + ",00:05\r\n"));
        QVERIFY(bytes.endsWith("\r\n" + written + ",Propofol,100,00:05\r\n"));

        const std::optional<OperationRecord> read = readRecord(bytes);
        // QVERIFY leaves the test when the optional is empty, so the dereference below is reached
        // only with a record.
        QVERIFY(read);
        QCOMPARE(*read, record);
    }

    // The headers of both logs are written even with no rows under them; the reader needs them to
    // find where each section starts.
    void writesNoLoggedRows()
    {
        OperationRecord record = exampleRecord();
        record.infusions.clear();
        record.drugs.clear();
        QVERIFY(writeRecord(record).endsWith("00:10,74,118,79,97,36\r\nInfusion,Dosage,"
                                             "TimeStamp\r\nUnit,Drug,Dosage,TimeStamp\r\n"));
    }

    // A sample row needs a value from every series. With DIA cut from three values to two, the
    // 00:10 row is dropped whole and 00:05 is followed directly by the infusions' header.
    void writesSamplesUpToTheShortestSeries()
    {
        OperationRecord record = exampleRecord();
        record.DIA.removeLast();
        QVERIFY(
            writeRecord(record).contains("00:05,72,120,80,98,35\r\nInfusion,Dosage,TimeStamp\r\n"));
    }

    void readsBackWhatItWrites_data()
    {
        QTest::addColumn<OperationRecord>("record");
        QTest::newRow("example") << exampleRecord();
        OperationRecord texts = exampleRecord();
        // Holds quotes that belong to the text, a line break at a field's end and an empty last
        // field, each of which a careless split into lines and fields would lose.
        texts.ventilation = QStringList{"SIMV, tlakově", "\"25\"", "", "12\r\n", "1:2", "05", ""};
        // The row of three empty fields must come back as a row, and the name 1 Unit must not be
        // taken for the drugs' header.
        texts.infusions = {{"Ringer, 1/1", "0,5", ""}, {"", "", ""}, {"1 Unit", "2", "00:05"}};
        texts.drugs = {{"μg", "Fentanyl", "0,05", "00:10"}, {"ng", "Vzduch", "", "00:10"}};
        QTest::newRow("quoted texts") << texts;
        OperationRecord noRows = exampleRecord();
        noRows.infusions.clear();
        noRows.drugs.clear();
        QTest::newRow("no logged rows") << noRows;
        QTest::newRow("more than 50 rows") << longRecord(200, 60);
        OperationRecord oddShapes = exampleRecord();
        oddShapes.ventilation.clear();
        // A negative value and the largest 32-bit int are both accepted; one far beyond int is
        // refused in refusesWhatIsNoRecord.
        oddShapes.HR = {-1, 0, 2147483647};
        oddShapes.infusions = {{""}, {"a"}, {"a", "b", "c", "d", "e"}};
        oddShapes.drugs = {{""}, {"b"}};
        QTest::newRow("no settings, odd rows") << oddShapes;
        OperationRecord emptySetting = exampleRecord();
        // One empty setting is a different record from the empty list of settings in the row
        // above, and the written form must keep the two apart.
        emptySetting.ventilation = QStringList{""};
        QTest::newRow("one empty setting") << emptySetting;
        OperationRecord marks = exampleRecord();
        const QString mark(QChar(0xFEFF));
        // Inside the text U+FEFF is an ordinary character, while at the very start of a file it is
        // dropped. It is doubled here so that losing just one of them shows as well.
        marks.ventilation[0] = mark + mark + "SIMV";
        marks.timeLabels[1] = mark + "00:05";
        marks.infusions = {{mark, "\"" + mark + "\"", mark + ","}};
        QTest::newRow("byte-order marks as text") << marks;
    }
    void readsBackWhatItWrites()
    {
        QFETCH(OperationRecord, record);
        const std::optional<OperationRecord> read = readRecord(writeRecord(record));
        QVERIFY(read);
        QCOMPARE(*read, record);
    }

    // Deviations that are tolerated: other line ends, a leading byte-order mark, blank lines at
    // the end, needless quotes and log rows of any length.
    void readsRecordsOfOtherWriters_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<OperationRecord>("expected");
        QTest::newRow("byte-order mark") << "\xef\xbb\xbf" + exampleBytes << exampleRecord();
        // The bytes are copied before the replacement because QByteArray::replace changes the
        // object it is called on, and the sample is shared by the tests.
        QTest::newRow("LF") << QByteArray(exampleBytes).replace("\r\n", "\n") << exampleRecord();
        QTest::newRow("lone CR") << QByteArray(exampleBytes).replace("\r\n", "\r")
                                 << exampleRecord();
        // chopped(2) takes off the last CR LF, so the drug row ends with the file itself.
        QTest::newRow("no final line break") << exampleBytes.chopped(2) << exampleRecord();
        // As a hand-edited file may end: the blank lines are no drugs.
        QTest::newRow("a final blank line") << exampleBytes + "\r\n" << exampleRecord();
        QTest::newRow("final blank lines, LF") << exampleBytes + "\n\n" << exampleRecord();
        OperationRecord noDrugs = exampleRecord();
        noDrugs.drugs.clear();
        // Here the blank line is all that follows the drugs' header, and the list of drugs must
        // still be empty.
        QTest::newRow("a blank line after the drugs' header") << writeRecord(noDrugs) + "\r\n"
                                                              << noDrugs;
        QTest::newRow("quoted header fields")
            << QByteArray(exampleBytes).replace("Unit,Drug", "\"Unit\",Drug") << exampleRecord();

        // The unit is kept as it stands in the file, not turned into mg. The line break in the
        // search pattern ties the replacement to the start of the drug row.
        OperationRecord older = exampleRecord();
        older.drugs[0][0] = "ng";
        QTest::newRow("ng of older writers")
            << QByteArray(exampleBytes).replace("\r\nmg,", "\r\nng,") << older;

        OperationRecord unusualNames = exampleRecord();
        // An infusion row that begins with Unit does not end the infusions, so the first field
        // alone cannot decide where the drugs' header is.
        unusualNames.infusions = {{"5% glukóza", "500", "00:05"}, {"Unit", "1", "00:10"}};
        QTest::newRow("infusions named like rows and headers")
            << QByteArray(exampleBytes)
                   .replace("Ringer,500 ml,00:05\r\n", "5% glukóza,500,00:05\r\nUnit,1,00:10\r\n")
            << unusualNames;

        // Log rows may be shorter or longer than their header, here one field and five; sample
        // rows must have exactly six, as the refusals below show.
        OperationRecord shortRows = exampleRecord();
        shortRows.infusions = {{"Ringer"}};
        shortRows.drugs = {{"mg", "Propofol", "100", "00:05", "navíc"}};
        QTest::newRow("log rows of other lengths")
            << QByteArray(exampleBytes)
                   .replace("Ringer,500 ml,00:05", "Ringer")
                   .replace("100,00:05\r\n", "100,00:05,navíc\r\n")
            << shortRows;

        OperationRecord stray = exampleRecord();
        // A quote that does not open the field is plain text. Writing the record again puts this
        // field in quotes and doubles the inner ones, which the second round trip in the test
        // covers.
        stray.infusions[0][1] = "500 \"ml\"x";
        QTest::newRow("stray quotes kept")
            << QByteArray(exampleBytes).replace("500 ml", "500 \"ml\"x") << stray;
    }
    void readsRecordsOfOtherWriters()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(OperationRecord, expected);
        const std::optional<OperationRecord> read = readRecord(bytes);
        QVERIFY(read);
        QCOMPARE(*read, expected);
        // What was read from a foreign form must also survive being written in our own; both sides
        // are optionals, so a refusal on the way back fails the comparison.
        QCOMPARE(readRecord(writeRecord(*read)), read);
    }

    // The expected line numbers follow the sample: 1 settings header, 2 settings, 3 vital-sign
    // header, 4 to 6 samples, 7 infusion header, 8 infusion, 9 drug header, 10 drug.
    void refusesWhatIsNoRecord_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("cause");
        const QByteArray lines = exampleBytes;
        QTest::newRow("empty file") << QByteArray() << "řádek 1: soubor je prázdný";
        QTest::newRow("three lines") << lines.left(lines.indexOf("00:00"))
                                     << "řádek 4: soubor končí bez záhlaví „Infusion,…“";
        QTest::newRow("no settings header")
            << lines.mid(lines.indexOf("SIMV")) << "řádek 1: chybí záhlaví „Rezim,…“";
        // Nine lines remain, and the search for the header runs through them all; the number
        // reported is the line after the last.
        QTest::newRow("no vital-sign header")
            << QByteArray(lines).replace("Time,HR,HR_SYS,HR_DIA,SpO2,ETCO2\r\n", "")
            << "řádek 10: soubor končí bez záhlaví „Time,…“";
        QTest::newRow("no infusion header")
            << QByteArray(lines).replace("Infusion,Dosage,TimeStamp\r\n", "")
            << "řádek 7: vzorek má 3 pole místo 6";
        // The drug row passes as an infusion, as log rows may have any length, so nothing is amiss
        // until the file ends.
        QTest::newRow("no drug header")
            << QByteArray(lines).replace("Unit,Drug,Dosage,TimeStamp\r\n", "")
            << "řádek 10: soubor končí bez záhlaví „Unit,…“";
        QTest::newRow("headers out of order")
            << QByteArray(lines)
                   .replace("Infusion,Dosage,TimeStamp", "@")
                   .replace("Time,HR,HR_SYS,HR_DIA,SpO2,ETCO2", "Infusion,Dosage,TimeStamp")
                   .replace("@", "Time,HR,HR_SYS,HR_DIA,SpO2,ETCO2")
            << "řádek 8: vzorek má 3 pole místo 6";
        QTest::newRow("value 7x") << QByteArray(lines).replace(",72,", ",7x,")
                                  << "řádek 5: hodnota HR „7x“ není celé číslo";
        // An empty value is refused, not read as zero.
        QTest::newRow("empty value")
            << QByteArray(lines).replace(",72,", ",,") << "řádek 5: hodnota HR „“ není celé číslo";
        QTest::newRow("decimal value") << QByteArray(lines).replace(",72,", ",72.5,")
                                       << "řádek 5: hodnota HR „72.5“ není celé číslo";
        // All digits, so it is a whole number, but it does not fit an int and gets a message of
        // its own.
        QTest::newRow("value beyond int") << QByteArray(lines).replace(",72,", ",99999999999,")
                                          << "řádek 5: hodnota HR „99999999999“ je příliš velká";
        QTest::newRow("systolic value") << QByteArray(lines).replace(",118,", ",11B,")
                                        << "řádek 6: hodnota HR_SYS „11B“ není celé číslo";
        // Of the 30 characters the message shows the first 12 and an ellipsis, so a damaged file
        // cannot make it endlessly long.
        QTest::newRow("long value cut")
            << QByteArray(lines).replace(",35\r\n", "," + QByteArray(30, 'x') + "\r\n")
            << "řádek 5: hodnota ETCO2 „xxxxxxxxxxxx…“ není celé číslo";
        // CR and LF are each shown as a question mark, which keeps the message on one line. The
        // number is that of the line where the row begins.
        QTest::newRow("line break inside a value")
            << QByteArray(lines).replace(",72,", ",\"7\r\n2\",")
            << "řádek 5: hodnota HR „7??2“ není celé číslo";
        QTest::newRow("line break inside a setting moves the lines")
            << QByteArray(lines).replace("SIMV", "\"SI\r\nMV\"").replace(",72,", ",7x,")
            << "řádek 6: hodnota HR „7x“ není celé číslo";
        QTest::newRow("lone CR line ends")
            << QByteArray(lines).replace("\r\n", "\r").replace(",74,", ",7x,")
            << "řádek 6: hodnota HR „7x“ není celé číslo";
        QTest::newRow("five fields") << QByteArray(lines).replace(",98,35\r\n", ",98\r\n")
                                     << "řádek 5: vzorek má 5 polí místo 6";
        QTest::newRow("seven fields") << QByteArray(lines).replace(",98,35\r\n", ",98,35,1\r\n")
                                      << "řádek 5: vzorek má 7 polí místo 6";
        // A blank line is ignored only at the end of the file; between samples it counts as a row
        // with one empty field.
        QTest::newRow("blank line among samples")
            << QByteArray(lines).replace("00:10,", "\r\n00:10,")
            << "řádek 6: vzorek má 1 pole místo 6";
        QByteArray binary;
        // The factor is odd, so each run of 256 steps gives every byte value once, zero and line
        // breaks included, and the bytes are the same in every run of the test.
        for (int i = 0; i < 4096; ++i)
            binary += char((i * 7919 + 13) % 256);
        QTest::newRow("binary") << binary << "řádek 1: chybí záhlaví „Rezim,…“";
    }
    void refusesWhatIsNoRecord()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, cause);
        // Read once without a place for the reason, which callers may leave out, and once with it.
        QVERIFY(!readRecord(bytes));
        QString refusal;
        QVERIFY(!readRecord(bytes, &refusal));
        QCOMPARE(refusal, cause);
    }

    void readsAFileAndRefusesOneThatCannotBeOpened()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(writeFile(dir.filePath("zaznam.csv"), exampleBytes));
        QCOMPARE(readRecordFile(dir.filePath("zaznam.csv")), std::optional(exampleRecord()));
        QVERIFY(!readRecordFile(dir.filePath("chybi.csv")));
        QVERIFY(!readRecordFile(dir.path()));
        // A successful read must leave the caller's text alone; the reason is written only on a
        // refusal.
        QString refusal = "unchanged";
        QVERIFY(readRecordFile(dir.filePath("zaznam.csv"), &refusal));
        QCOMPARE(refusal, QString("unchanged"));
        QVERIFY(!readRecordFile(dir.filePath("chybi.csv"), &refusal));
        QCOMPARE(refusal, QString("soubor nebyl nalezen"));
        QVERIFY(!readRecordFile(dir.path(), &refusal));
        QCOMPARE(refusal, QString("je to složka, ne soubor"));
    }

    // A pipe would keep the history window and velmora-report waiting for a writer, and a file
    // of gigabytes fill the memory: both are refused before a byte is read.
    void refusesSpecialAndHugeFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("atSupplement");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("record a pipe") << "pipe" << false << "není běžný soubor";
        QTest::newRow("record too large") << "huge" << false << "soubor je příliš velký";
        QTest::newRow("supplement a pipe") << "pipe" << true << "doplněk záznamu není běžný soubor";
        QTest::newRow("supplement too large")
            << "huge" << true << "doplněk záznamu je příliš velký";
    }
    void refusesSpecialAndHugeFiles()
    {
#ifndef Q_OS_UNIX
        QSKIP("pipes and sparse files are made on POSIX systems alone");
#else
        QFETCH(QString, kind);
        QFETCH(bool, atSupplement);
        QFETCH(QString, refusal);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString record = dir.filePath("zaznam.csv");
        const QString path = atSupplement ? supplementPathFor(record) : record;
        // The record itself is written in good order, so that only its supplement can be the cause
        // of the refusal.
        if (atSupplement)
            QVERIFY(writeFile(record, exampleBytes));
        // Opening a pipe to read waits until someone opens it to write. Nobody does here, so a
        // reader that opened it first would hang the test.
        if (kind == "pipe")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        if (kind == "huge") {
            // Sparse: it takes no room on the disk.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // One byte past the limit: 64 MiB plus one for a supplement, largestRecordFile plus
            // one for a record.
            QVERIFY(file.resize(atSupplement ? (qint64(64) << 20) + 1 : largestRecordFile + 1));
        }
        QString reason;
        if (atSupplement)
            QVERIFY(!readSupplementFor(record, exampleBytes, 3, &reason));
        else
            QVERIFY(!readRecordBytes(path, &reason));
        QCOMPARE(reason, refusal);
#endif
    }

    // The name is the local time to the second: 15 December 2026 at 14:03:07 gives
    // 20261215-140307.csv.
    void savesIntoTheExportFolderCreatingIt()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QDateTime when(QDate(2026, 12, 15), QTime(14, 3, 7), Qt::LocalTime);
        QString reason;
        const std::optional<QString> path = saveRecord(exampleRecord(), dir.path(), when, &reason);
        QVERIFY2(path, qPrintable(reason));
        QCOMPARE(*path, dir.filePath("Export/20261215-140307.csv"));
        QCOMPARE(contents(*path), exampleBytes);
    }

    void aSecondSaveInTheSameSecondTakesTheNextName()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The save 800 ms later falls at 5.9 s, still in the same second, so both ask for the name
        // 20260102-030405.
        const QDateTime when(QDate(2026, 1, 2), QTime(3, 4, 5, 100), Qt::LocalTime);
        const std::optional<QString> first = saveRecord(longRecord(500, 50), dir.path(), when);
        QVERIFY(first);
        const std::optional<QString> second =
            saveRecord(exampleRecord(), dir.path(), when.addMSecs(800));
        QVERIFY(second);
        // The hyphen sorts before the dot, so the second file is listed first. Comparing the whole
        // list also shows that saving leaves no other file behind.
        QCOMPARE(QDir(dir.filePath("Export")).entryList(QDir::Files),
                 (QStringList{"20260102-030405-2.csv", "20260102-030405.csv"}));
        // The first record is much the longer, so a second save written over it could not go
        // unnoticed.
        QCOMPARE(contents(*first), writeRecord(longRecord(500, 50)));
        QCOMPARE(contents(*second), exampleBytes);
    }

    // Whatever stands at the record's name or its supplement's, a link above all (another user's
    // file behind it), is left as it is: the record takes the next name.
    void aNameTakenByAnythingElseIsLeftAlone_data()
    {
        QTest::addColumn<QString>("taken");
        QTest::newRow("folder") << "folder";
        QTest::newRow("link to a file") << "link";
        QTest::newRow("dangling link") << "dangling";
        QTest::newRow("second name of a file") << "hard link";
        QTest::newRow("link at the supplement's name") << "supplement link";
    }
    void aNameTakenByAnythingElseIsLeftAlone()
    {
        QFETCH(QString, taken);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString decoy = dir.filePath("cizi.txt");
        QVERIFY(writeFile(decoy, "someone else's"));
        QVERIFY(QDir(dir.path()).mkdir("Export"));
        const QString name = dir.filePath("Export/20261215-140307.csv");
        if (taken == "folder")
            QVERIFY(QDir().mkdir(name));
        if (taken == "link")
            QVERIFY(QFile::link(decoy, name));
        if (taken == "dangling")
            QVERIFY(QFile::link(dir.filePath("chybi.txt"), name));
        // The record's own name is free here, yet it must move on too, because a record and its
        // supplement share one base name.
        if (taken == "supplement link")
            QVERIFY(QFile::link(decoy, supplementPathFor(name)));
#ifdef Q_OS_UNIX
        // A hard link cannot be told from an ordinary file by isSymLink; writing in place would
        // change the decoy through its other name.
        if (taken == "hard link")
            QCOMPARE(
                ::link(QFile::encodeName(decoy).constData(), QFile::encodeName(name).constData()),
                0);
#else
        if (taken == "hard link")
            QSKIP("a second name of a file is made on POSIX systems alone");
#endif

        const QDateTime when(QDate(2026, 12, 15), QTime(14, 3, 7), Qt::LocalTime);
        QString reason;
        const std::optional<QString> path = saveRecord(exampleRecord(), dir.path(), when, &reason);
        QVERIFY2(path, qPrintable(reason));
        QCOMPARE(*path, dir.filePath("Export/20261215-140307-2.csv"));
        QCOMPARE(contents(*path), exampleBytes);
        QCOMPARE(contents(decoy), QByteArray("someone else's"));
        // exists() follows links and is false for a dangling one, hence the separate isSymLink().
        // With the link at the supplement's name, nothing was put at the record's name to begin
        // with.
        QVERIFY(taken == "supplement link" || QFileInfo(name).isSymLink() ||
                QFileInfo(name).exists());
        // Writing through the dangling link would have created its target.
        QVERIFY(!QFileInfo::exists(dir.filePath("chybi.txt")));
    }

    // An administrator may point Export at an archive share.
    void anExportFolderThatIsALinkIsWrittenInto()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkdir("archiv"));
        // A link is followed for the folder, unlike one at a record's name, which makes the save
        // take the next name.
        QVERIFY(QFile::link(dir.filePath("archiv"), dir.filePath("Export")));
        const QDateTime when(QDate(2026, 12, 15), QTime(14, 3, 7), Qt::LocalTime);
        QString reason;
        QVERIFY2(saveRecord(exampleRecord(), dir.path(), when, &reason), qPrintable(reason));
        QCOMPARE(contents(dir.filePath("archiv/20261215-140307.csv")), exampleBytes);
    }

    void reportsWhyItCouldNotSave_data()
    {
        QTest::addColumn<QString>("blocker");       // made a file, relative to the working folder
        QTest::addColumn<QString>("workingPath");   // relative to the temporary folder
        QTest::addColumn<QString>("folderBlocker"); // made a folder, relative to the working one
        QTest::newRow("Export is a file") << "Export"
                                          << ""
                                          << "";
        // The parent in this path is the file soubor, which the test writes first, so no folder
        // can be made beneath it.
        QTest::newRow("working folder under a file") << ""
                                                     << "soubor/pod"
                                                     << "";
        // The columns are empty because a link fits none of them; the test makes it when it sees
        // this row's name.
        QTest::newRow("Export a dangling link") << ""
                                                << ""
                                                << "";
    }
    void reportsWhyItCouldNotSave()
    {
        QFETCH(QString, blocker);
        QFETCH(QString, workingPath);
        QFETCH(QString, folderBlocker);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(writeFile(dir.filePath("soubor"), "x"));
        const QString working = dir.filePath(workingPath);
        if (!blocker.isEmpty())
            QVERIFY(writeFile(QDir(working).filePath(blocker), "x"));
        if (!folderBlocker.isEmpty())
            QVERIFY(QDir(working).mkpath(folderBlocker));
        // currentDataTag() returns a char pointer; comparing with a QByteArray compares the text,
        // not the addresses.
        if (QTest::currentDataTag() == QByteArray("Export a dangling link"))
            QVERIFY(QFile::link(dir.filePath("chybi"), QDir(working).filePath("Export")));

        const QDateTime when(QDate(2026, 12, 15), QTime(14, 3, 7), Qt::LocalTime);
        QString reason;
        QVERIFY(!saveRecord(exampleRecord(), working, when, &reason));
        QVERIFY(!reason.isEmpty());
        // The reason must name the path concerned, not just say that saving failed.
        QVERIFY2(reason.contains(dir.path()), qPrintable(reason));
        QCOMPARE(contents(dir.filePath("soubor")), QByteArray("x"));
        QVERIFY(!QFileInfo(QDir(working).filePath("Export/20261215-140307.csv")).isFile());
    }

private:
    // A file that cannot be opened gives empty bytes, so comparing with expected text fails
    // instead of crashing; it cannot tell an absent file from an empty one. Being no slot, it is
    // not run as a test.
    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

QTEST_MAIN(RecordFormatTest)
#include "tst_recordformat.moc"
