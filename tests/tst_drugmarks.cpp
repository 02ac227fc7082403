// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "record/drugmarks.h"
#include "record/recordreading.h"
#include "record/recordsummary.h"

#include <QtTest>

#include <numeric>

// Checks how the drug and infusion rows of a record become marks with a text and a time, and how
// marks are spread over rows so that they do not overlap. drugMarks is fed either rows with a
// given second each, or a record without full stamps, whose times must be worked out from
// repeating labels. stackLevels gets spans and boxes; its levels are compared with a table and
// then tested against the layout's rules. The metatypes let these vectors travel through the data
// columns to QFETCH, which needs exactly the declared type.
Q_DECLARE_METATYPE(QVector<MarkSpan>)
Q_DECLARE_METATYPE(QVector<KeptClear>)
Q_DECLARE_METATYPE(QVector<DrugMark>)
Q_DECLARE_METATYPE(QVector<LogEntry>)

namespace {

// A drug's fields are unit, drug and dose, an infusion's are name and amount. The last field
// decides inRecord, so fields must not be empty, and a dose of two blanks counts as in the record
// although it gives no mark.
LogEntry logRow(LogEntry::Table table, int row, const QStringList& fields, qint64 seconds)
{
    LogEntry entry;
    entry.table = table;
    entry.row = row;
    entry.fields = fields;
    entry.inRecord = !fields.last().isEmpty();
    entry.stamp.elapsedSeconds = seconds;
    return entry;
}

} // namespace

class DrugMarksTest : public QObject
{
    Q_OBJECT

private slots:
    void marksOfRows_data()
    {
        QTest::addColumn<QVector<LogEntry>>("rows");
        QTest::addColumn<QVector<DrugMark>>("marks");
        const auto drugs = LogEntry::Drugs;
        const auto infusions = LogEntry::Infusions;
        QTest::newRow("drug: drug, dose, unit")
            << QVector<LogEntry>{logRow(drugs, 0, {"mg", "Propofol", "150"}, 4000)}
            << QVector<DrugMark>{DrugMark{DrugMark::Drug, "Propofol 150 mg", 4000}};
        // The blanks around the dose are dropped, and the unit is not added a second time: " 10μg
        // " gives "10μg", not "10μg μg".
        QTest::newRow("dose typed with its unit")
            << QVector<LogEntry>{logRow(drugs, 0, {"μg", "Noradrenalin", " 10μg "}, 5)}
            << QVector<DrugMark>{DrugMark{DrugMark::Drug, "Noradrenalin 10μg", 5}};
        QTest::newRow("infusion: name and amount")
            << QVector<LogEntry>{logRow(infusions, 3, {"Ringer", "500 ml"}, 60)}
            << QVector<DrugMark>{DrugMark{DrugMark::Infusion, "Ringer 500 ml", 60}};
        QTest::newRow("no dose, no mark")
            << QVector<LogEntry>{logRow(drugs, 0, {"mg", "Ephedrin", ""}, 5),
                                 logRow(drugs, 1, {"mg", "Ephedrin", "  "}, 10),
                                 logRow(infusions, 0, {"Ringer", ""}, 15)}
            << QVector<DrugMark>();
        // A selector nobody chose is said, and its unit never read with the dose.
        LogEntry unitShown = logRow(drugs, 0, {"%", "Propofol", "150"}, 20);
        unitShown.unitNeverChosen = true;
        LogEntry drugShown = logRow(drugs, 1, {"mg", "Propofol", "10"}, 30);
        drugShown.drugNeverChosen = true;
        LogEntry neither = logRow(drugs, 2, {"mg", "Propofol", "5 mg"}, 40);
        // The mg of this dose was typed by hand, so it stays in the text even though the unit
        // selector is not read.
        neither.unitNeverChosen = neither.drugNeverChosen = true;
        QTest::newRow("unit or drug nobody chose")
            << QVector<LogEntry>{unitShown, drugShown, neither}
            << QVector<DrugMark>{DrugMark{DrugMark::Drug, "Propofol 150 (jednotka nevybrána)", 20},
                                 DrugMark{DrugMark::Drug, "Propofol 10 mg (lék nevybrán)", 30},
                                 DrugMark{DrugMark::Drug,
                                          "Propofol 5 mg (jednotka nevybrána) (lék nevybrán)", 40}};
        // The rows are given out of order on purpose. Ephedrin at 30 s comes first; at 3700 s the
        // infusion leads, then Propofol of row 0 stands before Serofluran of row 1.
        QTest::newRow("by time, then infusions before drugs, then by row")
            << QVector<LogEntry>{logRow(drugs, 1, {"%", "Serofluran", "2"}, 3700),
                                 logRow(drugs, 0, {"mg", "Propofol", "150"}, 3700),
                                 logRow(infusions, 0, {"Ringer", "500 ml"}, 3700),
                                 logRow(drugs, 2, {"mg", "Ephedrin", "10"}, 30)}
            << QVector<DrugMark>{DrugMark{DrugMark::Drug, "Ephedrin 10 mg", 30},
                                 DrugMark{DrugMark::Infusion, "Ringer 500 ml", 3700},
                                 DrugMark{DrugMark::Drug, "Propofol 150 mg", 3700},
                                 DrugMark{DrugMark::Drug, "Serofluran 2 %", 3700}};
    }
    void marksOfRows()
    {
        QFETCH(QVector<LogEntry>, rows);
        QFETCH(QVector<DrugMark>, marks);
        QCOMPARE(drugMarks(rows), marks);
    }

    // Without the full stamps, labels repeat every hour: each table is read top down, and the
    // marks say that their times are inferred.
    void marksOfRecordWithoutFullStamps()
    {
        OperationRecord record;
        record.ventilation = QStringList{"SIMV", "25", "450", "12", "1:2", "5", "600"};
        // 600 s apart: 00:00, 10:00, …, 50:00, then 00:00 again an hour in.
        for (int sample = 0; sample < 12; ++sample)
            record.timeLabels << QString("%1:00").arg(sample * 10 % 60, 2, 10, QChar('0'));
        // In seconds: Propofol is sample 1, at 600. Ephedrin's 00:00 must come later, so it is
        // sample 6, at 3600, and Novalgin is sample 9, at 5400. Exacyl's 20:00 fits samples 2 and
        // 8, both before 5400, so it falls back to the first, at 1200.
        record.drugs = {{"mg", "Propofol", "150", "10:00"},
                        {"mg", "Ephedrin", "5", "00:00"},    // after 10:00: the second hour's
                        {"mg", "Ephedrin", "", "20:00"},     // no dose
                        {"mg", "Novalgin", "1000", "30:00"}, // 1:30:00
                        {"mg", "Exacyl", "1", "20:00"},      // none after 1:30:00: the first 20:00
                        {"mg", "Propofol", "20", "07:30"}};  // no sample reads so: no mark
        // The infusions start again from the top of the record: 50:00 is sample 5, at 3000 s, and
        // the 10:00 after it is sample 7, at 4200 s. Had they gone on from the last drug, Ringer
        // would land at 6600 s.
        record.infusions = {{"Ringer", "500 ml", "50:00"}, {"Plasmalyte", "1000 ml", "10:00"}};
        // The true at the end of each mark says that its time is inferred.
        const QVector<DrugMark> expected{
            {DrugMark::Drug, "Propofol 150 mg", 600, true},
            {DrugMark::Drug, "Exacyl 1 mg", 1200, true},
            {DrugMark::Infusion, "Ringer 500 ml", 3000, true},
            {DrugMark::Drug, "Ephedrin 5 mg", 3600, true},
            {DrugMark::Infusion, "Plasmalyte 1000 ml", 4200, true},
            {DrugMark::Drug, "Novalgin 1000 mg", 5400, true},
        };
        QCOMPARE(drugMarks(recordOf(record, std::nullopt)), expected);
    }

    // The layout of the dose marks and the events' labels: no two marks of a row overlap, each
    // row keeps its marks in time order, none lies over a box kept clear (the legend), and with
    // a number of rows a mark that finds none free is left out (-1).
    void stacking_data()
    {
        QTest::addColumn<QVector<MarkSpan>>("spans");
        QTest::addColumn<QVector<KeptClear>>("keptClear");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QVector<int>>("levels");
        // Stands for no limit on rows; the test below also checks that leaving out the boxes and
        // the limit means the same.
        const int any = std::numeric_limits<int>::max();
        const QVector<KeptClear> none;
        QTest::newRow("apart: one row") << QVector<MarkSpan>{{0, 50}, {60, 100}, {200, 300}} << none
                                        << any << QVector<int>{0, 0, 0};
        QTest::newRow("touching: one row")
            << QVector<MarkSpan>{{0, 50}, {50, 100}} << none << any << QVector<int>{0, 0};
        // One unit of overlap is enough: 49 lies before the first mark's end at 50, while a start
        // at exactly 50 still shares the row.
        QTest::newRow("overlap: stacked")
            << QVector<MarkSpan>{{0, 50}, {49, 100}} << none << any << QVector<int>{0, 1};
        QTest::newRow("same time: each its own row")
            << QVector<MarkSpan>{{10, 90}, {10, 90}, {10, 90}} << none << any
            << QVector<int>{0, 1, 2};
        // The third mark starts at 70, when row 0 is taken until 100 but row 1 has been free since
        // 60. The fourth starts at 110, and the lowest free row is 0 again.
        QTest::newRow("a freed row is taken again")
            << QVector<MarkSpan>{{0, 100}, {20, 60}, {70, 150}, {110, 130}} << none << any
            << QVector<int>{0, 1, 1, 0};
        // Marks are placed by their left edge, but the levels come back in the order given: the
        // third span starts first and gets row 0.
        QTest::newRow("given in any order") << QVector<MarkSpan>{{49, 100}, {200, 250}, {0, 50}}
                                            << none << any << QVector<int>{1, 0, 0};
        QTest::newRow("none") << QVector<MarkSpan>() << none << any << QVector<int>();
        // The legend at the left over rows 1 and 2.
        const QVector<KeptClear> legend{{{20, 100}, 1, 2}};
        // The second mark finds row 0 taken until 60 and rows 1 and 2 under the legend, so it goes
        // to 3; the third, starting at 50, goes to 4.
        QTest::newRow("crowded at the legend: below it")
            << QVector<MarkSpan>{{10, 60}, {30, 80}, {50, 90}} << legend << any
            << QVector<int>{0, 3, 4};
        QTest::newRow("beside the legend: rows as usual")
            << QVector<MarkSpan>{{100, 160}, {120, 180}, {140, 200}} << legend << any
            << QVector<int>{0, 1, 2};
        // The second mark ends at 20, just where the legend begins, so row 1 is open to it.
        QTest::newRow("touching the legend: beside it")
            << QVector<MarkSpan>{{0, 50}, {0, 20}} << legend << any << QVector<int>{0, 1};
        // At 30 the three rows are held until 60, 70 and 80, so the fourth mark is left out; at 65
        // row 0 is free for the fifth.
        QTest::newRow("crowded events: five in three rows")
            << QVector<MarkSpan>{{0, 60}, {10, 70}, {20, 80}, {30, 90}, {65, 120}} << none << 3
            << QVector<int>{0, 1, 2, -1, 0};
        // The second mark reaches to 200; if it held the row although left out, the third at 150
        // would find no place.
        QTest::newRow("a mark left out takes no room")
            << QVector<MarkSpan>{{0, 100}, {10, 200}, {150, 170}} << none << 1
            << QVector<int>{0, -1, 0};
        // The box covers rows 0 to 3, which are all four rows allowed.
        QTest::newRow("no room above the legend")
            << QVector<MarkSpan>{{30, 60}} << QVector<KeptClear>{{{20, 100}, 0, 3}} << 4
            << QVector<int>{-1};
    }
    void stacking()
    {
        QFETCH(QVector<MarkSpan>, spans);
        QFETCH(QVector<KeptClear>, keptClear);
        QFETCH(int, rows);
        QFETCH(QVector<int>, levels);
        QCOMPARE(stackLevels(spans, keptClear, rows), levels);
        if (keptClear.isEmpty() && rows == std::numeric_limits<int>::max())
            QCOMPARE(stackLevels(spans), levels);
        // In time order, each row's marks follow one another, none over the next or a box.
        QVector<int> order(spans.size());
        // Sorts indexes rather than spans, so that each mark keeps its link to its level; marks
        // with the same left edge stay in the order given.
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return spans[a].left < spans[b].left; });
        // The right edge of the last mark seen in each row. A row without marks reads as -1e9,
        // left of every span in the table.
        QMap<int, double> rowEnds;
        for (const int mark : order) {
            const int row = levels[mark];
            if (row < 0)
                continue;
            QVERIFY(row < rows);
            QVERIFY(rowEnds.value(row, -1e9) <= spans[mark].left);
            rowEnds[row] = spans[mark].right;
            // A box matters only to marks in its rows, and there edges may touch, as they may
            // between marks.
            for (const KeptClear& box : keptClear)
                QVERIFY(row < box.firstRow || row > box.lastRow ||
                        spans[mark].right <= box.span.left || box.span.right <= spans[mark].left);
        }
    }
};

// Only plain values are computed, so no application object is needed.
QTEST_APPLESS_MAIN(DrugMarksTest)
#include "tst_drugmarks.moc"
