// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "record/recordsupplement.h"

#include <QString>
#include <QStringList>
#include <QVector>

// The losses of fluid the recording logs as moments with the amount lost in ml; "Jiná ztráta" asks
// for a text of its own as well.
const QStringList& lossMoments();
extern const char* const otherLoss;

// What went in and out over the whole record, in ml: in, the infusions whose amounts are volumes
// (ml or l, as the infusion totals sum them); out, every loss logged. What could not be summed is
// listed as typed ("Ringer: bolus").
struct FluidBalance
{
    double inMl = 0;
    double outMl = 0;
    QStringList notSummed;

    double differenceMl() const { return inMl - outMl; }
    // Whether the record holds anything of it: a logged infusion or a loss.
    bool known = false;
};

// infusions are the infusion log's rows (Infusion, Dosage, …).
FluidBalance fluidBalance(const QVector<QStringList>& infusions,
                          const QVector<RecordEvent>& events);

// "příjem 1500 ml, výdej 350 ml, rozdíl +1150 ml", with "; nesečteno: …" when something was not
// summed.
QString fluidBalanceText(const FluidBalance& balance);

// An amount of ml as the record shows it ("350 ml"), and a difference with its sign ("+1150 ml").
QString millilitresText(double amount);

// The short label of an event, as the charts and the audit trail name it: the moment's name, or
// what was typed for "Jiná…", and the amount of a loss ("Krevní ztráta 350 ml").
QString eventLabel(const RecordEvent& event);
QString signedMillilitresText(double amount);
