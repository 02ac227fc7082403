// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "charts/recordmarks.h"
#include "record/fluidbalance.h"
#include "record/recordclock.h"
#include "record/recordreading.h"
#include "record/recordsupplement.h"
#include "record/recordwriter.h"
#include "record/timelabels.h"
#include "report/recordreport.h"
#include "report/reportcharts.h"
#include "report/reportpdf.h"
#include "tests/pdftext.h"
#include "tests/recordsamples.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <qcustomplot.h>

#include <cmath>

namespace {

// The example's settings with the given refresh period, samples and rows in each log.
OperationRecord recording(int samples, int periodSeconds, int logRows)
{
    OperationRecord record = longRecord(samples, logRows);
    // The seventh ventilation setting holds the refresh period as text, and the printed duration
    // is the number of samples times this period. Tests choose the two together: 480 samples with
    // a period of 5 make a recording of 40 minutes.
    record.ventilation[6] = QString::number(periodSeconds);
    return record;
}

// A short record with the given numbers of infusions and drugs logged, each named apart.
OperationRecord logged(int infusions, int drugs)
{
    // Ten samples at 5 s keep the recording under a minute. The sample record gets no log rows of
    // its own, so the rows appended below are the whole log and their number decides how many
    // pages the logs take.
    OperationRecord record = recording(10, 5, 0);
    for (int row = 0; row < infusions; ++row)
        record.infusions << QStringList{QString("Infuze %1").arg(row), "500 ml", "00:10"};
    // The row number is part of the drug's name, so a test can look for one particular row and
    // count how often it prints. Distinct names also give the table of totals a line for each row,
    // which makes that table grow along with the logs.
    for (int row = 0; row < drugs; ++row)
        record.drugs << QStringList{"mg", QString("Lék %1").arg(row), "1", "00:20"};
    return record;
}

// A page drawn into an image at twice the report's 96 to the inch.
QImage pageImage(RecordReport& report, int page)
{
    QImage image(2094, 1436, QImage::Format_RGB32);
    // A page the report refuses comes back as a null image, which callers check with isNull()
    // before they read pixels. The 32-bit format matters too: the test of the curves' colours
    // reads the scan lines directly as QRgb values.
    return report.paintPage(&image, page) ? image : QImage();
}

} // namespace

// Checks the printed report mainly through its text. A test builds an OperationRecord, printed()
// writes it as a PDF, and the pages' text is matched line by line. What text cannot show, such as
// marker boxes, bands and colours, is read from charts or pages drawn into an image. One temporary
// folder serves all the tests: a supplement has to be written beside the record's path before
// printed() is called, and it counts only while its hash fits the record's bytes.
class ReportTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before each test function and again for each row of its data, and a
    // failure here skips that test. Without a usable folder no test could write its PDF.
    void init() { QVERIFY(dir.isValid()); }

    void printsTheHeaderTheSettingsAndEveryLogRow()
    {
        OperationRecord record = exampleRecord();
        // The example has three samples 5 s apart, at 0, 5 and 10 s. Of the times logged here only
        // 00:05 falls on one of them, so it prints as the recording time ≈0:00:05, while 00:15 and
        // the later ones print as they were typed.
        record.infusions = {{"Ringer", "500 ml", "00:05"}, {"Plasmalyte", "1000 ml", "00:45"}};
        record.drugs = {{"mg", "Propofol", "150", "00:15"},
                        {"%", "Sevofluran", "2", "00:25"},
                        {"ng", "Sufentanil", "10", "00:40"}};
        const QStringList pages = printed(record, "20261215-140227.csv");
        // One page of charts, one of values and totals, one of logs: the least a report takes. The
        // tests rely on that order when they index the pages.
        QCOMPARE(pages.size(), 3);

        const QString& first = pages[0];
        QVERIFY(first.contains("Anesteziologický záznam"));
        QVERIFY(hasLine(first, R"(Soubor:\s+20261215-140227\.csv)"));
        // The export time is read from the file's name: 20261215-140227 gives 15. 12. 2026 14:02,
        // the seconds dropped.
        QVERIFY(hasLine(first, R"(Exportováno:\s+15\. 12\. 2026 14:02)"));
        QVERIFY(hasLine(first, R"(Délka záznamu:\s+15 s \(vzorků: 3\))"));
        QVERIFY(hasLine(first, R"(Obnova:\s+5 s)"));
        QVERIFY(hasLine(first, R"(Režim\s+PIP\s+V1\s+rr\s+I:E\s+PEEP)"));
        QVERIFY(hasLine(first, R"(SIMV\s+25\s+450\s+12\s+1:2\s+5)"));
        // Passing the text itself as the message of QVERIFY2 makes a failure name the missing
        // line, which a plain QVERIFY inside a loop would not.
        for (const char* line : {"Pacient:", "Rodné číslo:", "Výkon:", "Anesteziolog:", "Podpis:"})
            QVERIFY2(first.contains(line), line);
        // The legend spells this name with the digit zero, whereas the axis title and the table of
        // values use the letter O. A pattern has to follow the spelling of the place it looks at.
        QVERIFY(hasLine(first, R"(Sp02\s*$)"));
        // Fifteen seconds of samples still get a time axis of five minutes, the shortest span a
        // chart page has in these tests.
        QVERIFY(first.contains("Čas záznamu 0:00 – 0:05"));

        const QString& logs = pages[2];
        QVERIFY(hasLine(logs, R"(Infuze\s+Množství\s+Čas\s+Jednotka\s+Lék\s+Množství\s+Čas)"));
        // The two logs stand side by side and the text keeps the page's layout, so one line holds
        // an infusion and the drug in the same row. The patterns therefore check the pairing of
        // the rows as well as their content.
        QVERIFY(hasLine(logs, R"(Ringer\s+500 ml\s+≈0:00:05\s+mg\s+Propofol\s+150 mg\s+00:15)"));
        // pdftotext -layout reads the narrow space of "2 %" as none.
        QVERIFY(hasLine(logs, R"(Plasmalyte\s+1000 ml\s+00:45\s+%\s+Sevofluran\s+2 ?%\s+00:25)"));
        // The third drug has no infusion beside it, so the line has to begin with the blank left
        // half.
        QVERIFY(hasLine(logs, R"(^\s+ng\s+Sufentanil\s+10 ng\s+00:40)"));

        for (int page = 0; page < pages.size(); ++page) {
            QVERIFY(hasLine(pages[page],
                            QString(R"(^20261215-140227\.csv\s.*Strana %1 z 3$)").arg(page + 1)));
        }
    }

    void leavesOutTheExportTimeOfAnotherName()
    {
        const QStringList pages = printed(exampleRecord(), "zaznam.csv");
        // printed() gives an empty list when the PDF could not be written or read. QVERIFY returns
        // from the test at that point, before pages[0] would index into nothing.
        QVERIFY(!pages.isEmpty());
        QVERIFY(hasLine(pages[0], R"(Soubor:\s+zaznam\.csv)"));
        QVERIFY(!pages[0].contains("Exportováno"));
    }

    void saysSoWhenARecordHasNoRefreshPeriod()
    {
        OperationRecord record = exampleRecord();
        // A period that is not a number leaves the length in time unknown, so the report gives the
        // number of samples alone and says that the period is not stated.
        record.ventilation[6] = "x";
        const QStringList pages = printed(record, "zaznam.csv");
        QVERIFY(!pages.isEmpty());
        QVERIFY(hasLine(pages[0], R"(Délka záznamu:\s+vzorků: 3)"));
        QVERIFY(hasLine(pages[0], R"(Obnova:\s+neuvedena)"));
    }

    void missingValuesAreGapsTheRangeFitPassesOver()
    {
        OperationRecord record = recording(4, 5, 0);
        // Zero is how the record stores a missing value. The zeros stand at the start, in the
        // middle and at the end, and in different places in the two curves, so a gap in one cannot
        // be taken for a gap in the other.
        record.SpO2 = {0, 97, 0, 99};
        record.ETCO2 = {0, 35, 40, 0};
        const ReportCharts charts(recordOf(record, std::nullopt));
        const QCustomPlot& bottom = charts.chart(1);
        const QVector<int>* series[] = {&record.SpO2, &record.ETCO2};
        for (int curve = 0; curve < 2; ++curve) {
            const auto data = bottom.graph(curve)->data();
            // Missing samples stay in the graph as points whose value is NaN. QCustomPlot breaks
            // the line at such a point; leaving the point out would instead join its neighbours
            // across the gap.
            QCOMPARE(data->size(), 4);
            for (int i = 0; i < 4; ++i) {
                QCOMPARE(data->at(i)->key, i * 5.0);
                const int recorded = (*series[curve])[i];
                QCOMPARE(std::isnan(data->at(i)->value), recorded == 0);
                if (recorded != 0)
                    QCOMPARE(data->at(i)->value, double(recorded));
            }
        }
        // 35 to 99, widened by a twentieth of it above and below.
        QCOMPARE(bottom.yAxis->range().lower, 31.8);
        // The span is 99 − 35 = 64 and a twentieth of it 3.2, hence 35 − 3.2 = 31.8 and 99 + 3.2 =
        // 102.2. Had the zeros counted as values, the lower end would lie below zero.
        QCOMPARE(bottom.yAxis->range().upper, 102.2);
    }

    void printsTheSupplementsMarksOrSaysThereIsNone()
    {
        const OperationRecord record = recording(40, 5, 0);
        const QByteArray bytes = writeRecord(record);
        const QString path = dir.filePath("20261216-013302.csv");
        QVERIFY(writeFile(path, bytes));
        // The folder is shared by all the tests, so a supplement left there under this name is
        // removed first. The first print must find none.
        QFile::remove(supplementPathFor(path));
        QVERIFY(hasLine(printed(record, "20261216-013302.csv")[0],
                        R"(Doplněk:\s+není – časy hodin nejsou známy)"));

        RecordSupplement supplement;
        supplement.recordFileName = "20261216-013302.csv";
        // The hash ties the supplement to the exact bytes of the record. printed() serialises the
        // record again and looks the supplement up with those bytes, so the record must not change
        // after this point.
        supplement.recordSha256 = recordSha256Of(bytes);
        supplement.refreshPeriodSeconds = 5;
        supplement.runs = {{0, QDateTime(QDate(2026, 12, 16), QTime(1, 0), Qt::UTC)}};
        // The spell runs from sample 3 to sample 6, both included. The band drawn for it reaches
        // half a period beyond each: (3 − 0.5) × 5 = 12.5 s and (6 + 0.5) × 5 = 32.5 s, the two
        // ends compared below.
        supplement.feedFailures = {{3, 6, FeedState::Missing}};
        supplement.events = {
            {"Extubace", "", {20, supplement.runs[0].firstSampleTime.addSecs(20)}, {}}};
        QVERIFY(writeFile(supplementPathFor(path), writeSupplement(supplement)));
        const QString page = printed(record, "20261216-013302.csv")[0];
        QVERIFY(!page.contains("Doplněk"));
        QVERIFY(page.contains("Extubace"));
        // The bands leave no text in the PDF, so the charts are built again from the same record
        // and supplement and asked where they put them.
        ReportCharts charts(withFacts(record, supplement));
        QImage chartPage(1000, 700, QImage::Format_RGB32);
        QCPPainter painter(&chartPage);
        // Drawing lays the charts out for this rectangle. It has to come before placed() and
        // coordToPixel(), since both answer in pixels of that layout.
        charts.draw(painter, 0, chartPage.rect());
        const QCustomPlot& chart = charts.chart(1);
        const auto* bands = chart.findChild<FeedFailureBands*>();
        QVERIFY(bands);
        QCOMPARE(bands->placed().size(), 1);
        QCOMPARE(bands->placed()[0].left(), chart.xAxis->coordToPixel(12.5));
        QCOMPARE(bands->placed()[0].right(), chart.xAxis->coordToPixel(32.5));
    }

    void printsClockTimesEventsAndWhatTheRecordFileCannotHold()
    {
        // Two hours at 10 s, recorded in Prague from 23:40, with a pause of 12 minutes after the
        // first hour, so the clock passes midnight and jumps, and a 3-minute spell without the
        // monitor's file between two marks of five minutes.
        OperationRecord record = recording(720, 10, 0);
        // The record file keeps minutes and seconds without the hour. This infusion belongs to the
        // second hour, which only its supplement entry tells: 5720 s is 1:35:20.
        record.infusions = {{"Ringer", "500 ml", "35:20"}};
        record.drugs = {{"%", "Ephedrin", "10", "15:00"},
                        {"mg", "Propofol", "150", "00:30"},
                        {"mg", "Propofol", "50", "20:00"}};
        const QString path = dir.filePath("noc.csv");
        // The record is written and hashed here and stays unchanged from now on. The later steps
        // fill in the supplement alone, so it still belongs to the record when printed() looks for
        // it.
        std::optional<RecordSupplement> written = writtenWithSupplement(record, "noc.csv", 10);
        QVERIFY(written);
        RecordSupplement& supplement = *written;
        const auto prague = [](int day, int hour, int minute) {
            return QDateTime(QDate(2026, 12, day), QTime(hour, minute), Qt::OffsetFromUTC, 3600);
        };
        // The second run starts at sample 360, which is 360 × 10 s = one hour of recording. The
        // first run would reach 00:40 by then and the second begins at 00:52, which makes the
        // pause of 12 minutes.
        supplement.runs = {{0, prague(16, 23, 40)}, {360, prague(17, 0, 52)}};
        // Sample 30 is the mark at 0:05, 23:45 by the clock. Samples 380 to 397 run from 1:03:20
        // to 1:06:10, which is 00:55 to 00:58 after the second start at 00:52.
        supplement.feedFailures = {{30, 30, FeedState::Stale}, {380, 397, FeedState::Missing}};
        // The clock time is worked out from the runs, so these must be set before the first stamp
        // is made. Example: 6000 s lies 2400 s into the second run, 00:52 + 40 min = 01:32.
        const auto stamp = [&supplement](qint64 elapsed) {
            return SupplementStamp{elapsed, clockTimeAt(supplement, elapsed).toUTC()};
        };
        // The later event is listed first on purpose: the report has to order the events by their
        // time, not by their place in the supplement.
        supplement.events = {{"Jiná…", "Změna polohy", stamp(6000), {}},
                             {"Indukce", "", stamp(120), {}}};
        qint64 lastId = 0;
        // Each call takes the next id. The calls stand in a braced list, which C++ evaluates from
        // left to right, so the ids follow the order in which the entries are written.
        const auto logRow = [&](LogEntry::Table table, int row, QStringList fields, bool inRecord,
                                qint64 elapsed) {
            LogEntry entry;
            entry.id = ++lastId;
            entry.table = table;
            entry.row = row;
            entry.fields = fields;
            entry.inRecord = inRecord;
            entry.stamp = stamp(elapsed);
            return entry;
        };
        // The row numbers count the rows of the table, including those the record file leaves out.
        // Propofol 50 is therefore row 3 here although it is the third drug of the record, since
        // Ketamin in row 2 is not in the file.
        supplement.logEntries = {logRow(LogEntry::Infusions, 1, {"Glukóza", ""}, false, 4000),
                                 logRow(LogEntry::Infusions, 0, {"Ringer", "500 ml"}, true, 5720),
                                 logRow(LogEntry::Drugs, 0, {"%", "Ephedrin", "10"}, true, 900),
                                 logRow(LogEntry::Drugs, 1, {"mg", "Propofol", "150"}, true, 30),
                                 logRow(LogEntry::Drugs, 2, {"mg", "Ketamin", ""}, false, 60),
                                 logRow(LogEntry::Drugs, 3, {"mg", "Propofol", "50"}, true, 1200)};
        // Entry 2 is Ephedrin, with neither unit nor drug chosen, and entry 5 the second Propofol,
        // with the drug chosen but not the unit. The indexes follow the list above, so a change in
        // its order has to be carried over here.
        supplement.logEntries[2].unitNeverChosen = supplement.logEntries[2].drugNeverChosen = true;
        supplement.logEntries[5].unitNeverChosen = true;
        QVERIFY(writeFile(supplementPathFor(path), writeSupplement(supplement)));

        const QStringList pages = printed(record, "noc.csv");
        QCOMPARE(pages.size(), 3);
        const QString& charts = pages[0];
        // The end is the time of the last sample: number 719 lies 3590 s into the second run,
        // 00:52 + 59 min 50 s, which prints as 01:51.
        QVERIFY(hasLine(charts, R"(Zaznamenáno:\s+16\. 12\. 2026 23:40 – 17\. 12\. 2026 01:51)"));
        QVERIFY(!charts.contains("Doplněk"));
        // Both charts' time axes: the clock above the recording time, which runs on evenly.
        const auto axisLines = [&charts](const QString& labels) {
            // The pattern takes up a whole line, so it counts only axes with exactly these labels
            // and nothing beside them. Two matches mean one for each chart.
            return charts.count(
                QRegularExpression("^ *" + labels + " *$", QRegularExpression::MultilineOption));
        };
        // The clock goes from 00:25 to 00:52 between two labels a quarter of an hour apart: the
        // label at one hour takes the start of the second run, not 00:40, the end of the first.
        QCOMPARE(axisLines(R"(23:40 +23:55 +00:10 +00:25 +00:52 +01:07 +01:22 +01:37 +01:52)"), 2);
        QCOMPARE(axisLines(R"(0:00 +0:15 +0:30 +0:45 +1:00 +1:15 +1:30 +1:45 +2:00)"), 2);
        QCOMPARE(charts.count("pauza 12 min"), 2);

        // The values at every 5 minutes with their clock time; the stale one's are marked.
        const QString& values = pages[1];
        // Sample 30 is the stale one, so each of its values carries an asterisk. The pattern may
        // end in a blank as well as at the line's end, because more columns can follow to the
        // right.
        QVERIFY(hasLine(values,
                        R"(^\s*0:05\s+23:45\s+\d+\*\s+\d+/\d+\*\s+\d+\*\s+\d+\*\s+\d+\*(\s|$))"));
        QVERIFY(hasLine(values, R"(^\s*0:10\s+23:50\s+\d+\s+\d+/\d+\s+\d+\s+\d+\s+\d+(\s|$))"));
        QVERIFY(hasLine(values, R"(^\s*1:00\s+00:52\s+\d+\s)"));
        QVERIFY(
            hasLine(values, R"(^\s*\* Monitor neposílal nová data – opakuje se poslední hodnota)"));
        // A dose whose unit nobody chose is a total of its own, never summed with the others.
        QVERIFY(hasLine(values, R"(\sPropofol\s+150 mg\s+1\s*$)"));
        // The 50 given without a chosen unit stays out of the 150 mg. It gets a line of its own
        // with a dash for the total, no doses counted, and the amount and its time among what
        // cannot be summed.
        QVERIFY(hasLine(values, R"(\sPropofol\s+– jednotka\s+0\s+50 \(0:20:00,)"));
        QVERIFY(hasLine(values, R"(\sEphedrin \(lék\s+– jednotka\s+0\s+10 \(0:15:00,)"));
        // The two matches are the wrapped unit cells of Propofol and Ephedrin. The drug cell of
        // Ephedrin ends in a shorter form of the word, which this pattern does not match.
        QCOMPARE(values.count(QRegularExpression(R"(\snevybrána)")), 2);
        // The pause and the spells among the marks, in the order of their time.
        const QStringList valueOrder{
            R"(^\s*0:00\s+23:40\s+\d)",
            R"(^\s*0:05\s+23:45\s+23:45–23:45 Monitor neposílal nová data)",
            R"(^\s*0:05\s+23:45\s+\d+\*)",
            R"(^\s*0:55\s+00:35\s+\d)",
            R"(^\s*1:00\s+00:40\s+00:40–00:52 pauza 12 min)",
            R"(^\s*1:00\s+00:52\s+\d)",
            R"(^\s*1:03\s+00:55\s+00:55–00:58 Soubor monitoru chyběl)",
            R"(^\s*1:05\s+00:57\s+[–\d])"};
        // Recording time stands still during the pause, so 1:00 appears twice: first with 00:40,
        // where the pause begins, then with 00:52 and the values. The mark at 1:05 is sample 390,
        // within the spell without the file, so its cell may hold a dash or a number.
        QVERIFY(inOrder(values, valueOrder));

        // The logs with hours and clock time, the rows the record file leaves out, the selectors
        // nobody operated, and the events in the order of their time.
        const QString& logs = pages[2];
        // With a supplement each log gains a column of clock times, and the recording times are
        // exact, without the ≈ they carry when they are derived from the record alone.
        QVERIFY(hasLine(
            logs,
            R"(Infuze\s+Množství\s+Čas\s+Hodiny\s+Jednotka\s+Lék\s+Množství\s+Čas\s+Hodiny)"));
        // Ringer and Ephedrin share a line because both are row 0 of their tables. Glukóza comes
        // earlier both in the supplement and in time, yet it prints below as row 1.
        QVERIFY(hasLine(
            logs,
            R"(^Ringer\s+500 ml\s+1:35:20\s+01:27\s+%\s+Ephedrin\s+10 ?%\s+0:15:00\s+23:55)"));
        QVERIFY(hasLine(logs, R"(^Glukóza\s+bez množství\s+1:06:40\s+00:58\s)"));
        // A dot does not match a line break, so the explicit \n makes sure that the note stands on
        // the line directly under Ephedrin.
        QVERIFY(logs.contains(QRegularExpression(
            R"(Ephedrin\s+10 ?%.*\n.*\(lék nevybrán,\s+jednotka\s+nevybrána\))")));
        // Two of the three come from Ephedrin, for the drug and the unit, and one from the second
        // Propofol. The shorter form searched for is contained in the longer one, so both are
        // counted.
        QCOMPARE(logs.count("nevybrán"), 3);
        // Nothing may follow the clock time: this dose had its unit and drug chosen and carries no
        // note.
        QVERIFY(hasLine(logs, R"(\smg\s+Propofol\s+150 mg\s+0:00:30\s+23:40\s*$)"));
        QVERIFY(hasLine(logs, R"(\smg\s+Ketamin\s+bez množství\s+0:01:00\s+23:41\s*$)"));
        QVERIFY(hasLine(logs, R"(Čas\s+Hodiny\s+Událost\s+Text)"));
        const int induction = logs.indexOf(QRegularExpression(R"(0:02:00\s+23:42\s+Indukce)"));
        const int turned =
            logs.indexOf(QRegularExpression(R"(1:40:00\s+01:32\s+Jiná…\s+Změna polohy)"));
        QVERIFY(induction >= 0 && turned > induction);
        // The spells and the pause stand in the list of events too, each at the recording time
        // where it begins, merged with the events by time.
        QVERIFY(inOrder(logs, {R"(0:02:00\s+23:42\s+Indukce)",
                               R"(0:05:00\s+23:45\s+23:45–23:45 Monitor neposílal)",
                               R"(1:00:00\s+00:40\s+00:40–00:52 pauza 12 min)",
                               R"(1:03:20\s+00:55\s+00:55–00:58 Soubor monitoru)",
                               R"(1:40:00\s+01:32\s+Jiná…\s+Změna polohy)"}));
    }

    void marksTheDosesAlongTheTopChart()
    {
        OperationRecord record = recording(40, 5, 0);
        // Three rows are logged but two marks are expected: Ephedrin, which has no amount, is not
        // among them.
        record.drugs = {{"mg", "Propofol", "150", "00:10"}, {"mg", "Ephedrin", "", "00:12"}};
        record.infusions = {{"Ringer", "500 ml", "00:10"}};
        ReportCharts charts(recordOf(record, std::nullopt));
        QImage page(1000, 700, QImage::Format_RGB32);
        QCPPainter painter(&page);
        charts.draw(painter, 0, page.rect());
        // The doses are marked on the top chart alone; the bottom one has no such object at all,
        // not merely an empty one.
        QCOMPARE(charts.chart(1).findChild<DrugMarkers*>(), nullptr);
        const auto* marks = charts.chart(0).findChild<DrugMarkers*>();
        QVERIFY(marks);
        // Sample 10, 5 s apart.
        QCOMPARE(marks->marks(),
                 QVector<DrugMark>({{DrugMark::Infusion, "Ringer 500 ml", 50, true},
                                    {DrugMark::Drug, "Propofol 150 mg", 50, true}}));
        const auto placed = marks->placed();
        QCOMPARE(placed.size(), 2);
        // A label's left edge stands at the time of its dose. Both doses share the moment of 50 s,
        // so the labels can only keep clear of each other by lying at different heights, which the
        // next check proves.
        QCOMPARE(placed[0].box.left(), charts.chart(0).xAxis->coordToPixel(50));
        QVERIFY(!placed[0].box.intersects(placed[1].box));
        QVERIFY(charts.chart(0).axisRect()->rect().contains(placed[1].box.toRect()));
    }

    // On paper, which has many more dots to the inch than a screen, the events' labels are as big
    // as the doses' labels, in the report's font.
    void printsTheEventsLabelsAsBigAsTheDoses()
    {
        const OperationRecord record = recording(40, 5, 0);
        RecordSupplement supplement;
        supplement.refreshPeriodSeconds = 5;
        // A null clock time is enough here, as the supplement has no runs and the chart places the
        // label by its elapsed seconds.
        supplement.events = {{"Indukce", "", {50, QDateTime()}, {}}};
        LogEntry dose;
        dose.table = LogEntry::Drugs;
        dose.fields = QStringList{"mg", "Propofol", "150"};
        dose.inRecord = true;
        dose.stamp = {50, QDateTime()};
        supplement.logEntries = {dose};
        ReportCharts charts(withFacts(record, supplement));
        QImage page(1000, 700, QImage::Format_RGB32);
        // 600 dots to the inch divided by 0.0254 m gives 23622. The image keeps its pixels and
        // only declares a higher density, which is what makes fonts sized in points come out
        // larger.
        const int dotsPerMetreAt600Dpi = 23622;
        page.setDotsPerMeterX(dotsPerMetreAt600Dpi);
        page.setDotsPerMeterY(dotsPerMetreAt600Dpi);
        QCPPainter painter(&page);
        charts.draw(painter, 0, page.rect());
        for (int chart = 0; chart < 2; ++chart) {
            const auto* events = charts.chart(chart).findChild<EventMarkers*>();
            QVERIFY(events);
            QCOMPARE(events->placed().size(), 1);
            QCOMPARE(events->placed()[0].box.left(), charts.chart(chart).xAxis->coordToPixel(50));
            // The doses are looked up on the top chart in both rounds of the loop, because only
            // that chart has them; the events of either chart are measured against them.
            const QVector<DrugMarkers::Placed> doses =
                charts.chart(0).findChild<DrugMarkers*>()->placed();
            QCOMPARE(doses.size(), 1);
            // The two kinds of label are laid out separately, so their heights may differ by a
            // rounding of up to a pixel and a half.
            QVERIFY2(std::abs(events->placed()[0].box.height() - doses[0].box.height()) <= 1.5,
                     qPrintable(QString("event %1 px, dose %2 px")
                                    .arg(events->placed()[0].box.height())
                                    .arg(doses[0].box.height())));
        }
    }

    // A 6-h record on three pages of two hours: events crowded at the start, an event and a dose
    // just before the first page's right edge, the handover at the last sample. Every label
    // prints whole on one page and on no other, or shortened with "…", never cut; the events'
    // list gives every text whole, that of "Jiná…" in place of the name.
    void printsTheLabelsOfASixHourRecordWholeOnOnePage()
    {
        OperationRecord record = recording(6 * 3600 / 5, 5, 0);
        // The first page ends at 7200 s, so this dose at 7195 s stands on its last sample, with
        // hardly any room to the right for the label. The event at 7190 s puts a second label into
        // the same corner.
        record.drugs = {{"mg", "Ephedrin", "10", timeLabel(7195)}};
        const QString path = dir.filePath("sest.csv");
        std::optional<RecordSupplement> written = writtenFromEight(record, "sest.csv");
        QVERIFY(written);
        RecordSupplement& supplement = *written;
        const auto stamp = [&supplement](qint64 elapsed) { return stampAt(supplement, elapsed); };
        supplement.events = {{"Indukce", "", stamp(600), {}},
                             {"Intubace", "", stamp(630), {}},
                             {"Začátek výkonu", "", stamp(1800), {}},
                             {"Jiná…", "Poznámka 6 – kontrola", stamp(7190), {}},
                             {"Konec výkonu", "", stamp(20000), {}},
                             {"Předání pacienta", "", stamp(21595), {}}};
        LogEntry dose;
        dose.id = 1;
        dose.table = LogEntry::Drugs;
        dose.fields = QStringList{"mg", "Ephedrin", "10"};
        dose.inRecord = true;
        dose.stamp = stamp(7195);
        supplement.logEntries = {dose};
        QVERIFY(writeFile(supplementPathFor(path), writeSupplement(supplement)));

        const QStringList pages = printed(record, "sest.csv");
        QVERIFY(pages.size() > 3);
        // Six hours at two hours a page make three chart pages. What follows them is text, where
        // the events' names appear again and would spoil the counts.
        const QStringList chartPages = pages.mid(0, 3);
        // Both charts show the events, the top one the doses.
        const QVector<std::pair<QString, int>> whole{
            {"Intubace", 2},     {"Začátek výkonu", 2},   {"Poznámka 6 – kontrola", 2},
            {"Konec výkonu", 2}, {"Předání pacienta", 2}, {"Ephedrin 10 mg", 1}};
        // Indukce is missing from this list because Intubace follows only 30 s later and may force
        // it to be shortened. The check after this one covers it.
        for (const auto& [label, times] : whole) {
            QStringList on;
            for (int page = 0; page < chartPages.size(); ++page) {
                if (chartPages[page].contains(label))
                    on << QString::number(page);
            }
            QVERIFY2(on.size() == 1, qPrintable(label + " on pages " + on.join(", ")));
            QCOMPARE(chartPages[on[0].toInt()].count(label), times);
        }
        QVERIFY(!chartPages.join('\f').contains("Jiná…"));
        // Wherever a label begins, it goes on whole or ends in "…" after whole letters.
        for (const QString& label :
             QStringList{"Indukce", "Intubace", "Začátek výkonu", "Poznámka 6 – kontrola",
                         "Konec výkonu", "Předání pacienta", "Ephedrin 10 mg"}) {
            // The search goes by the first three letters to find shortened labels as well. A label
            // cut to "Indu…" passes, because "Indu" is a beginning of the whole label; one broken
            // off without the ellipsis does not.
            for (const QString& page : chartPages) {
                for (qsizetype at = page.indexOf(label.left(3)); at >= 0;
                     at = page.indexOf(label.left(3), at + 1)) {
                    const QString from = page.mid(at, label.size() + 1);
                    const qsizetype ellipsis = from.indexOf("…");
                    QVERIFY2(from.startsWith(label) ||
                                 (ellipsis > 0 && label.startsWith(from.left(ellipsis))),
                             qPrintable(from));
                }
            }
        }
        // The pages after the charts are joined, since the test does not fix on which of them the
        // list of events stands.
        const QString lists = pages.mid(3).join('\f');
        for (const QString& label : QStringList{"Indukce", "Intubace", "Začátek výkonu",
                                                "Konec výkonu", "Předání pacienta"})
            QVERIFY2(hasLine(lists, QString(R"(\s%1\s*$)").arg(label)), qPrintable(label));
        // 7190 s is 1:59:50 of recording, and the run began at 08:00, hence 09:59. The list keeps
        // the name beside the typed text, whereas the charts show the text alone.
        QVERIFY(hasLine(lists, R"(1:59:50\s+09:59\s+Jiná…\s+Poznámka 6 – kontrola)"));
    }

    // Events close in time print their labels stacked in rows, every one whole on both charts,
    // none shortened, and the doses given among them too; no label box overlaps another.
    void printsCrowdedLabelsWhole()
    {
        // 120 samples make ten minutes. Six events and three doses fall within 55 s of them, from
        // 60 s to 115 s, far closer together than their labels are wide.
        OperationRecord record = recording(120, 5, 0);
        record.drugs = {{"mg", "Propofol", "10", timeLabel(60)},
                        {"mg", "Fentanyl", "10", timeLabel(65)},
                        {"mg", "Rocuronium", "10", timeLabel(70)}};
        const QString path = dir.filePath("husto.csv");
        std::optional<RecordSupplement> written = writtenFromEight(record, "husto.csv");
        QVERIFY(written);
        RecordSupplement& supplement = *written;
        const auto stamp = [&supplement](qint64 elapsed) { return stampAt(supplement, elapsed); };
        // These are the labels as the chart shows them, so the fourth is the typed text and not
        // the name "Jiná…" the event has in the supplement.
        const QStringList labels{"Indukce",         "Intubace",     "Začátek výkonu",
                                 "Kontrola polohy", "Konec výkonu", "Předání pacienta"};
        supplement.events = {
            {"Indukce", "", stamp(60), {}},        {"Intubace", "", stamp(75), {}},
            {"Začátek výkonu", "", stamp(90), {}}, {"Jiná…", "Kontrola polohy", stamp(100), {}},
            {"Konec výkonu", "", stamp(110), {}},  {"Předání pacienta", "", stamp(115), {}}};
        qint64 lastId = 0;
        for (const auto& [drug, at] :
             {std::pair("Propofol", 60), std::pair("Fentanyl", 65), std::pair("Rocuronium", 70)}) {
            LogEntry dose;
            dose.id = ++lastId;
            dose.table = LogEntry::Drugs;
            // Ids start at 1 and rows at 0, so the three doses take rows 0 to 2, the same as in
            // record.drugs.
            dose.row = int(lastId) - 1;
            dose.fields = QStringList{"mg", drug, "10"};
            dose.inRecord = true;
            dose.stamp = stamp(at);
            supplement.logEntries.append(dose);
        }
        QVERIFY(writeFile(supplementPathFor(path), writeSupplement(supplement)));

        const QStringList pages = printed(record, "husto.csv");
        QVERIFY(!pages.isEmpty());
        const QString chartPage = pages[0];
        for (const QString& label : labels)
            QVERIFY2(chartPage.count(label) == 2, qPrintable(label + " in\n" + chartPage));
        for (const char* dose : {"Propofol 10 mg", "Fentanyl 10 mg", "Rocuronium 10 mg"})
            QVERIFY2(chartPage.contains(dose), dose);
        // This rules out shortened labels and the name "Jiná…" at once, since both contain the
        // ellipsis.
        QVERIFY(!chartPage.contains("…"));

        // As laid out on the page: apart, and clear of each other.
        std::optional<Record> read = readRecordAt(path);
        QVERIFY(read);
        // The record comes from the files written above, not from the objects in memory, so the
        // layout is checked on what a reader of these files would get.
        ReportCharts charts(*read);
        QImage page(1000, 700, QImage::Format_RGB32);
        QCPPainter painter(&page);
        charts.draw(painter, 0, page.rect());
        for (int chart = 0; chart < 2; ++chart) {
            QVector<QRectF> boxes;
            for (const EventMarkers::Placed& placed :
                 charts.chart(chart).findChild<EventMarkers*>()->placed()) {
                // Each placed label names its event by index into the supplement, which lets the
                // test compare the text with the event even when labels are stacked in another
                // order.
                QCOMPARE(placed.label, eventLabel(supplement.events[placed.event]));
                boxes << placed.box;
            }
            if (chart == 0) {
                for (const DrugMarkers::Placed& placed :
                     charts.chart(0).findChild<DrugMarkers*>()->placed())
                    boxes << placed.box;
            }
            // Six events and three doses on the top chart, six events on the bottom one. The count
            // comes first, as a label that was dropped could not overlap anything.
            QCOMPARE(boxes.size(), chart == 0 ? 9 : 6);
            // Each pair is compared once. QRectF does not count rectangles that merely share an
            // edge as intersecting, so rows stacked directly on each other pass.
            for (int a = 0; a < boxes.size(); ++a) {
                for (int b = a + 1; b < boxes.size(); ++b)
                    QVERIFY2(!boxes[a].intersects(boxes[b]),
                             qPrintable(QString("%1 %2").arg(a).arg(b)));
            }
        }
    }

    // A recording of more than two hours is divided evenly among the fewest pages that hold it at
    // two hours each, with the span rounded up to five minutes. 21660 s need four pages of 5415 s,
    // which becomes 95 minutes, so the last page runs from 4:45 to 6:20.
    void spreadsTheChartsEvenlyOverPagesOfTwoHoursAtMost_data()
    {
        QTest::addColumn<int>("samples");
        QTest::addColumn<int>("period");
        QTest::addColumn<int>("logRows");
        QTest::addColumn<int>("chartPages");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("lastSpan");
        QTest::newRow("5 minutes at 1 s: fitted to 5 minutes")
            << 300 << 1 << 1 << 1 << 3 << "0:00 – 0:05";
        QTest::newRow("20 minutes at 5 s: fitted to 30 minutes")
            << 240 << 5 << 1 << 1 << 3 << "0:00 – 0:30";
        QTest::newRow("2 hours at 1 s") << 7200 << 1 << 1 << 1 << 3 << "0:00 – 2:00";
        // One sample over two hours needs a second page. Half of 7201 s is just over an hour, so
        // the span becomes 65 minutes instead of leaving a single sample on a page of its own.
        QTest::newRow("2 hours and a sample: two pages of 65 minutes")
            << 7201 << 1 << 1 << 2 << 4 << "1:05 – 2:10";
        QTest::newRow("3 hours at 1 s") << 10800 << 1 << 1 << 2 << 4 << "1:30 – 3:00";
        QTest::newRow("3 hours at 5 s") << 2160 << 5 << 1 << 2 << 4 << "1:30 – 3:00";
        QTest::newRow("6 hours at 5 s") << 4320 << 5 << 5 << 3 << 5 << "4:00 – 6:00";
        QTest::newRow("6 hours and a minute at 5 s: four pages of 95 minutes")
            << 4332 << 5 << 5 << 4 << 6 << "4:45 – 6:20";
        QTest::newRow("24 hours at 1 s, full logs")
            << 86400 << 1 << 50 << 12 << 18 << "22:00 – 24:00";
        QTest::newRow("24 hours and 10 s at 5 s: 13 pages of 115 minutes")
            << 17282 << 5 << 1 << 13 << 18 << "23:00 – 24:55";
        // An empty recording still gets a chart page with the shortest axis, besides the pages for
        // values and logs.
        QTest::newRow("no samples, no rows") << 0 << 5 << 0 << 1 << 3 << "0:00 – 0:05";
    }
    void spreadsTheChartsEvenlyOverPagesOfTwoHoursAtMost()
    {
        QFETCH(int, samples);
        QFETCH(int, period);
        QFETCH(int, logRows);
        QFETCH(int, chartPages);
        QFETCH(int, pages);
        QFETCH(QString, lastSpan);
        // The file name has no supplement beside it, so the layout follows from the record alone.
        const QStringList text = printed(recording(samples, period, logRows), "zaznam.csv");
        // The summary's rows per page follow the PDF engine's font metrics, which Qt 5 and Qt 6
        // measure a little differently: a summary at the edge of a page may take one page less.
        QVERIFY2(text.size() == pages || text.size() == pages - 1,
                 qPrintable(QString("%1 pages").arg(text.size())));
        // The footer of a chart page names the span of time it shows, and the other pages have a
        // footer without it. That is how the loop tells where the charts end.
        const QString chartFooter = R"(^zaznam\.csv\s+Čas záznamu \d+:\d\d – \d+:\d\d\s+Strana)";
        for (int page = 0; page < text.size(); ++page) {
            QVERIFY(hasLine(text[page], QString("Strana %1 z %2$").arg(page + 1).arg(text.size())));
            QCOMPARE(hasLine(text[page], chartFooter), page < chartPages);
        }
        QVERIFY(text[chartPages - 1].contains("Čas záznamu " + lastSpan));
        // No chart page is left nearly empty: the recording fills more than half of the last.
        const qint64 seconds = qint64(samples) * period;
        const qint64 span = chartPageSeconds(seconds);
        // The tightest row is that of 24 hours and 10 s: 86410 − 12 × 6900 leaves 3610 s on the
        // last page, just over half of 6900 s. A single page is exempt, as short recordings are
        // fitted to an axis that may be much longer.
        QVERIFY(chartPages == 1 || seconds - (chartPages - 1) * span > span / 2);

        // The log pages are picked by their heading because their number varies with the rows, and
        // the infusions and drugs are named on the page of totals too.
        QStringList logPages;
        for (const QString& page : text) {
            if (page.contains("Anesteziologický záznam: infuze a léky"))
                logPages << page;
        }
        QVERIFY(!logPages.isEmpty());
        QVERIFY(text.last().contains("Anesteziologický záznam: infuze a léky"));
        const QString logs = logPages.join('\n');
        for (int row = 0; row < logRows; ++row) {
            QVERIFY(hasLine(logs, QString(R"(Infuze %1\s+0,5\s.*Fentanyl\s+%1 μg\s)").arg(row)));
        }
        // Both empty tables say that they have no rows, hence two matches.
        if (logRows == 0)
            QCOMPARE(logs.count("Žádné záznamy"), 2);
    }

    void labelsTheTimeAxisOfEachPageByItsQuarterHours()
    {
        // Four hours make two chart pages of exactly two hours, followed by the values and the
        // logs.
        const QStringList pages = printed(recording(14400, 1, 0), "zaznam.csv");
        QCOMPARE(pages.size(), 4);
        for (int page = 0; page < 2; ++page) {
            QStringList labels;
            // Nine labels cover two hours, both ends included. On the second page quarter 5 gives
            // 1 × 2 + 5 / 4 = 3 hours and 5 % 4 × 15 = 15 minutes, so 3:15; the minutes are padded
            // to two digits.
            for (int quarter = 0; quarter <= 8; ++quarter)
                labels << QString("%1:%2")
                              .arg(page * 2 + quarter / 4)
                              .arg(quarter % 4 * 15, 2, 10, QChar('0'));
            // Both charts, each label a word of its own.
            const QString axis = "^ *" + labels.join(" +") + " *$";
            QCOMPARE(
                pages[page].count(QRegularExpression(axis, QRegularExpression::MultilineOption)),
                2);
            // The value axes say their units.
            QVERIFY(hasLine(pages[page], R"(^\s*HR /min · SYS, DIA mmHg\s*$)"));
            QVERIFY(hasLine(pages[page], R"(^\s*SpO2 % · ETCO2 mmHg\s*$)"));
        }
    }

    void listsTheValuesAtEveryMark_data()
    {
        QTest::addColumn<int>("samples");
        QTest::addColumn<int>("period");
        QTest::addColumn<int>("markSeconds");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("lastMark");
        // The last of 480 samples lies at 39:55, so there is no mark at 0:40 and the table ends
        // with 0:35.
        QTest::newRow("40 minutes at 5 s: every 5 minutes")
            << 480 << 5 << 300 << "Hodnoty po 5 minutách"
            << "0:35";
        // A period of 7 s does not divide the five minutes, so no sample falls exactly on the
        // first mark. The one to show is sample 42 at 294 s.
        QTest::newRow("35 minutes at 7 s: the sample before the mark")
            << 300 << 7 << 300 << "Hodnoty po 5 minutách"
            << "0:30";
        QTest::newRow("20 minutes at 5 s: every minute") << 240 << 5 << 60 << "Hodnoty po minutách"
                                                         << "0:19";
    }
    void listsTheValuesAtEveryMark()
    {
        QFETCH(int, samples);
        QFETCH(int, period);
        QFETCH(int, markSeconds);
        QFETCH(QString, title);
        QFETCH(QString, lastMark);
        OperationRecord record = recording(samples, period, 0);
        // The first sample has every value missing: a row of dashes.
        record.HR[0] = record.SYS[0] = record.DIA[0] = record.SpO2[0] = record.ETCO2[0] = 0;
        // At the first mark ETCO2 is missing. The next sample, after the mark, is not the mark's.
        const int atMark = markSeconds / period;
        record.HR[atMark] = 72;
        record.SYS[atMark] = 121;
        record.DIA[atMark] = 80;
        record.SpO2[atMark] = 98;
        record.ETCO2[atMark] = 0;
        // At 7 s a sample, number 43 lies at 301 s, nearer to the mark than number 42 at 294 s.
        // Its 150 would print if the report took the nearest sample instead of the one before.
        record.HR[atMark + 1] = 150;
        // At the second mark the systolic pressure is missing, so is the mean.
        const int atSecondMark = 2 * markSeconds / period;
        record.SYS[atSecondMark] = 0;
        record.DIA[atSecondMark] = 70;
        const QStringList pages = printed(record, "zaznam.csv");
        QCOMPARE(pages.size(), 3);
        const QString& values = pages[1];
        QVERIFY(values.contains(title));
        QVERIFY(hasLine(values, R"(HR\s+SYS/DIA\s+MAP\s+SpO2\s+ETCO2)"));
        // MAP of 121/80: 80 + 41 / 3 = 93,7.
        const QString mark = recordingTimeText(markSeconds);
        // The mean of 93.67 prints rounded to 94, and the missing ETCO2 as a dash.
        QVERIFY(hasLine(values, QString(R"(^\s*%1\s+72\s+121/80\s+94\s+98\s+–\s*$)").arg(mark)));
        QVERIFY(hasLine(values, QString(R"(^\s*%1\s+\d+\s+–/70\s+–\s+\d+\s+\d+\s*$)")
                                    .arg(recordingTimeText(2 * markSeconds))));
        QVERIFY(hasLine(values, QString(R"(^\s*%1\s+\d+\s+\d+/\d+\s+\d+)").arg(lastMark)));
        QVERIFY(hasLine(values, R"(^\s*0:00\s+–\s+–\s+–\s+–\s+–\s*$)"));
        // The number of rows follows from the last mark: 0:35 at five-minute marks gives 35 × 60 /
        // 300 + 1 = 8, the one being the row at 0:00.
        QCOMPARE(values.count(QRegularExpression(R"(^\s*\d:\d\d\s+(\d+|–)\s)",
                                                 QRegularExpression::MultilineOption)),
                 lastMark.mid(2).toInt() * 60 / markSeconds + 1);
    }

    void totalsEveryDrugAndInfusion()
    {
        OperationRecord record = exampleRecord();
        // Volumes are brought to millilitres before they are added: 500 ml and 1 l of Ringer make
        // 1500 ml, and 0,5 l of Plasmalyte 500 ml. The rate in ml/h is not a volume, so it is
        // listed as given otherwise.
        record.infusions = {{"Ringer", "500 ml", "00:05"},
                            {"Plasmalyte", "0,5 l", "00:10"},
                            {"Ringer", "1 l", "00:20"},
                            {"Glukóza", "50 ml/h", "00:30"}};
        // Propofol adds up to 150 mg in two doses, with "bolus" left over as text. Fentanyl mixes
        // a decimal comma and a decimal point, and both have to be read for 0,1 + 0.05 = 0,15.
        record.drugs = {{"mg", "Propofol", "100", "00:05"},  {"μg", "Fentanyl", "0,1", "00:06"},
                        {"mg", "Propofol", "50", "00:10"},   {"mg", "Propofol", "bolus", "00:20"},
                        {"μg", "Fentanyl", "0.05", "00:25"}, {"%", "Desfluran", "6", "00:30"},
                        {"mg", "Novalgin", "", "00:35"}};
        const QStringList pages = printed(record, "zaznam.csv");
        QCOMPARE(pages.size(), 3);
        const QString& totals = pages[1];
        QVERIFY(hasLine(totals, R"(Lék\s+Celkem\s+Dávek\s+Nelze sečíst)"));
        QVERIFY(hasLine(totals, R"(Propofol\s+150 mg\s+2\s+bolus \(00:20\)\s*$)"));
        QVERIFY(hasLine(totals, R"(Fentanyl\s+0,15 μg\s+2\s*$)"));
        // A percentage is a concentration and cannot be added up, so even a single entry counts no
        // dose and is listed with its time.
        QVERIFY(hasLine(totals, R"(Desfluran\s+– ?%\s+0\s+6 \(00:30\)\s*$)"));
        // An amount left empty is not dropped: it shows as a dash with its time, so the reader
        // sees that something was logged.
        QVERIFY(hasLine(totals, R"(Novalgin\s+– mg\s+0\s+– \(00:35\)\s*$)"));
        QVERIFY(hasLine(totals, R"(Infuze\s+Objem\s+Počet\s+Jinak zadáno)"));
        QVERIFY(hasLine(totals, R"(Ringer\s+1500 ml\s+2\s*$)"));
        QVERIFY(hasLine(totals, R"(Plasmalyte\s+500 ml\s+1\s*$)"));
        QVERIFY(hasLine(totals, R"(Glukóza\s+– ml\s+0\s+50 ml/h \(00:30\)\s*$)"));
    }

    void namesTheRecordOnEveryPageAndTheSignerOnTheFirstAndLast()
    {
        // Three hours give two chart pages, and with the values and the logs four in all. That
        // leaves two pages between the first and the last on which there must be no place to sign.
        const QStringList pages = printed(recording(10800, 1, 5), "zaznam.csv");
        QCOMPARE(pages.size(), 4);
        for (const QString& page : pages) {
            QVERIFY(hasLine(page, R"(Pacient:)"));
            QVERIFY(hasLine(page, R"(Rodné číslo:)"));
            QVERIFY(hasLine(page, R"(Soubor:\s+zaznam\.csv)"));
        }
        QVERIFY(hasLine(pages.first(), R"(\sAnesteziolog:\s*$)"));
        QVERIFY(hasLine(pages.first(), R"(Podpis:)"));
        QVERIFY(hasLine(pages.first(), R"(Datum:)"));
        QVERIFY(hasLine(pages.last(), R"(^Anesteziolog:\s+Podpis:\s+Datum:\s*$)"));
        for (int page = 1; page + 1 < pages.size(); ++page)
            QVERIFY(!pages[page].contains("Podpis:"));
    }

    void printsEveryRowOfLogsOfVeryDifferentLengthInsideTheLogArea()
    {
        OperationRecord record = recording(3600, 1, 0);
        // Three infusions against 45 drugs: the short table ends on the first log page while the
        // long one goes on to the second, so the left half has to stay empty there.
        for (int row = 0; row < 3; ++row)
            record.infusions << QStringList{QString("Infuze %1").arg(row), "500 ml", "01:00"};
        for (int row = 0; row < 45; ++row)
            record.drugs << QStringList{"mg", "Propofol", QString::number(row), "02:00"};
        const QStringList pages = printed(record, "zaznam.csv");
        QCOMPARE(pages.size(), 4);
        const QStringList logPages = pages.mid(2);
        for (int row = 0; row < 3; ++row)
            QVERIFY(hasLine(logPages[0], QString(R"(^Infuze %1\s+500 ml\s+≈0:01:00\s)").arg(row)));
        int printedRows = 0;
        for (int page = 0; page < logPages.size(); ++page) {
            printedRows += logPages[page].count(QRegularExpression(
                R"(\bmg\s+Propofol\s+\d+ mg\s+≈0:02:00\s*$)", QRegularExpression::MultilineOption));
            // Nothing shares the footer's line, and the last page's signature follows every row.
            QStringList lines = logPages[page].split('\n', Qt::SkipEmptyParts);
            // Lines of blanks alone are dropped from the end so that the last line left is the
            // footer.
            while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
                lines.removeLast();
            // The pattern covers the whole line, so a table row printed over the footer would show
            // up as extra text. The log pages start at the third page, hence the + 3.
            QVERIFY(QRegularExpression(QString(R"(^zaznam\.csv\s+Strana %1 z 4$)").arg(page + 3))
                        .match(lines.last())
                        .hasMatch());
            // On the last page the signature has to be the line directly above the footer, which
            // leaves no table row between the two.
            if (page + 1 == logPages.size())
                QVERIFY(lines[lines.size() - 2].startsWith("Anesteziolog:"));
        }
        QCOMPARE(printedRows, 45);
        QVERIFY(hasLine(logPages[1], R"(Propofol\s+44 mg\s+≈0:02:00)"));
    }

    // Every logged row prints once, wherever the pages break: the counts of rows cross each
    // count at which the logs take one more page, whether the rows overflow a page or only the
    // signature's room. The last page holds more than a lone row over the signature.
    void printsEveryLoggedRowOnceWherePagesBreak_data()
    {
        QTest::addColumn<int>("infusions");
        QTest::addColumn<int>("drugs");
        // The report can count its pages without writing a PDF, which makes it cheap to try
        // hundreds of row counts here.
        const auto pagesFor = [](int infusions, int drugs) {
            return RecordReport(recordOf(logged(infusions, drugs), std::nullopt), "zaznam.csv")
                .pageCount();
        };
        // The pairs are the rows added at each step: infusions alone, drugs alone, both alike, and
        // twice as many infusions. They cover logs where either table, or both, decides the break.
        for (const auto& [perInfusion, perDrug] : {std::pair(1, 0), {0, 1}, {1, 1}, {2, 1}}) {
            int pages = pagesFor(0, 0);
            for (int n = 1; n <= 100; ++n) {
                const int now = pagesFor(n * perInfusion, n * perDrug);
                if (now == pages)
                    continue;
                // The page count has just changed, so n − 1 rows are the last that fitted and n
                // the first that did not. These two and the next are tested. Finding the breaks by
                // trial keeps the rows right whatever font metrics the Qt in use has.
                pages = now;
                for (const int count : {n - 1, n, n + 1})
                    QTest::addRow("%d infusions, %d drugs", count * perInfusion, count * perDrug)
                        << count * perInfusion << count * perDrug;
            }
        }
    }
    void printsEveryLoggedRowOnceWherePagesBreak()
    {
        QFETCH(int, infusions);
        QFETCH(int, drugs);
        const QStringList pages = printed(logged(infusions, drugs), "zaznam.csv");
        QVERIFY(!pages.isEmpty());
        // The totals name every row as well: only the log pages count.
        QStringList logPages;
        for (const QString& page : pages) {
            if (page.contains("Anesteziologický záznam: infuze a léky"))
                logPages << page;
        }
        const QString logs = logPages.join('\f');
        const auto count = [&logs](const QString& pattern) {
            return logs.count(QRegularExpression(pattern, QRegularExpression::MultilineOption));
        };
        // The blank after the number keeps row 1 from also matching row 10. A count of 0 would
        // mean a row lost at a page break, a count of 2 a row repeated on the next page.
        for (int row = 0; row < infusions; ++row)
            QVERIFY2(count(QString(R"(^Infuze %1\s)").arg(row)) == 1,
                     qPrintable(QString::number(row)));
        for (int row = 0; row < drugs; ++row)
            QVERIFY2(count(QString(R"(\sLék %1\s)").arg(row)) == 1,
                     qPrintable(QString::number(row)));
        QVERIFY(!logPages.isEmpty());
        if (logPages.size() > 1) {
            const QString& last = logPages.last();
            // A line with both an infusion and a drug counts as two rows. The check applies only
            // where the logs take more than one page, as a short log may have fewer than three
            // rows in all.
            const int rows = last.count(QRegularExpression(R"((^Infuze|\sLék) \d+\s)",
                                                           QRegularExpression::MultilineOption));
            QVERIFY2(rows >= 3, qPrintable(QString("%1 rows on the last page").arg(rows)));
        }
    }

    // A day's times in the table of values never wrap in their narrow columns.
    void printsTheTimesOfADayUnwrapped()
    {
        // 1440 samples a minute apart make a whole day, so the table reaches times with two-digit
        // hours.
        const OperationRecord record = recording(24 * 60, 60, 0);
        RecordSupplement supplement;
        supplement.refreshPeriodSeconds = 60;
        supplement.runs = {{0, QDateTime(QDate(2026, 12, 16), QTime(7, 0), Qt::UTC)}};
        const QString pdf = dir.filePath("den.pdf");
        QString reason;
        // The PDF is written directly and not through printed(), because this supplement is handed
        // over in memory and has no file on disk.
        QVERIFY2(writeReportPdf(withFacts(record, supplement), "den.csv", pdf, &reason),
                 qPrintable(reason));
        const std::optional<QStringList> pages = pdfPages(pdf);
        QVERIFY(pages);
        const QString text = pages->join('\f');
        // The recording time, the clock time and the values must stand on one line; a time that
        // wrapped would leave its end on the next. The run began at 07:00, so 23:55 of recording
        // is 06:55 of the following day.
        for (const QString& row : {QString("11:45\\s+18:45"), QString("23:55\\s+06:55")})
            QVERIFY2(hasLine(text, R"((^|\s))" + row + R"(\s+\d+\s+\d+/\d+\s)"), qPrintable(row));
    }

    void printsTextsAsTyped()
    {
        OperationRecord record = exampleRecord();
        // Commas, quotes and line breaks have a meaning in a CSV file. Here they are part of the
        // text and have to reach the page unchanged.
        record.ventilation[0] = "SIMV, \"PS\"";
        record.infusions = {{"Ringer, 1/1", "0,5 l", "00:05"},
                            {"Mannitol \"20 %\"", "100 ml", "00:10"},
                            {"Žluťoučký kůň úpěl ďábelské ódy", "1", "00:15"},
                            {"Glukóza\r\nkontinuálně", "50 ml/h", "00:20"},
                            {"jen název"}};
        record.drugs = {{"μg", "Fentanyl", "0,05", "00:05"}, {"mg", "Ketamin", "", "00:10"}};
        const QStringList pages = printed(record, "Novák, Jiří \"JN\".csv");
        QCOMPARE(pages.size(), 3);
        QVERIFY(hasLine(pages[0], R"(Soubor:\s+Novák, Jiří "JN"\.csv)"));
        QVERIFY(hasLine(pages[0], R"(^\s*SIMV, "PS"\s+25)"));
        const QString& logs = pages[2];
        QVERIFY(hasLine(logs,
                        R"(Ringer, 1/1\s+0,5 l\s+≈0:00:05\s+μg\s+Fentanyl\s+0,05 μg\s+≈0:00:05)"));
        // Ketamin has no amount. Without a supplement the cell just stays blank, and the time
        // follows the name directly.
        QVERIFY(hasLine(logs, R"(Mannitol "20 %"\s+100 ml\s+≈0:00:10\s+mg\s+Ketamin\s+≈0:00:10)"));
        QVERIFY(hasLine(logs, R"(Žluťoučký kůň úpěl ďábelské ódy\s+1\s+00:15)"));
        // A typed line break starts a new line within the cell.
        QVERIFY(hasLine(logs, R"(Glukóza\s+50 ml/h\s+00:20)"));
        // The text after the typed break stands on a line of its own, while the amount and the
        // time stay beside the first line of the cell.
        QVERIFY(hasLine(logs, R"(^\s*kontinuálně\s*$)"));
        QVERIFY(hasLine(logs, R"(^\s*jen název\s*$)"));
        QVERIFY(hasLine(pages[2], R"(^Novák, Jiří "JN"\.csv\s+Strana 3 z 3$)"));
    }

    void drawsTheCurvesInColoursThatReadOnWhitePaper()
    {
        RecordReport report(recordOf(recording(300, 1, 0), std::nullopt), "zaznam.csv");
        const QImage page = pageImage(report, 0);
        QVERIFY(!page.isNull());
        // Counts the pixels of exactly this colour. Smoothed edges are blended with the paper and
        // do not count, so the number reflects solid areas. The comparison with colour.rgb() works
        // because the 32-bit format and an opaque colour both have full alpha.
        const auto pixelsOf = [&page](const QColor& colour) {
            int pixels = 0;
            for (int y = 0; y < page.height(); ++y) {
                const auto* line = reinterpret_cast<const QRgb*>(page.constScanLine(y));
                pixels += std::count(line, line + page.width(), colour.rgb());
            }
            return pixels;
        };
        // Relative luminance and contrast as the accessibility guidelines reckon them: 3 to 1
        // against the white of the paper at least, as for any graphics that carry meaning.
        const auto luminance = [](const QColor& colour) {
            const auto linear = [](double channel) {
                return channel <= 0.03928 ? channel / 12.92
                                          : std::pow((channel + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
                   0.0722 * linear(colour.blueF());
        };
        for (const VitalSign sign :
             {VitalSign::HR, VitalSign::SYS, VitalSign::DIA, VitalSign::SpO2, VitalSign::ETCO2}) {
            const QColor colour = printColour(sign);
            // White has a luminance of 1, and the formula adds 0.05 to both sides, hence the 1.05
            // on top.
            QVERIFY2(1.05 / (luminance(colour) + 0.05) >= 3, qPrintable(colour.name()));
            // The symbols' fills.
            QVERIFY2(pixelsOf(colour) > 100, qPrintable(colour.name()));
        }
        // The windows' pure green and yellow are gone from paper.
        QCOMPARE(pixelsOf(QColor(0, 255, 0)), 0);
        QCOMPARE(pixelsOf(QColor(255, 255, 0)), 0);
    }

    void placesTheLegendsRightOfTheCurves()
    {
        // Twenty minutes are fitted to an axis of thirty, so "0:30" is the label at the right end
        // of the curves' area.
        const QString pdf = dir.filePath("legend.pdf");
        QVERIFY(writeReportPdf(recordOf(recording(1200, 1, 0), std::nullopt), "zaznam.csv", pdf));
        // Where pdftotext finds each word of the first page.
        QProcess words;
        words.start("pdftotext", {"-f", "1", "-l", "1", "-bbox", pdf, "-"});
        QVERIFY2(words.waitForFinished(30000), "pdftotext (poppler-utils) did not run");
        const QString page = QString::fromUtf8(words.readAllStandardOutput());
        const QRegularExpression word(
            R"re(<word xMin="([\d.]+)"[^>]*xMax="([\d.]+)"[^>]*>([^<]+)<)re");
        double plotRight = 0; // the centre of the time axis' last label, "0:30"
        QMap<QString, double> legendLeft;
        for (auto match = word.globalMatch(page); match.hasNext();) {
            const QRegularExpressionMatch found = match.next();
            const double left = found.captured(1).toDouble();
            const double right = found.captured(2).toDouble();
            if (found.captured(3) == "0:30")
                plotRight = std::max(plotRight, (left + right) / 2);
            // Some of these words occur more than once: SYS and DIA also stand in the title of the
            // value axis on the left. Keeping the rightmost place of each word leaves the
            // legend's.
            legendLeft[found.captured(3)] = std::max(legendLeft.value(found.captured(3)), left);
        }
        QVERIFY(plotRight > 0);
        for (const char* name : {"HR", "SYS", "DIA", "Sp02", "ETCO2"})
            QVERIFY2(legendLeft.value(name) > plotRight, name);
    }

    void keepsTheChartsRangesAndPlaceOnEveryPage()
    {
        // The third hour runs far higher than the first two.
        OperationRecord record = recording(10800, 1, 0);
        // The pages split at 1:30, so the high values from the third hour are on the second page
        // only. Ranges fitted page by page would give the two pages different labels.
        for (int i = 7200; i < 10800; ++i) {
            record.HR[i] += 100;
            record.ETCO2[i] += 40;
        }
        RecordReport report(recordOf(record, std::nullopt), "zaznam.csv");
        QCOMPARE(report.chartPageCount(), 2);
        const QImage first = pageImage(report, 0);
        const QImage second = pageImage(report, 1);
        QVERIFY(!first.isNull() && !second.isNull());
        // At the left edge of the charts stand the leading digits of their value labels, and
        // nothing else: the time labels start further right.
        const QRect labels(0, first.height() / 4, first.width() / 80, first.height() * 7 / 10);
        const QImage firstLabels = first.copy(labels);
        QCOMPARE(second.copy(labels), firstLabels);
        QVERIFY(firstLabels.pixelColor(0, 0) == Qt::white);
        // Two blank strips would be equal as well. Finding a dark pixel proves that the strip
        // really contains labels and the comparison means something.
        bool drawn = false;
        for (int y = 0; y < firstLabels.height() && !drawn; ++y) {
            for (int x = 0; x < firstLabels.width() && !drawn; ++x)
                drawn = qGray(firstLabels.pixel(x, y)) < 100;
        }
        QVERIFY(drawn);
    }

    void refusesAPageItDoesNotHave()
    {
        RecordReport report(recordOf(exampleRecord(), std::nullopt), "zaznam.csv");
        QImage image(100, 100, QImage::Format_RGB32);
        // Pages are numbered from 0, so pageCount() is the first index past the end, and −1 is the
        // one just before the beginning.
        QVERIFY(!report.paintPage(&image, report.pageCount()));
        QVERIFY(!report.paintPage(&image, -1));
    }

    void writesNothingWhereTheOutputCannotBeWritten()
    {
        // A folder of its own hides the member of the same name. The list of files at the end can
        // then contain nothing that other tests wrote.
        QTemporaryDir dir;
        // A plain file stands where the path needs a folder, so opening the PDF fails whatever
        // rights the user running the tests has.
        const QString blocker = dir.filePath("blocker");
        QVERIFY(writeFile(blocker, "not a folder"));
        QString reason;
        QVERIFY(!writeReportPdf(recordOf(exampleRecord(), std::nullopt), "zaznam.csv",
                                blocker + "/zaznam.pdf", &reason));
        QVERIFY(!reason.isEmpty());
        // The blocker must be all that is left: a failed report leaves no partial file behind, and
        // the reason has been filled in for the caller.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"blocker"});
    }

private:
    // Writes the record to the file of that name and gives the start of a supplement that belongs
    // to it: the file's name and hash, the refresh period and Prague's winter offset from UTC.
    std::optional<RecordSupplement> writtenWithSupplement(const OperationRecord& record,
                                                          const QString& fileName, int period)
    {
        // The file and the hash use the same bytes, which is what makes the supplement belong to
        // the record. The runs are left empty, so a caller has to add them before it asks for
        // clock times.
        const QByteArray bytes = writeRecord(record);
        if (!writeFile(dir.filePath(fileName), bytes))
            return std::nullopt;
        RecordSupplement supplement;
        supplement.recordFileName = fileName;
        supplement.recordSha256 = recordSha256Of(bytes);
        supplement.refreshPeriodSeconds = period;
        supplement.utcOffsetSeconds = 3600;
        return supplement;
    }

    // The record written with a supplement of one run begun at 08:00 (+01:00), 5 s a sample.
    std::optional<RecordSupplement> writtenFromEight(const OperationRecord& record,
                                                     const QString& fileName)
    {
        std::optional<RecordSupplement> supplement = writtenWithSupplement(record, fileName, 5);
        if (supplement)
            supplement->runs = {
                {0, QDateTime(QDate(2026, 12, 16), QTime(8, 0), Qt::OffsetFromUTC, 3600)}};
        return supplement;
    }
    static SupplementStamp stampAt(const RecordSupplement& supplement, qint64 elapsed)
    {
        // Needs the supplement's runs to be set already, as the clock time is counted from them;
        // it is stored in UTC.
        return {elapsed, clockTimeAt(supplement, elapsed).toUTC()};
    }

    // Whether the text has lines matching the patterns, each after the one before.
    static bool inOrder(const QString& text, const QStringList& patterns)
    {
        qsizetype from = 0;
        for (const QString& pattern : patterns) {
            const QRegularExpressionMatch match =
                QRegularExpression(pattern, QRegularExpression::MultilineOption).match(text, from);
            if (!match.hasMatch()) {
                qWarning() << "not found in order:" << pattern;
                return false;
            }
            // The next search starts where this match ended, so two patterns cannot be satisfied
            // by the same text, and a line that stands too early is not found.
            from = match.capturedEnd();
        }
        return true;
    }

    // The record with the supplement given, as the recording hands it on.
    static Record withFacts(const OperationRecord& record, const RecordSupplement& supplement)
    {
        // Goes past the files and the comparison of hashes: the supplement is taken as belonging
        // to the record whatever its name and hash say.
        return {record, supplement, true, QString()};
    }

    // The pages' text of the record's PDF, written as velmora-report writes it: with the supplement
    // beside the file of that name when it belongs to the record's bytes.
    QStringList printed(const OperationRecord& record, const QString& fileName)
    {
        const QString path = dir.filePath("report.pdf");
        const QString recordPath = dir.filePath(fileName);
        // Only the supplement is read from disk. The record's bytes are produced anew to be
        // compared with the supplement's hash, and the number of time labels tells how many
        // samples the record has. A test that writes no supplement gets the report of the record
        // alone.
        const Record shown = recordOf(
            record, readSupplementFor(recordPath, writeRecord(record), record.timeLabels.size()));
        QString reason;
        if (!writeReportPdf(shown, recordPath, path, &reason)) {
            qWarning() << "not written:" << reason;
            // Failure is an empty list plus a warning in the log, so a test that checks the number
            // of pages first stops there with the cause already printed.
            return {};
        }
        const std::optional<QStringList> pages = pdfPages(path);
        if (!pages)
            qWarning() << "pdftotext (poppler-utils) could not read" << path;
        return pages.value_or(QStringList());
    }

    // Lives as long as the test object and deletes its contents at the end. report.pdf in it is
    // overwritten by each call of printed(), which is why that function returns the text and not a
    // path.
    QTemporaryDir dir;
};

// The charts are QCustomPlot widgets and need a QApplication, which this macro creates when Qt
// Widgets is part of the build. The include after it brings in the code moc generates, needed
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(ReportTest)
#include "tst_report.moc"
