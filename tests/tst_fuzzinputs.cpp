// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "tests/fuzz/fuzzchecks.h"

#include <QDir>
#include <QFile>
#include <QtTest>

// Replays the fuzz targets' seeds and every input that once failed them, so the normal and the
// sanitized suite keep guarding what fuzzing found.
class FuzzInputsTest : public QObject
{
    Q_OBJECT

private slots:
    void inputsPassTheirChecks_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("path");
        int inputs = 0;
        for (const QString& target :
             {QString("monitorexport"), QString("record"), QString("supplement")}) {
            for (const QString& kind : {QString("seeds"), QString("regressions")}) {
                const QDir folder(QString(VELMORA_FUZZ_INPUTS "/%1/%2").arg(kind, target));
                for (const QFileInfo& file : folder.entryInfoList(QDir::Files, QDir::Name)) {
                    const QString name = kind + "/" + target + "/" + file.fileName();
                    QTest::newRow(qPrintable(name)) << target << file.filePath();
                    ++inputs;
                }
            }
        }
        QVERIFY2(inputs > 0, "no fuzz inputs found under " VELMORA_FUZZ_INPUTS);
    }
    void inputsPassTheirChecks()
    {
        QFETCH(QString, target);
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const QString failure = target == "monitorexport" ? checkMonitorExport(bytes)
                                : target == "record"      ? checkRecordRoundTrip(bytes)
                                                          : checkSupplementRoundTrip(bytes);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

QTEST_GUILESS_MAIN(FuzzInputsTest)
#include "tst_fuzzinputs.moc"
