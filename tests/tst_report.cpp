// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "record/recordsupplement.h"
#include "record/recordwriter.h"
#include "report/recordreport.h"
#include "report/reportcharts.h"
#include "report/reportpdf.h"
#include "tests/pdftext.h"
#include "tests/recordsamples.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>
#include <qcustomplot.h>

#include <cmath>

namespace {

// The example's settings with the given refresh period, samples and rows in each log.
OperationRecord recording(int samples, int periodSeconds, int logRows)
{
    OperationRecord record = longRecord(samples, logRows);
    record.ventilation[6] = QString::number(periodSeconds);
    return record;
}

// A page drawn into an image at twice the report's 96 to the inch.
QImage pageImage(RecordReport& report, int page)
{
    QImage image(2094, 1436, QImage::Format_RGB32);
    return report.paintPage(&image, page) ? image : QImage();
}

} // namespace

class ReportTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { QVERIFY(dir.isValid()); }

    void printsTheHeaderTheSettingsAndEveryLogRow()
    {
        OperationRecord record = exampleRecord();
        record.infusions = {{"Ringer", "500 ml", "00:05"}, {"Plasmalyte", "1000 ml", "00:45"}};
        record.drugs = {{"mg", "Propofol", "150", "00:15"},
                        {"%", "Sevofluran", "2", "00:25"},
                        {"ng", "Sufentanil", "10", "00:40"}};
        const QStringList pages = printed(record, "20261215-140227.csv");
        QCOMPARE(pages.size(), 2);

        const QString& first = pages[0];
        QVERIFY(first.contains("Anesteziologický záznam"));
        QVERIFY(hasLine(first, R"(Soubor:\s+20261215-140227\.csv)"));
        QVERIFY(hasLine(first, R"(Exportováno:\s+15\. 12\. 2026 14:02)"));
        QVERIFY(hasLine(first, R"(Délka záznamu:\s+15 s \(vzorků: 3\))"));
        QVERIFY(hasLine(first, R"(Obnova:\s+5 s)"));
        QVERIFY(hasLine(first, R"(Režim\s+PIP\s+V1\s+rr\s+I:E\s+PEEP)"));
        QVERIFY(hasLine(first, R"(SIMV\s+25\s+450\s+12\s+1:2\s+5)"));
        for (const char* line : {"Pacient:", "Rodné číslo:", "Výkon:", "Anesteziolog:", "Podpis:"})
            QVERIFY2(first.contains(line), line);
        QVERIFY(hasLine(first, R"(Sp02\s*$)"));
        QVERIFY(first.contains("Čas záznamu 0:00 – 0:05"));

        const QString& logs = pages[1];
        QVERIFY(hasLine(logs, R"(Infuze\s+Množství\s+Čas\s+Jednotka\s+Lék\s+Množství\s+Čas)"));
        QVERIFY(hasLine(logs, R"(Ringer\s+500 ml\s+00:05\s+mg\s+Propofol\s+150 mg\s+00:15)"));
        // pdftotext -layout reads the narrow space of "2 %" as none.
        QVERIFY(hasLine(logs, R"(Plasmalyte\s+1000 ml\s+00:45\s+%\s+Sevofluran\s+2 ?%\s+00:25)"));
        QVERIFY(hasLine(logs, R"(^\s+ng\s+Sufentanil\s+10 ng\s+00:40)"));

        for (int page = 0; page < pages.size(); ++page) {
            QVERIFY(hasLine(pages[page],
                            QString(R"(^20261215-140227\.csv\s.*Strana %1 z 2$)").arg(page + 1)));
        }
    }

    void leavesOutTheExportTimeOfAnotherName()
    {
        const QStringList pages = printed(exampleRecord(), "zaznam.csv");
        QVERIFY(!pages.isEmpty());
        QVERIFY(hasLine(pages[0], R"(Soubor:\s+zaznam\.csv)"));
        QVERIFY(!pages[0].contains("Exportováno"));
    }

    void saysSoWhenARecordHasNoRefreshPeriod()
    {
        OperationRecord record = exampleRecord();
        record.ventilation[6] = "x";
        const QStringList pages = printed(record, "zaznam.csv");
        QVERIFY(!pages.isEmpty());
        QVERIFY(hasLine(pages[0], R"(Délka záznamu:\s+vzorků: 3)"));
        QVERIFY(hasLine(pages[0], R"(Obnova:\s+neuvedena)"));
    }

    void missingValuesAreGapsTheRangeFitPassesOver()
    {
        OperationRecord record = recording(4, 5, 0);
        record.SpO2 = {0, 97, 0, 99};
        record.ETCO2 = {0, 35, 40, 0};
        const ReportCharts charts(record);
        const QCustomPlot& bottom = charts.chart(1);
        const QVector<int>* series[] = {&record.SpO2, &record.ETCO2};
        for (int curve = 0; curve < 2; ++curve) {
            const auto data = bottom.graph(curve)->data();
            QCOMPARE(data->size(), 4);
            for (int i = 0; i < 4; ++i) {
                QCOMPARE(data->at(i)->key, i * 5.0);
                const int recorded = (*series[curve])[i];
                QCOMPARE(std::isnan(data->at(i)->value), recorded == 0);
                if (recorded != 0)
                    QCOMPARE(data->at(i)->value, double(recorded));
            }
        }
        // 35 to 99, widened by a tenth about its centre.
        QCOMPARE(bottom.yAxis->range().lower, 31.8);
        QCOMPARE(bottom.yAxis->range().upper, 102.2);
    }

    void printsTheSupplementsMarksOrSaysThereIsNone()
    {
        const OperationRecord record = recording(40, 5, 1);
        const QByteArray bytes = writeRecord(record);
        const QString path = dir.filePath("20261216-013302.csv");
        QVERIFY(writeFile(path, bytes));
        QFile::remove(supplementPathFor(path));
        QVERIFY(hasLine(printed(record, "20261216-013302.csv")[0],
                        R"(Doplněk:\s+není – časy hodin nejsou známy)"));

        RecordSupplement supplement;
        supplement.recordFileName = "20261216-013302.csv";
        supplement.recordSha256 = recordSha256Of(bytes);
        supplement.refreshPeriodSeconds = 5;
        supplement.runs = {{0, QDateTime(QDate(2026, 12, 16), QTime(1, 0), Qt::UTC)}};
        supplement.feedFailures = {{3, 6, FeedState::Missing}};
        supplement.events = {
            {"Extubace", "", {20, supplement.runs[0].firstSampleTime.addSecs(20)}, {}}};
        QVERIFY(writeFile(supplementPathFor(path), writeSupplement(supplement)));
        const QString page = printed(record, "20261216-013302.csv")[0];
        QVERIFY(!page.contains("Doplněk"));
        QVERIFY(page.contains("Extubace"));
        const ReportCharts charts(record, &supplement);
        auto* band = qobject_cast<QCPItemRect*>(charts.chart(1).item(0));
        QVERIFY(band);
        QCOMPARE(band->topLeft->coords().x(), 12.5);
        QCOMPARE(band->bottomRight->coords().x(), 32.5);
    }

    void cutsTheRecordingIntoPagesOfTwoHours_data()
    {
        QTest::addColumn<int>("samples");
        QTest::addColumn<int>("period");
        QTest::addColumn<int>("logRows");
        QTest::addColumn<int>("chartPages");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("lastSpan");
        QTest::newRow("5 minutes at 1 s: fitted to 5 minutes")
            << 300 << 1 << 1 << 1 << 2 << "0:00 – 0:05";
        QTest::newRow("20 minutes at 5 s: fitted to 30 minutes")
            << 240 << 5 << 1 << 1 << 2 << "0:00 – 0:30";
        QTest::newRow("2 hours at 1 s") << 7200 << 1 << 1 << 1 << 2 << "0:00 – 2:00";
        QTest::newRow("2 hours and a sample") << 7201 << 1 << 1 << 2 << 3 << "2:00 – 4:00";
        QTest::newRow("3 hours at 1 s") << 10800 << 1 << 1 << 2 << 3 << "2:00 – 4:00";
        QTest::newRow("3 hours at 5 s") << 2160 << 5 << 1 << 2 << 3 << "2:00 – 4:00";
        QTest::newRow("24 hours at 1 s, full logs")
            << 86400 << 1 << 50 << 12 << 14 << "22:00 – 24:00";
        QTest::newRow("no samples, no rows") << 0 << 5 << 0 << 1 << 2 << "0:00 – 0:05";
    }
    void cutsTheRecordingIntoPagesOfTwoHours()
    {
        QFETCH(int, samples);
        QFETCH(int, period);
        QFETCH(int, logRows);
        QFETCH(int, chartPages);
        QFETCH(int, pages);
        QFETCH(QString, lastSpan);
        const QStringList text = printed(recording(samples, period, logRows), "zaznam.csv");
        QCOMPARE(text.size(), pages);
        for (int page = 0; page < pages; ++page) {
            QVERIFY(hasLine(text[page], QString("Strana %1 z %2$").arg(page + 1).arg(pages)));
            QCOMPARE(text[page].contains("Čas záznamu "), page < chartPages);
        }
        QVERIFY(text[chartPages - 1].contains("Čas záznamu " + lastSpan));

        const QString logs = text.mid(chartPages).join('\n');
        for (int row = 0; row < logRows; ++row) {
            QVERIFY(hasLine(logs, QString(R"(Infuze %1\s+0,5\s.*Fentanyl\s+%1 μg\s)").arg(row)));
        }
        if (logRows == 0)
            QCOMPARE(logs.count("Žádné záznamy"), 2);
    }

    void labelsTheTimeAxisOfEachPageByItsQuarterHours()
    {
        const QStringList pages = printed(recording(10800, 1, 0), "zaznam.csv");
        QCOMPARE(pages.size(), 3);
        for (int page = 0; page < 2; ++page) {
            QStringList labels;
            for (int quarter = 0; quarter <= 8; ++quarter)
                labels << QString("%1:%2")
                              .arg(page * 2 + quarter / 4)
                              .arg(quarter % 4 * 15, 2, 10, QChar('0'));
            // Both charts, each label a word of its own.
            const QString axis = "^ *" + labels.join(" +") + " *$";
            QCOMPARE(
                pages[page].count(QRegularExpression(axis, QRegularExpression::MultilineOption)),
                2);
        }
    }

    void printsTextsAsTyped()
    {
        OperationRecord record = exampleRecord();
        record.ventilation[0] = "SIMV, \"PS\"";
        record.infusions = {{"Ringer, 1/1", "0,5 l", "00:05"},
                            {"Mannitol \"20 %\"", "100 ml", "00:10"},
                            {"Žluťoučký kůň úpěl ďábelské ódy", "1", "00:15"},
                            {"Glukóza\r\nkontinuálně", "50 ml/h", "00:20"},
                            {"jen název"}};
        record.drugs = {{"μg", "Fentanyl", "0,05", "00:05"}, {"mg", "Ketamin", "", "00:10"}};
        const QStringList pages = printed(record, "Novák, Jiří \"JN\".csv");
        QCOMPARE(pages.size(), 2);
        QVERIFY(hasLine(pages[0], R"(Soubor:\s+Novák, Jiří "JN"\.csv)"));
        QVERIFY(hasLine(pages[0], R"(^\s*SIMV, "PS"\s+25)"));
        const QString& logs = pages[1];
        QVERIFY(hasLine(logs, R"(Ringer, 1/1\s+0,5 l\s+00:05\s+μg\s+Fentanyl\s+0,05 μg\s+00:05)"));
        QVERIFY(hasLine(logs, R"(Mannitol "20 %"\s+100 ml\s+00:10\s+mg\s+Ketamin\s+00:10)"));
        QVERIFY(hasLine(logs, R"(Žluťoučký kůň úpěl ďábelské ódy\s+1\s+00:15)"));
        // A typed line break starts a new line within the cell.
        QVERIFY(hasLine(logs, R"(Glukóza\s+50 ml/h\s+00:20)"));
        QVERIFY(hasLine(logs, R"(^\s*kontinuálně\s*$)"));
        QVERIFY(hasLine(logs, R"(^\s*jen název\s*$)"));
        QVERIFY(hasLine(pages[1], R"(^Novák, Jiří "JN"\.csv\s+Strana 2 z 2$)"));
    }

    void drawsTheCurvesInTheWindowsColours()
    {
        RecordReport report(recording(300, 1, 0), "zaznam.csv");
        const QImage page = pageImage(report, 0);
        QVERIFY(!page.isNull());
        // The symbols' fills: HR, SYS, DIA, SpO2, ETCO2.
        for (const QColor& colour : {QColor(0, 0, 255), QColor(255, 0, 0), QColor(128, 128, 128),
                                     QColor(0, 255, 0), QColor(255, 255, 0)}) {
            int pixels = 0;
            for (int y = 0; y < page.height(); ++y) {
                const auto* line = reinterpret_cast<const QRgb*>(page.constScanLine(y));
                pixels += std::count(line, line + page.width(), colour.rgb());
            }
            QVERIFY2(pixels > 100, qPrintable(colour.name()));
        }
    }

    void keepsTheChartsRangesAndPlaceOnEveryPage()
    {
        // The third hour runs far higher than the first two.
        OperationRecord record = recording(10800, 1, 0);
        for (int i = 7200; i < 10800; ++i) {
            record.HR[i] += 100;
            record.ETCO2[i] += 40;
        }
        RecordReport report(record, "zaznam.csv");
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
        bool drawn = false;
        for (int y = 0; y < firstLabels.height() && !drawn; ++y) {
            for (int x = 0; x < firstLabels.width() && !drawn; ++x)
                drawn = qGray(firstLabels.pixel(x, y)) < 100;
        }
        QVERIFY(drawn);
    }

    void refusesAPageItDoesNotHave()
    {
        RecordReport report(exampleRecord(), "zaznam.csv");
        QImage image(100, 100, QImage::Format_RGB32);
        QVERIFY(!report.paintPage(&image, report.pageCount()));
        QVERIFY(!report.paintPage(&image, -1));
    }

    void writesNothingWhereTheOutputCannotBeWritten()
    {
        QTemporaryDir dir;
        const QString blocker = dir.filePath("blocker");
        QVERIFY(writeFile(blocker, "not a folder"));
        const ReportWriteResult result =
            writeReportPdf(exampleRecord(), "zaznam.csv", blocker + "/zaznam.pdf");
        QVERIFY(!result.written);
        QVERIFY(!result.reason.isEmpty());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"blocker"});
    }

private:
    // The pages' text of the record's PDF, written as velmora-report writes it.
    QStringList printed(const OperationRecord& record, const QString& fileName)
    {
        const QString path = dir.filePath("report.pdf");
        const ReportWriteResult result = writeReportPdf(record, dir.filePath(fileName), path);
        if (!result.written) {
            qWarning() << "not written:" << result.reason;
            return {};
        }
        const std::optional<QStringList> pages = pdfPages(path);
        if (!pages)
            qWarning() << "pdftotext (poppler-utils) could not read" << path;
        return pages.value_or(QStringList());
    }

    QTemporaryDir dir;
};

QTEST_MAIN(ReportTest)
#include "tst_report.moc"
