// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "record/recordsummary.h"
#include "tests/recordsamples.h"

#include <QtTest>

// Checks the short Czech texts made from an operation record: the ventilation settings, the length
// of the recording, a dose, and the export time taken from a file name. Qt Test fills a table in
// each _data slot and then runs the slot of the same name once for each row, so a column name has
// to match its QFETCH. No test keeps state for another, so their order does not matter.
class RecordSummaryTest : public QObject
{
    Q_OBJECT

private slots:
    void ventilationWithCaptions()
    {
        QCOMPARE(ventilationText(exampleRecord().ventilation),
                 "Režim SIMV, PIP 25, V1 450, rr 12, I:E 1:2, PEEP 5");
        // A list that stops early ends the text there, while an empty value inside the list keeps
        // its caption: the fourth value below is empty and still gives "rr". The seventh value,
        // the sampling period, is not part of the text.
        QCOMPARE(ventilationText({"PCV", "20"}), "Režim PCV, PIP 20");
        QCOMPARE(ventilationText({"PCV", "20", "400", "", "1:2", "5", "5"}),
                 "Režim PCV, PIP 20, V1 400, rr, I:E 1:2, PEEP 5");
    }

    void length_data()
    {
        QTest::addColumn<QString>("period");
        QTest::addColumn<int>("samples");
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        // The length is samples times period, here 3 x 5 = 15 s.
        QTest::newRow("example") << "5" << 3 << qint64(15) << "15 s";
        QTest::newRow("period typed with spaces") << " 5 " << 3 << qint64(15) << "15 s";
        QTest::newRow("whole minutes") << "5" << 24 << qint64(120) << "2 min";
        QTest::newRow("minutes and seconds") << "5" << 150 << qint64(750) << "12 min 30 s";
        // 8100 s is 2 x 3600 + 15 x 60. From an hour up the minutes stay even when they are 0, as
        // the next row shows, whereas whole minutes drop their seconds.
        QTest::newRow("hours") << "1" << 8100 << qint64(8100) << "2 h 15 min";
        QTest::newRow("a day") << "1" << 86400 << qint64(86400) << "24 h 0 min";
        QTest::newRow("period not a number") << "x" << 3 << qint64(0) << "0 s";
        QTest::newRow("period zero") << "0" << 3 << qint64(0) << "0 s";
    }
    void length()
    {
        QFETCH(QString, period);
        QFETCH(int, samples);
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        OperationRecord record = longRecord(samples, 0);
        // Index 6 holds the sampling period as typed text, so the list needs at least seven
        // entries here.
        record.ventilation[6] = period;
        QCOMPARE(recordingSeconds(record), seconds);
        QCOMPARE(durationText(recordingSeconds(record)), text);
    }

    void lengthWithoutSettings()
    {
        OperationRecord record = exampleRecord();
        // With no entry at index 6 the length has to come out as 0.
        record.ventilation.clear();
        QCOMPARE(recordingSeconds(record), qint64(0));
    }

    void dose_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("shown");
        QTest::newRow("amount and unit") << "100"
                                         << "mg"
                                         << "100 mg";
        QTest::newRow("decimal comma") << "0,5"
                                       << "μg"
                                       << "0,5 μg";
        QTest::newRow("spaces around") << " 2 "
                                       << "%"
                                       << "2 %";
        // The unit is added only when the amount does not carry it yet.
        QTest::newRow("unit already typed") << "100 mg"
                                            << "mg"
                                            << "100 mg";
        QTest::newRow("no amount") << ""
                                   << "mg"
                                   << "";
        QTest::newRow("no unit") << "100"
                                 << ""
                                 << "100";
    }
    void dose()
    {
        QFETCH(QString, amount);
        QFETCH(QString, unit);
        QFETCH(QString, shown);
        QCOMPARE(doseText(amount, unit), shown);
    }

    void exportTime_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shown");
        QTest::newRow("export name") << "Export/20261216-013302.csv"
                                     << "16. 12. 2026 01:33";
        QTest::newRow("absolute path") << "/data/20261216-103200.csv"
                                       << "16. 12. 2026 10:32";
        QTest::newRow("other extension") << "20261216-103200.CSV"
                                         << "16. 12. 2026 10:32";
        QTest::newRow("other name") << "Export/operace.csv"
                                    << "";
        QTest::newRow("no hyphen") << "Export/20261216103200.csv"
                                   << "";
        // The digits have the right form, but month 13 and day 32 make no real date.
        QTest::newRow("no such day") << "Export/20261332-103200.csv"
                                     << "";
        QTest::newRow("suffix") << "Export/20261216-103200-kopie.csv"
                                << "";
    }
    void exportTime()
    {
        QFETCH(QString, path);
        QFETCH(QString, shown);
        const std::optional<QDateTime> when = exportTimeFromFileName(path);
        // An empty optional becomes an empty string, so refused names share the text column with
        // those that are read. Seconds are dropped: 013302 gives 01:33.
        QCOMPARE(when ? dateTimeText(*when) : QString(), shown);
    }
};

QTEST_APPLESS_MAIN(RecordSummaryTest)
#include "tst_recordsummary.moc"
