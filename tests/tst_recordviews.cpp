// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "charts/recordmarks.h"
#include "history/history.h"
#include "record/recordclock.h"
#include "record/recordreader.h"
#include "record/recordsupplement.h"
#include "record/recordwriter.h"
#include "record/timelabels.h"
#include "tests/pdftext.h"
#include "tests/recordsamples.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

// One record as the history window shows it and "Tisk" prints it, with its supplement of either
// version or without one. CTest runs this under several time zones (TZ): what is shown and printed
// must not change with the zone of the machine.

namespace {

// Recorded in Prague in winter, from 07:30.
constexpr int pragueOffset = 3600;
const QDateTime recordingStart(QDate(2026, 12, 16), QTime(7, 30), Qt::OffsetFromUTC, pragueOffset);
constexpr int period = 5;
constexpr int samples = 1440; // two hours

SupplementStamp stampAt(qint64 seconds)
{
    return {seconds, recordingStart.addSecs(seconds).toUTC()};
}

LogEntry entry(qint64 id, LogEntry::Table table, int row, const QStringList& fields, qint64 seconds)
{
    LogEntry made;
    made.id = id;
    made.table = table;
    made.row = row;
    made.fields = fields;
    made.inRecord = !fields.last().isEmpty();
    made.stamp = stampAt(seconds);
    return made;
}

// A stamp past the first hour (Gelaspan), a corrected one (Propofol), a concentration and a word
// the totals cannot sum, an entry committed without amount, which the file leaves out (Ketamin),
// a drug whose selectors nobody chose (Atropin), and an infusion at a second no sample of the file
// reads (Voluven).
QVector<LogEntry> logEntries()
{
    QVector<LogEntry> entries{
        entry(1, LogEntry::Infusions, 0, {"Ringerfundin", "500 ml"}, 240),
        entry(2, LogEntry::Drugs, 0, {"%", "Serofluran", "2"}, 480),
        entry(3, LogEntry::Drugs, 1, {"mg", "Propofol", "bolus"}, 4210),
        entry(4, LogEntry::Drugs, 2, {"mg", "Ketamin", ""}, 600),
        entry(5, LogEntry::Infusions, 1, {"Gelaspan", "500 ml"}, 5100),
        entry(6, LogEntry::Drugs, 3, {"mg", "Atropin", "0,5"}, 4500),
        entry(7, LogEntry::Infusions, 2, {"Voluven", "250 ml"}, 451),
    };
    entries[2].original = stampAt(3900);
    entries[5].unitNeverChosen = entries[5].drugNeverChosen = true;
    return entries;
}

// The record file: every entry with an amount, stamped as the file stamps, in table order.
OperationRecord recordFile()
{
    OperationRecord record = longRecord(0, 0);
    record.ventilation[6] = QString::number(period);
    for (int i = 0; i < samples; ++i) {
        record.timeLabels << timeLabel(qint64(i) * period);
        record.HR << 70;
        record.SYS << 120;
        record.DIA << 80;
        record.SpO2 << 98;
        record.ETCO2 << 35;
    }
    QVector<LogEntry> entries = logEntries();
    std::sort(entries.begin(), entries.end(),
              [](const LogEntry& a, const LogEntry& b) { return a.row < b.row; });
    for (const LogEntry& logged : entries) {
        if (!logged.inRecord)
            continue;
        (logged.table == LogEntry::Infusions ? record.infusions : record.drugs)
            << logged.fields + QStringList{timeLabel(logged.stamp.elapsedSeconds)};
    }
    return record;
}

// The supplement as the given version writes it; version 1 kept the rows without ids.
QByteArray supplementBytes(const QByteArray& recordBytes, const QString& fileName, int version)
{
    RecordSupplement supplement;
    supplement.recordFileName = fileName;
    supplement.recordSha256 = recordSha256Of(recordBytes);
    supplement.utcOffsetSeconds = pragueOffset;
    supplement.refreshPeriodSeconds = period;
    supplement.runs = {{0, recordingStart.toUTC()}};
    supplement.logEntries = logEntries();
    const QByteArray bytes = writeSupplement(supplement);
    if (version == 2)
        return bytes;
    QJsonObject object = QJsonDocument::fromJson(bytes).object();
    QJsonArray rows;
    for (const QJsonValue& value : object.take("logEntries").toArray()) {
        QJsonObject row = value.toObject();
        row.remove("id");
        rows.append(row);
    }
    object.insert("logRows", rows);
    object.insert("version", 1);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The zone each run is started in, and the offset local time has there on the recording's day:
// it shows that the zone really is the one the run is meant for.
int localOffsetExpected(const QByteArray& zone)
{
    if (zone == "Europe/Prague")
        return 3600;
    if (zone == "Pacific/Auckland")
        return 13 * 3600;
    return 0;
}

QStringList tableRow(const QTableWidget* table, int row)
{
    QStringList texts;
    for (int column = 0; column < table->columnCount() && table->item(row, column); ++column)
        texts << table->item(row, column)->text();
    return texts;
}

} // namespace

class RecordViewsTest : public QObject
{
    Q_OBJECT

private slots:
    void runsInTheZoneItIsGiven()
    {
        const QByteArray zone = qgetenv("TZ");
        QCOMPARE(QDateTime(recordingStart.date(), QTime(12, 0)).offsetFromUtc(),
                 localOffsetExpected(zone));
    }

    void historyWindowAndPrintSayTheSameTimes_data()
    {
        QTest::addColumn<int>("version"); // of the supplement; 0 for none
        QTest::addColumn<QVector<QStringList>>("infusions");
        QTest::addColumn<QVector<QStringList>>("drugs");
        QTest::addColumn<QString>("gelaspanTip");
        QTest::addColumn<QString>("propofolTip");
        QTest::addColumn<QStringList>("printedLines");

        const QVector<QStringList> infusions{{"Ringerfundin", "500 ml", "07:34"},
                                             {"Gelaspan", "500 ml", "08:55"},
                                             {"Voluven", "250 ml", "07:37"}};
        const QVector<QStringList> drugs{{"%", "Serofluran", "2", "07:38"},
                                         {"mg", "Propofol", "bolus", "08:40"},
                                         {"mg", "Ketamin", "bez množství", "07:40"},
                                         {"mg", "Atropin", "0,5", "08:45"}};
        const QString gelaspanTip = "Od začátku záznamu 1:25:00, 08:55; v souboru záznamu 25:00";
        const QString propofolTip = "Od začátku záznamu 1:10:10, 08:40; v souboru záznamu 10:10; "
                                    "opraveno, původně 1:05:00, 08:35";
        const QStringList printed{
            R"(Zaznamenáno:\s+16\. 12\. 2026 07:30 – 09:29)",
            R"(^Voluven\s+250 ml\s+0:07:31\s+07:37\s)",
            R"(Gelaspan\s+500 ml\s+1:25:00\s+08:55\s+mg\s+Propofol\s+bolus mg\s+1:10:10\s+08:40)",
            R"(mg\s+Ketamin\s+bez množství\s+0:10:00\s+07:40)",
            R"(mg\s+Atropin\s+0,5 mg\s+1:15:00\s+08:45)", R"(\(lék nevybrán,\s+jednotka)",
            // The column is narrow: the clock time goes on under it.
            R"(Propofol\s+– mg\s+0\s+bolus \(1:10:10,\s+08:40\)\s*$)",
            R"(Serofluran\s+– ?%\s+0\s+2 \(0:08:00, 07:38\)\s*$)",
            R"(Atropin \(lék\s+– jednotka\s+0\s+0,5 \(1:15:00,)", R"(Gelaspan\s+500 ml\s+1\s*$)"};
        for (const int version : {2, 1})
            QTest::addRow("supplement version %d", version)
                << version << infusions << drugs << gelaspanTip << propofolTip << printed;

        // Without it the labels, which repeat every hour, are taken for the first hour they fit
        // from the row before on: Gelaspan's 25:00 for 0:25:00, an hour early. Every such time is
        // marked as inferred; a stamp no sample reads stays as the file has it, and the entry the
        // file left out is not known at all.
        const QString note = "; " + inferredTimesNote();
        QTest::newRow("no supplement")
            << 0
            << QVector<QStringList>{{"Ringerfundin", "500 ml", "≈0:04:00"},
                                    {"Gelaspan", "500 ml", "≈0:25:00"},
                                    {"Voluven", "250 ml", "07:31"}}
            << QVector<QStringList>{{"%", "Serofluran", "2", "≈0:08:00"},
                                    {"mg", "Propofol", "bolus", "≈0:10:10"},
                                    {"mg", "Atropin", "0,5", "≈0:15:00"},
                                    {}}
            << "Od začátku záznamu ≈0:25:00; v souboru záznamu 25:00" + note
            << "Od začátku záznamu ≈0:10:10; v souboru záznamu 10:10" + note
            << QStringList{R"(Doplněk:\s+není – časy hodin nejsou známy; ≈ čas odvozen)",
                           R"(^Voluven\s+250 ml\s+07:31\s)",
                           R"(Gelaspan\s+500 ml\s+≈0:25:00\s+mg\s+Propofol\s+bolus mg\s+≈0:10:10)",
                           R"(mg\s+Atropin\s+0,5 mg\s+≈0:15:00\s*$)",
                           R"(Propofol\s+– mg\s+0\s+bolus \(≈0:10:10\)\s*$)",
                           R"(Serofluran\s+– ?%\s+0\s+2 \(≈0:08:00\)\s*$)",
                           R"(Atropin\s+0,5 mg\s+1\s*$)"};
    }
    // Opening reads the record file once; "Tisk" prints what was read, so it prints the same
    // with the record file and its supplement gone.
    void historyWindowAndPrintSayTheSameTimes()
    {
        QFETCH(int, version);
        QFETCH(QVector<QStringList>, infusions);
        QFETCH(QVector<QStringList>, drugs);
        QFETCH(QString, gelaspanTip);
        QFETCH(QString, propofolTip);
        QFETCH(QStringList, printedLines);

        QTemporaryDir dir;
        const QString path = dir.filePath("20261216-093000.csv");
        const QByteArray bytes = writeRecord(recordFile());
        QVERIFY(writeFile(path, bytes));
        if (version > 0)
            QVERIFY(writeFile(supplementPathFor(path),
                              supplementBytes(bytes, "20261216-093000.csv", version)));

        QMainWindow window;
        Ui_History history;
        const qint64 readsBefore = recordFileReads();
        QVERIFY(history.setupUi(&window, path));
        QCOMPARE(recordFileReads() - readsBefore, qint64(1));
        QCOMPARE(history.shown.timesKnown, version > 0);

        const auto* infusionTable = window.findChild<QTableWidget*>("Table_1");
        const auto* drugTable = window.findChild<QTableWidget*>("Table_2");
        for (int row = 0; row < infusions.size(); ++row)
            QCOMPARE(tableRow(infusionTable, row), infusions[row]);
        for (int row = 0; row < drugs.size(); ++row)
            QCOMPARE(tableRow(drugTable, row), drugs[row]);
        QCOMPARE(infusionTable->item(1, 2)->toolTip(), gelaspanTip);
        QCOMPARE(drugTable->item(1, 3)->toolTip(), propofolTip);
        // Every dose with an amount and a time is marked on the chart, hollow where the time is
        // inferred.
        const QVector<DrugMark> marks = history.drugMarkers->marks();
        QCOMPARE(marks.size(), version > 0 ? 6 : 5);
        for (const DrugMark& mark : marks)
            QCOMPARE(mark.timeInferred, version == 0);

        QVERIFY(QFile::remove(path));
        QFile::remove(supplementPathFor(path));
        const QString pdf = dir.filePath("tisk.pdf");
        history.askForPrinter = [pdf](QPrinter* printer) {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            return true;
        };
        history.reportPrintFailure = [](const QString& reason) { QFAIL(qPrintable(reason)); };
        QTest::mouseClick(window.findChild<QPushButton*>("Print"), Qt::LeftButton);
        QCOMPARE(recordFileReads() - readsBefore, qint64(1));
        const std::optional<QStringList> pages = pdfPages(pdf);
        QVERIFY2(pages, "pdftotext (poppler-utils) could not read the printout");
        const QString text = pages->join(QChar(10));
        for (const QString& line : printedLines)
            QVERIFY2(hasLine(text, line), qPrintable(line));
    }
};

QTEST_MAIN(RecordViewsTest)
#include "tst_recordviews.moc"
