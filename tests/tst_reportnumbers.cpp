// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "record/dosetotals.h"
#include "record/recordclock.h"
#include "record/valuetable.h"
#include "tests/recordsamples.h"

#include <QtTest>

// Checks the figures of a printed record: doses and volumes read from typed text, their totals,
// mean arterial pressure, pauses between runs, and vital values taken at time marks. QtTest runs
// each private slot as a test. Where a slot has a partner ending in _data, that one runs first and
// fills a table, and the test body then runs once per row, fetching columns by name. The two
// totals tests instead flatten their results to lines of text and compare whole lists, so order
// counts too. The metatype declarations let optional values travel through those tables.
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// A total as one line: "Propofol mg: 250 in 2, unsummed 3".
QStringList describe(const QVector<DoseTotal>& totals)
{
    QStringList lines;
    for (const DoseTotal& total : totals) {
        QStringList rows;
        for (const int row : total.unsummedRows)
            rows << QString::number(row);
        // The three strings go in with one call, which does not rescan inserted text for place
        // markers. That matters because names and units here can hold a percent sign, as "Glukóza
        // 5 %" does. The later calls then fill the lowest marker left, first %4, then %5.
        lines << QString("%1 %2: %3 in %4, unsummed %5")
                     .arg(total.name, total.unit, amountText(total.sum))
                     .arg(total.summed)
                     .arg(rows.join(' '));
    }
    return lines;
}

} // namespace

class ReportNumbersTest : public QObject
{
    Q_OBJECT

private slots:
    void readsADose_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<std::optional<double>>("amount");
        // Table cells must have exactly the column's type, so a missing amount is a typed empty
        // optional and not std::nullopt.
        const std::optional<double> none;
        QTest::newRow("whole") << "100"
                               << "mg" << std::optional<double>(100);
        QTest::newRow("decimal comma") << "0,5"
                                       << "mg" << std::optional<double>(0.5);
        QTest::newRow("decimal point") << "0.5"
                                       << "mg" << std::optional<double>(0.5);
        QTest::newRow("leading comma") << ",5"
                                       << "mg" << std::optional<double>(0.5);
        QTest::newRow("spaces round it") << " 2 "
                                         << "μg" << std::optional<double>(2);
        QTest::newRow("with its unit") << "100 mg"
                                       << "mg" << std::optional<double>(100);
        QTest::newRow("with its unit, no space") << "0,1μg"
                                                 << "μg" << std::optional<double>(0.1);
        // A dose in another unit is refused, not converted: 100 mg does not become 100000 μg.
        QTest::newRow("another unit") << "100 mg"
                                      << "μg" << none;
        QTest::newRow("a word") << "bolus"
                                << "mg" << none;
        QTest::newRow("empty") << ""
                               << "mg" << none;
        QTest::newRow("two separators") << "1,2,5"
                                        << "mg" << none;
        // An inner space voids the whole entry, so "1 000" is read neither as 1 nor as 1000.
        QTest::newRow("thousands") << "1 000"
                                   << "mg" << none;
        QTest::newRow("negative") << "-5"
                                  << "mg" << none;
        QTest::newRow("exponent") << "1e3"
                                  << "mg" << none;
        QTest::newRow("a range") << "5-10"
                                 << "mg" << none;
    }
    void readsADose()
    {
        QFETCH(QString, typed);
        QFETCH(QString, unit);
        QFETCH(std::optional<double>, amount);
        QCOMPARE(doseAmount(typed, unit), amount);
    }

    void readsAVolume_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<double>>("millilitres");
        const std::optional<double> none;
        QTest::newRow("ml") << "500 ml" << std::optional<double>(500);
        QTest::newRow("ml, no space") << "250ml" << std::optional<double>(250);
        QTest::newRow("mL") << "100 mL" << std::optional<double>(100);
        // Litres are scaled by 1000, so "0,5 l" gives 500.
        QTest::newRow("litres, decimal comma") << "0,5 l" << std::optional<double>(500);
        QTest::newRow("litres, decimal point") << "1.5 L" << std::optional<double>(1500);
        // Unlike a dose, whose unit stands in its own column, a volume carries its unit in the
        // text, so a bare number stays unread.
        QTest::newRow("bare number") << "500" << none;
        QTest::newRow("a rate") << "50 ml/h" << none;
        QTest::newRow("no number") << "ml" << none;
        QTest::newRow("a word") << "kontinuálně" << none;
        QTest::newRow("mg") << "5 mg" << none;
    }
    void readsAVolume()
    {
        QFETCH(QString, typed);
        QFETCH(std::optional<double>, millilitres);
        QCOMPARE(volumeMillilitres(typed), millilitres);
    }

    void sumsDrugsPerDrugAndUnit()
    {
        // Each row is unit, name, amount, time. Totals come in order of first appearance, one per
        // pair of name and unit, so Propofol in μg stands apart from Propofol in mg. Propofol mg
        // adds 100 and 50, while "bolus" leaves row 3 unsummed. Percentages are not added up even
        // when they are readable numbers, hence rows 6 and 7.
        const QVector<QStringList> drugs{
            {"mg", "Propofol", "100", "00:05"},   {"μg", "Fentanyl", "0,05", "00:06"},
            {"mg", "Propofol", "50 mg", "00:10"}, {"mg", "Propofol", "bolus", "00:12"},
            {"μg", "Fentanyl", "0.1", "00:20"},   {"μg", "Propofol", "20", "00:25"},
            {"%", "Desfluran", "6", "00:30"},     {"%", "Desfluran", "4,5", "00:40"},
            {"mg", "Ketamin", "", "00:45"},       {"μg", "Fentanyl", "0,2", "00:50"}};
        const QStringList expected{
            "Propofol mg: 150 in 2, unsummed 3", "Fentanyl μg: 0,35 in 3, unsummed ",
            "Propofol μg: 20 in 1, unsummed ", "Desfluran %: 0 in 0, unsummed 6 7",
            "Ketamin mg: 0 in 0, unsummed 8"};
        QCOMPARE(describe(drugTotals(drugs)), expected);
    }

    void sumsTheVolumesOfEachInfusion()
    {
        // Here the name comes first. "Ringer " with a trailing space joins "Ringer", giving 500 +
        // 500 + 250 = 1250 ml from three rows; the rate in row 3 is left out of the sum but still
        // listed.
        const QVector<QStringList> infusions{
            {"Ringer", "500 ml", "00:05"}, {"Plasmalyte", "1 l", "00:10"},
            {"Ringer ", "0,5 l", "00:20"}, {"Ringer", "50 ml/h", "00:30"},
            {"Glukóza 5 %", "", "00:35"},  {"Ringer", "250ml", "00:40"}};
        const QStringList expected{"Ringer ml: 1250 in 3, unsummed 3",
                                   "Plasmalyte ml: 1000 in 1, unsummed ",
                                   "Glukóza 5 % ml: 0 in 0, unsummed 4"};
        QCOMPARE(describe(infusionTotals(infusions)), expected);
    }

    void writesAmountsAsCzechDoes_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 1500.0 << "1500";
        QTest::newRow("decimal") << 1.25 << "1,25";
        // In binary, 0.1 + 0.2 is slightly above 0.3, and the text must not show that remainder.
        QTest::newRow("binary rest") << 0.1 + 0.2 << "0,3";
        QTest::newRow("zero") << 0.0 << "0";
    }
    void writesAmountsAsCzechDoes()
    {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(amountText(amount), text);
    }

    void computesTheMeanArterialPressure_data()
    {
        QTest::addColumn<int>("systolic");
        QTest::addColumn<int>("diastolic");
        QTest::addColumn<std::optional<int>>("mean");
        // The mean is (systolic + 2 × diastolic) / 3, rounded to the nearest whole number: 280 / 3
        // = 93.3 gives 93, and 281 / 3 = 93.7 in the next row gives 94.
        QTest::newRow("120/80: 93,3") << 120 << 80 << std::optional<int>(93);
        QTest::newRow("121/80: 93,7") << 121 << 80 << std::optional<int>(94);
        QTest::newRow("90/60: 70") << 90 << 60 << std::optional<int>(70);
        // A pressure of 0 stands for a missing reading, so no mean is given.
        QTest::newRow("SYS missing") << 0 << 80 << std::optional<int>();
        QTest::newRow("DIA missing") << 120 << 0 << std::optional<int>();
    }
    void computesTheMeanArterialPressure()
    {
        QFETCH(int, systolic);
        QFETCH(int, diastolic);
        QFETCH(std::optional<int>, mean);
        QCOMPARE(meanArterialPressure(systolic, diastolic), mean);
    }

    void marksAPauseBetweenRunsByTheClock_data()
    {
        QTest::addColumn<qint64>("lateMs"); // the second run's start after the sample it follows
        QTest::addColumn<QString>("mark");
        // The leading 5 is the one refresh period that normally separates two samples; only the
        // time beyond it counts as pause.
        QTest::newRow("12 minutes") << qint64(5 + 12 * 60) * 1000 << "pauza 12 min";
        QTest::newRow("40 s") << qint64(45) * 1000 << "pauza 40 s";
        QTest::newRow("89 min 40 s, to the minute")
            << qint64(5 + 89 * 60 + 40) * 1000 << "pauza 1 h 30 min";
        // 5.4 s is just 0.4 s more than the period, too little to be marked.
        QTest::newRow("at once: no pause") << qint64(5400) << "";
        QTest::newRow("the clock set back: no pause") << qint64(-3600) * 1000 << "";
    }
    void marksAPauseBetweenRunsByTheClock()
    {
        QFETCH(qint64, lateMs);
        QFETCH(QString, mark);
        RecordSupplement supplement;
        supplement.refreshPeriodSeconds = 5;
        const QDateTime start(QDate(2026, 12, 16), QTime(8, 0), Qt::UTC);
        // The first run's last sample, 99, is taken at 8:08:15.
        supplement.runs = {{0, start}, {100, start.addMSecs(99 * 5000 + lateMs)}};
        const QVector<RecordingPause> pauses = recordingPauses(supplement);
        // A failed comparison returns from the slot, so pauses[0] below is reached only when there
        // is one pause.
        QCOMPARE(pauses.size(), mark.isEmpty() ? 0 : 1);
        if (!mark.isEmpty()) {
            // The pause is placed by sample count, 100 samples × 5 s = 500, whatever the clock gap
            // was.
            QCOMPARE(pauses[0].seconds, qint64(500));
            QCOMPARE(pauseText(pauses[0]), mark);
        }
    }

    void takesTheSampleAtOrBeforeEachMark_data()
    {
        QTest::addColumn<int>("samples");
        QTest::addColumn<int>("period");
        QTest::addColumn<QVector<qint64>>("marks");
        QTest::addColumn<QVector<int>>("takenSamples");
        QTest::newRow("no samples") << 0 << 5 << QVector<qint64>{} << QVector<int>{};
        QTest::newRow("29 min 55 s at 5 s: every minute")
            << 359 << 5 << QVector<qint64>{0, 60, 1740} << QVector<int>{0, 12, 348};
        // 360 × 5 s = 1800 s is where the step grows from 60 s to 300 s. The mark at 1800 s is
        // already past the last sample, at 1795 s, so -1 is expected.
        QTest::newRow("30 min at 5 s: every five minutes")
            << 360 << 5 << QVector<qint64>{0, 300, 1500, 1800} << QVector<int>{0, 60, 300, -1};
        // 300 / 7 is 42.9, so the mark takes sample 42, from 294 s, and not the nearer sample 43,
        // from 301 s.
        QTest::newRow("7 s apart: the sample before the mark")
            << 300 << 7 << QVector<qint64>{300, 1800, 2100} << QVector<int>{42, 257, -1};
        QTest::newRow("24 hours at 1 s")
            << 86400 << 1 << QVector<qint64>{86100, 86400} << QVector<int>{86100, -1};
    }
    void takesTheSampleAtOrBeforeEachMark()
    {
        QFETCH(int, samples);
        QFETCH(int, period);
        QFETCH(QVector<qint64>, marks);
        QFETCH(QVector<int>, takenSamples);
        // Each sample's HR is its index + 1, so a row tells which sample it took.
        OperationRecord record = longRecord(samples, 0);
        for (int i = 0; i < samples; ++i)
            record.HR[i] = i + 1;
        const QVector<VitalValues> rows = valuesAtMarks(record, period);
        const qint64 step = valueMarkSeconds(qint64(samples) * period);
        for (int i = 0; i < rows.size(); ++i)
            QCOMPARE(rows[i].seconds, i * step);
        for (int i = 0; i < marks.size(); ++i) {
            // Row i belongs to mark i × step, so the listed marks must be multiples of the step. A
            // mark with -1 must also be the first one without a row, since its row number is
            // compared with the row count.
            const int row = int(marks[i] / step);
            if (takenSamples[i] < 0) {
                QCOMPARE(rows.size(), row); // past the last sample: no row
                continue;
            }
            QVERIFY(row < rows.size());
            QCOMPARE(rows[row].sample, takenSamples[i]);
            QCOMPARE(rows[row].HR, takenSamples[i] + 1);
            QCOMPARE(rows[row].SYS, record.SYS[takenSamples[i]]);
            QCOMPARE(rows[row].ETCO2, record.ETCO2[takenSamples[i]]);
        }
    }
};

QTEST_MAIN(ReportNumbersTest)
#include "tst_reportnumbers.moc"
