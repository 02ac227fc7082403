// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "record/timelabels.h"

#include <QtTest>

// Checks that timeLabel writes seconds as minutes and seconds and starts again at each full hour.
// The rows around the hour show the wrap: 3598 + 7 = 3605 s is 5 s past it and reads "00:05", and
// a day plus 61 s reads "01:01".
class TimeLabelsTest : public QObject
{
    Q_OBJECT

private slots:
    void label_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("label");
        QTest::newRow("start") << qint64(0) << "00:00";
        QTest::newRow("first 5 s tick") << qint64(5) << "00:05";
        QTest::newRow("9th tick of 7 s") << qint64(63) << "01:03";
        QTest::newRow("last second of the hour") << qint64(3599) << "59:59";
        QTest::newRow("720 ticks of 5 s wrap") << qint64(3600) << "00:00";
        QTest::newRow("after 59:58 at 7 s") << qint64(3598 + 7) << "00:05";
        QTest::newRow("a day") << qint64(86400 + 61) << "01:01";
    }
    void label()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, label);
        QCOMPARE(timeLabel(seconds), label);
    }
};

QTEST_APPLESS_MAIN(TimeLabelsTest)
#include "tst_timelabels.moc"
