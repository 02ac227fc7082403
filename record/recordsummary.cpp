// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "record/recordsummary.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// Obnova, the refresh period, follows the six ventilator settings.
constexpr int refreshPeriodField = 6;

} // namespace

const QStringList& ventilationCaptions()
{
    static const QStringList captions{"Režim", "PIP", "V1", "rr", "I:E", "PEEP"};
    return captions;
}

QString ventilationText(const QStringList& ventilation)
{
    QStringList parts;
    // The shorter list bounds the loop: a list of seven fields stops before Obnova, and a list of
    // three shows three settings.
    const int shown = std::min(ventilation.size(), ventilationCaptions().size());
    // A setting left empty (rr may be) shows its caption alone.
    for (int i = 0; i < shown; ++i)
        parts << (ventilationCaptions()[i] + ' ' + ventilation[i]).trimmed();
    return parts.join(", ");
}

int refreshPeriod(const OperationRecord& record)
{
    // The size is checked before indexing, so a list that ends before Obnova reads as no period.
    if (record.ventilation.size() <= refreshPeriodField)
        return 0;
    bool isNumber = false;
    const int period = record.ventilation[refreshPeriodField].trimmed().toInt(&isNumber);
    // Text that is no number, zero and a negative number all end as 0: "5" gives 5, "-5" and "x"
    // give 0.
    return isNumber && period > 0 ? period : 0;
}

qint64 recordingSeconds(const OperationRecord& record)
{
    // One factor is widened first so that the product is formed in 64 bits. Without a period the
    // result is 0.
    return qint64(record.timeLabels.size()) * refreshPeriod(record);
}

std::optional<QDateTime> exportTimeFromFileName(const QString& path)
{
    const QString name = QFileInfo(path).completeBaseName();
    // Eight digits, a hyphen and six digits make 15 characters.
    if (name.size() != 15)
        return std::nullopt;
    const QDateTime when = QDateTime::fromString(name, "yyyyMMdd-HHmmss");
    if (!when.isValid())
        return std::nullopt;
    return when;
}

QString doseText(const QString& amount, const QString& unit)
{
    const QString typed = amount.trimmed();
    // The trimmed text serves the test; an amount that needs no unit goes back untrimmed.
    if (typed.isEmpty() || unit.isEmpty() || typed.endsWith(unit))
        return amount;
    return typed + ' ' + unit;
}

QString durationText(qint64 seconds)
{
    const qint64 hours = seconds / 3600;
    const qint64 minutes = seconds / 60 % 60;
    const qint64 rest = seconds % 60;
    // From an hour up the seconds are dropped: 8130 s gives 2 h 15 min, without its remaining 30
    // s.
    if (hours > 0)
        return QString("%1 h %2 min").arg(hours).arg(minutes);
    if (minutes > 0)
        return rest > 0 ? QString("%1 min %2 s").arg(minutes).arg(rest)
                        : QString("%1 min").arg(minutes);
    return QString("%1 s").arg(rest);
}

QString dateTimeText(const QDateTime& when)
{
    return when.toString("d. M. yyyy HH:mm");
}
