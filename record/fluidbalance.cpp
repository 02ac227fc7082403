// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "record/fluidbalance.h"

#include "record/dosetotals.h"

#include <cmath>

// Adds up what a record's infusions brought in and what its logged losses took out, and words the
// result in Czech. fluidBalance takes the intake from infusionTotals and the losses from the
// events named in lossMoments; fluidBalanceText then prints the sums with the difference. Amounts
// are in ml throughout, and infusions that are not volumes travel along as text instead of
// entering a sum.
const char* const otherLoss = "Jiná ztráta";

const QStringList& lossMoments()
{
    static const QStringList moments{"Krevní ztráta", "Diuréza", otherLoss};
    return moments;
}

FluidBalance fluidBalance(const QVector<QStringList>& infusions, const QVector<RecordEvent>& events)
{
    FluidBalance balance;
    balance.known = !infusions.isEmpty();
    for (const DoseTotal& total : infusionTotals(infusions)) {
        balance.inMl += total.sum;
        // The row numbers index the same infusions list that infusionTotals was given, so the
        // typed amount can be fetched back from it.
        for (const int row : total.unsummedRows)
            balance.notSummed << total.name + ": " + infusions[row].value(1).trimmed();
    }
    for (const RecordEvent& event : events) {
        if (event.amountMl && lossMoments().contains(event.name)) {
            balance.outMl += *event.amountMl;
            balance.known = true;
        }
    }
    return balance;
}

QString millilitresText(double amount)
{
    return amountText(amount) + " ml";
}

QString signedMillilitresText(double amount)
{
    // The sign is written separately and the number without one, so a loss shows a true minus sign
    // instead of a hyphen, and zero shows none.
    return (amount > 0 ? "+" : amount < 0 ? "−" : "") + millilitresText(std::abs(amount));
}

QString fluidBalanceText(const FluidBalance& balance)
{
    QString text = QString("příjem %1, výdej %2, rozdíl %3")
                       .arg(millilitresText(balance.inMl), millilitresText(balance.outMl),
                            signedMillilitresText(balance.differenceMl()));
    if (!balance.notSummed.isEmpty())
        text += "; nesečteno: " + balance.notSummed.join(", ");
    return text;
}

QString eventLabel(const RecordEvent& event)
{
    const QString label = event.text.isEmpty() ? event.name : event.text;
    return event.amountMl ? label + ' ' + millilitresText(*event.amountMl) : label;
}
