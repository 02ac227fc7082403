// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "tests/recordsamples.h"

#include "record/timelabels.h"

#include <QFile>

OperationRecord exampleRecord()
{
    OperationRecord record;
    record.ventilation = QStringList{"SIMV", "25", "450", "12", "1:2", "5", "5"};
    record.timeLabels = QStringList{"00:00", "00:05", "00:10"};
    record.HR = {0, 72, 74};
    record.SYS = {0, 120, 118};
    record.DIA = {0, 80, 79};
    record.SpO2 = {0, 98, 97};
    record.ETCO2 = {0, 35, 36};
    record.infusions = {{"Ringer", "500 ml", "00:05"}};
    record.drugs = {{"mg", "Propofol", "100", "00:05"}};
    return record;
}

const QByteArray exampleBytes = "Rezim,PIP,V1,rr,I:E,PEEP,Obnova\r\n"
                                "SIMV,25,450,12,1:2,5,5\r\n"
                                "Time,HR,HR_SYS,HR_DIA,SpO2,ETCO2\r\n"
                                "00:00,0,0,0,0,0\r\n"
                                "00:05,72,120,80,98,35\r\n"
                                "00:10,74,118,79,97,36\r\n"
                                "Infusion,Dosage,TimeStamp\r\n"
                                "Ringer,500 ml,00:05\r\n"
                                "Unit,Drug,Dosage,TimeStamp\r\n"
                                "mg,Propofol,100,00:05\r\n";

OperationRecord longRecord(int samples, int logRows)
{
    OperationRecord record;
    record.ventilation = exampleRecord().ventilation;
    for (int i = 0; i < samples; ++i) {
        record.timeLabels << timeLabel(i);
        record.HR << 60 + i % 40;
        record.SYS << 100 + i % 50;
        record.DIA << 60 + i % 30;
        record.SpO2 << 90 + i % 10;
        record.ETCO2 << 30 + i % 10;
    }
    for (int i = 0; i < logRows; ++i) {
        record.infusions << QStringList{QString("Infuze %1").arg(i), "0,5", timeLabel(i)};
        record.drugs << QStringList{"μg", "Fentanyl", QString::number(i), timeLabel(i)};
    }
    return record;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

RecordSupplement exampleSupplement(const QString& fileName)
{
    RecordSupplement supplement;
    supplement.recordFileName = fileName;
    supplement.recordSha256 = recordSha256Of(exampleBytes);
    supplement.utcOffsetSeconds = 3600;
    supplement.refreshPeriodSeconds = 5;
    const QDateTime began(QDate(2026, 12, 15), QTime(13, 2), Qt::OffsetFromUTC, 3600);
    supplement.runs = {{0, began}};
    supplement.logEntries = {{1,
                              LogEntry::Infusions,
                              0,
                              {"Ringer", "500 ml"},
                              true,
                              {5, began.addSecs(5)},
                              std::nullopt,
                              false,
                              false},
                             {2,
                              LogEntry::Drugs,
                              0,
                              {"mg", "Propofol", "100"},
                              true,
                              {5, began.addSecs(5)},
                              std::nullopt,
                              false,
                              false}};
    return supplement;
}
