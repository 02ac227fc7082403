// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "tests/soak/soak.h"

#include <QTemporaryDir>
#include <QtTest>

// A short stretch of the day-long soak that scripts/soak runs: every invariant, on a few seeds.
class SoakTest : public QObject
{
    Q_OBJECT

private slots:
    void recordingSurvivesABrokenMonitorExport_data()
    {
        // Each seed is a row of its own, so one failing seed is reported by name and the others
        // still run.
        QTest::addColumn<quint32>("seed");
        QTest::newRow("seed 1") << 1u;
        QTest::newRow("seed 2") << 2u;
        QTest::newRow("seed 20261215") << 20261215u;
    }
    void recordingSurvivesABrokenMonitorExport()
    {
        QFETCH(quint32, seed);
        QTemporaryDir workingDirectory;
        QVERIFY(workingDirectory.isValid());
        SoakOptions options;
        options.ticks = 400;
        options.exportEvery = 100;
        options.seed = seed;
        // The folder and all that the soak writes there go when this object leaves scope, so no
        // seed finds another's files.
        options.workingDirectory = workingDirectory.path();

        const SoakFigures figures = runSoak(options);

        QVERIFY2(figures.failure.isEmpty(), qPrintable(figures.failure));
        QCOMPARE(figures.ticks, qint64(400));
        // 400 ticks with an export every 100 make 400 / 100 = 4.
        QCOMPARE(figures.exports, qint64(4));
        // Strictly more, so pauses that merely match the exports one for one do not pass.
        QVERIFY(figures.pauses > figures.exports);
        QVERIFY(figures.logEdits > 0);
        const QStringList kinds{"data", "header", "half-written", "garbage", "missing", "empty"};
        // Equal counts here and a hit for each name below rule out both an unlisted kind and one
        // that never came up.
        QCOMPARE(figures.monitorVersions.keys().size(), kinds.size());
        for (const QString& kind : kinds)
            QVERIFY2(figures.monitorVersions.value(kind) > 0, qPrintable(kind));
    }
};

QTEST_MAIN(SoakTest)
#include "tst_soak.moc"
