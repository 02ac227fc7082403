// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "record/dosetotals.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace {

// Digits with at most one decimal comma or point, nothing else.
std::optional<double> plainNumber(QString text)
{
    // At least one digit has to stand on one side of the separator, so "5,", ",5" and "0.5" read
    // while "," alone, a sign, an exponent or grouped digits such as "1 000" do not.
    static const QRegularExpression number(R"(^(\d+([.,]\d*)?|[.,]\d+)$)");
    text = text.trimmed();
    if (!number.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    // The pattern lets at most one separator through, so swapping the comma for a point is enough
    // for the C locale; "1,500" therefore reads as 1.5, not as 1500.
    const double value = QLocale::c().toDouble(text.replace(',', '.'), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The total of the key, added at the end when it is new.
DoseTotal& totalOf(QVector<DoseTotal>& totals, const QString& name, const QString& unit)
{
    // Name and unit together are the key, compared exactly, so one drug given in "mg" and in "ml"
    // keeps two totals.
    for (DoseTotal& total : totals) {
        if (total.name == name && total.unit == unit)
            return total;
    }
    totals.append(DoseTotal{name, unit, 0, 0, {}});
    // The reference points into the vector and holds only until the next append, so each caller
    // finishes with it before looking up another row.
    return totals.last();
}

void add(DoseTotal& total, std::optional<double> amount, int row)
{
    if (amount) {
        total.sum += *amount;
        ++total.summed;
    } else {
        total.unsummedRows.append(row);
    }
}

} // namespace

std::optional<double> doseAmount(const QString& typed, const QString& unit)
{
    QString text = typed.trimmed();
    // The unit is matched with its case and cut once: "100 mg" in a "mg" row leaves "100 ", which
    // plainNumber trims, while "100 g" stays whole and is no number.
    if (!unit.isEmpty() && text.endsWith(unit))
        text.chop(unit.size());
    return plainNumber(text);
}

std::optional<double> volumeMillilitres(const QString& typed)
{
    // The first group is lazy, so "500 ml" splits into "500" and "ml" rather than "500 m" and "l";
    // the end anchor turns "50 ml/h" away.
    static const QRegularExpression volume(R"(^(.*?)\s*(ml|l)$)",
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = volume.match(typed.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const std::optional<double> amount = plainNumber(match.captured(1));
    if (!amount)
        return std::nullopt;
    // A one-letter unit can only be the litre here, in either case: "0,5 l" gives 0.5 * 1000 =
    // 500.
    return match.captured(2).size() == 1 ? *amount * 1000 : *amount;
}

QVector<DoseTotal> drugTotals(const QVector<QStringList>& drugs, const QVector<bool>& neverChosen)
{
    QVector<DoseTotal> totals;
    for (int row = 0; row < drugs.size(); ++row) {
        const QString unit = drugs[row].value(0);
        DoseTotal& total = totalOf(totals, drugs[row].value(1), unit);
        // value() gives false past the end of neverChosen, so the default empty list marks no row.
        const bool unsummable = unit == "%" || neverChosen.value(row);
        add(total, unsummable ? std::nullopt : doseAmount(drugs[row].value(2), unit), row);
    }
    return totals;
}

QVector<DoseTotal> infusionTotals(const QVector<QStringList>& infusions)
{
    QVector<DoseTotal> totals;
    for (int row = 0; row < infusions.size(); ++row) {
        DoseTotal& total = totalOf(totals, infusions[row].value(0).trimmed(), "ml");
        add(total, volumeMillilitres(infusions[row].value(1)), row);
    }
    return totals;
}

QString amountText(double amount)
{
    // Six decimals hide the binary rest of sums such as 0,1 + 0,2.
    QString text = QString::number(amount, 'f', 6);
    // Six fixed decimals always put a point in the text, so the loop stops there and never eats
    // the zeros of a whole number: "1500.000000" becomes "1500." and then "1500".
    while (text.endsWith('0'))
        text.chop(1);
    if (text.endsWith('.'))
        text.chop(1);
    return text.replace('.', ',');
}
