// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include <QDateTime>
#include <QRandomGenerator>
#include <QString>

#include <array>
#include <optional>

// One data line of the simulated monitor export, with the values written into fields 1–6
// (heart rate, systolic, diastolic and mean pressure, SpO2, ETCO2); an empty value was written
// as "-".
struct MonitorLine
{
    std::array<std::optional<int>, 6> vitals;
    QString text;
};

// Plays the vital signs of an anaesthetised adult as a monitor's data export writes them:
// values drift slowly, the blood pressure changes only when the cuff measures, and now and then
// a value is missing.
class MonitorSimulator
{
public:
    explicit MonitorSimulator(quint32 seed);

    // The export's header line, ended by CR LF.
    static QString header();

    // The data line measured at the given time; times must not go backwards.
    MonitorLine next(const QDateTime& time);

private:
    std::optional<int> sometimesMissing(double value);
    double drift(double value, double target, double step, double low, double high);
    void measureCuff(const QDateTime& time);

    QRandomGenerator random;
    double heartRate = 68;
    double spo2 = 98.4;
    double etco2 = 37.5;
    double cuffSystolic = 118;
    std::optional<int> systolic;
    std::optional<int> diastolic;
    std::optional<int> meanPressure;
    QDateTime nextCuff;
};

// Appends text to the export file at path, opening and closing it as the monitor does; a new or
// empty file starts with a UTF-8 byte-order mark. On failure returns false and says why in error.
bool appendToExport(const QString& path, const QString& text, QString& error);

// Starts a new export file at path with a UTF-8 byte-order mark and text, as a monitor's export
// begins. A file already at path, whoever wrote it, is left untouched: returns false with
// alreadyThere set. On any other failure returns false and says why in error.
bool createExport(const QString& path, const QString& text, bool& alreadyThere, QString& error);
