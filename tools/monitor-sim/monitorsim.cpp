// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "tools/monitor-sim/monitorsim.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// A column after ETCO2: a measured decimal value (base ± spread) or, with decimals < 0, a
// parameter this monitor has no module for, always "-".
struct ExtraColumn
{
    const char* name;
    double base;
    // Largest deviation either way before rounding.
    double spread;
    // Digits after the decimal point.
    int decimals;
};

// header() and next() both walk this table, so its order is the column order and names stay lined
// up with values.
constexpr ExtraColumn extraColumns[] = {
    {"FI_CO2", 0.3, 0.2, 1},    {"Resp_Rate", 12, 0.3, 1},   {"Temp_1", 36.4, 0.1, 1},
    {"Temp_2", 0, 0, -1},       {"ET_O2", 45, 1.5, 1},       {"FI_O2", 50, 0.5, 1},
    {"ET_N2O", 0, 0, -1},       {"FI_N2O", 0, 0, -1},        {"ET_AA", 1.8, 0.1, 2},
    {"FI_AA", 2.2, 0.1, 2},     {"MAC", 0.9, 0.05, 2},       {"ST_I", 0, 0, -1},
    {"ST_II", 0, 0, -1},        {"ST_III", 0, 0, -1},        {"ST_aVR", 0, 0, -1},
    {"ST_aVL", 0, 0, -1},       {"ST_aVF", 0, 0, -1},        {"ST_V", 0, 0, -1},
    {"Art_Systolic", 0, 0, -1}, {"Art_Diastolic", 0, 0, -1}, {"Art_Mean", 0, 0, -1},
    {"CVP_Mean", 0, 0, -1},     {"PA_Systolic", 0, 0, -1},   {"PA_Diastolic", 0, 0, -1},
    {"PA_Mean", 0, 0, -1},      {"PCWP", 0, 0, -1},          {"Cardiac_Output", 0, 0, -1},
    {"Ppeak", 18, 1, 1},        {"Pplat", 15, 0.8, 1},       {"PEEP", 5, 0.2, 1},
    {"TV_Exp", 480, 15, 1},     {"TV_Insp", 500, 10, 1},     {"MV_Exp", 5.8, 0.2, 2},
    {"Compliance", 45, 2, 1},   {"BIS", 0, 0, -1},           {"EMG", 0, 0, -1},
    {"SQI", 0, 0, -1},
};

// A cuff measures every few minutes; a failed one is retried soon.
constexpr qint64 cuffInterval = 180;
// In seconds, like cuffInterval.
constexpr qint64 cuffRetry = 30;
// One measurement in twenty fails on average.
constexpr double cuffFailure = 0.05;
// Chance that a continuously measured value is missing from one line (a probe artefact).
constexpr double dropout = 0.015;

// Only an empty value becomes "-"; a zero is written as "0".
QString field(const std::optional<int>& value)
{
    return value ? QString::number(*value) : QStringLiteral("-");
}

// Expects a file already open for writing. The flush brings out an error such as a full disk here,
// where it can still be reported, rather than when the file closes.
bool writeToExport(QFile& file, const QString& text, QString& error)
{
    QByteArray bytes = text.toUtf8();
    // Must be asked before writing. The mark joins the same byte array, so the length check below
    // covers it as well.
    if (file.size() == 0)
        bytes.prepend("\xEF\xBB\xBF");
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        error = file.errorString();
        return false;
    }
    return true;
}

} // namespace

MonitorSimulator::MonitorSimulator(quint32 seed) : random(seed) {}

QString MonitorSimulator::header()
{
    // After Time, these names stand in the order of MonitorLine::vitals; change both together.
    QStringList names{"Time",      "ECG_HR", "NIBP_Systolic", "NIBP_Diastolic",
                      "NIBP_Mean", "SpO2",   "ET_CO2"};
    for (const ExtraColumn& column : extraColumns)
        names << QString::fromLatin1(column.name);
    return names.join(',') + QStringLiteral("\r\n");
}

MonitorLine MonitorSimulator::next(const QDateTime& time)
{
    // The order of the random draws is part of what a seed repeats: moving or adding one changes
    // all later values of a seeded run.
    heartRate = drift(heartRate, 68, 1.0, 52, 96);
    spo2 = drift(spo2, 98.4, 0.4, 95, 100);
    etco2 = drift(etco2, 37.5, 0.4, 35, 40);
    // nextCuff is invalid until the first measurement, so the first line always measures. After a
    // success at 10:00:00 the next one falls on the first line at or after 10:03:00, and lines
    // between repeat the last pressures.
    if (!nextCuff.isValid() || time >= nextCuff)
        measureCuff(time);

    MonitorLine line;
    // The pressures skip sometimesMissing: one cuff measurement gives all three or none.
    line.vitals = {
        sometimesMissing(heartRate), systolic, diastolic, meanPressure, sometimesMissing(spo2),
        sometimesMissing(etco2)};
    QStringList fields{time.toString(QStringLiteral("dd-MM-yyyy HH:mm:ss"))};
    for (const std::optional<int>& value : line.vitals)
        fields << field(value);
    for (const ExtraColumn& column : extraColumns) {
        if (column.decimals < 0) {
            fields << QStringLiteral("-");
            continue;
        }
        // The factor runs from -1 to just under 1. For Ppeak a draw of 0.75 gives 18 + 1 * 0.5 =
        // 18.5.
        const double value = column.base + column.spread * (2 * random.generateDouble() - 1);
        fields << QString::number(value, 'f', column.decimals);
    }
    line.text = fields.join(',') + QStringLiteral("\r\n");
    return line;
}

// Only the written value goes missing; the drifting one is kept, so the next line carries on from
// it.
std::optional<int> MonitorSimulator::sometimesMissing(double value)
{
    if (random.generateDouble() < dropout)
        return std::nullopt;
    return int(std::lround(value));
}

// A step of a random walk pulled gently back to its target, so values wander but stay plausible.
double MonitorSimulator::drift(double value, double target, double step, double low, double high)
{
    // A heart rate of 78 with target 68 is pulled by 0.05 * -10 to 77.5, then moved by up to 1.0
    // either way.
    value += 0.05 * (target - value) + step * (2 * random.generateDouble() - 1);
    return std::clamp(value, low, high);
}

// A failure clears all three pressures, so lines show "-" until the retry. cuffSystolic is kept,
// and the next success drifts on from there.
void MonitorSimulator::measureCuff(const QDateTime& time)
{
    if (random.generateDouble() < cuffFailure) {
        systolic = diastolic = meanPressure = std::nullopt;
        nextCuff = time.addSecs(cuffRetry);
        return;
    }
    cuffSystolic = drift(cuffSystolic, 118, 6, 95, 145);
    // A systolic value of 118 gives 70.8, varied by up to 4 either way.
    const double dia =
        std::clamp(0.6 * cuffSystolic + 4 * (2 * random.generateDouble() - 1), 50.0, 90.0);
    systolic = int(std::lround(cuffSystolic));
    diastolic = int(std::lround(dia));
    // Worked out from the rounded values, so the three written fields agree: 118 and 71 give 260 /
    // 3, rounded to 87. The 2.0 keeps the division from cutting off the fraction.
    meanPressure = int(std::lround((*systolic + 2.0 * *diastolic) / 3));
    nextCuff = time.addSecs(cuffInterval);
}

// The file closes when the local QFile goes out of scope, on failure as well.
bool appendToExport(const QString& path, const QString& text, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        error = file.errorString();
        return false;
    }
    return writeToExport(file, text, error);
}

bool createExport(const QString& path, const QString& text, bool& alreadyThere, QString& error)
{
    QFile file(path);
    // NewOnly checks and creates in one step, so a file that turns up meanwhile is not written.
    alreadyThere = false;
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        const QFileInfo there(path);
        // Opening can fail for other reasons too, so this tells an existing file from, say, a
        // folder without write permission. A directory of that name counts as an ordinary failure.
        alreadyThere = there.exists() && !there.isDir();
        error = file.errorString();
        return false;
    }
    return writeToExport(file, text, error);
}
