// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// What was given of one drug in one unit, or of one infusion, over the whole record.
struct DoseTotal
{
    QString name; // the drug, or the infusion as typed
    QString unit; // the drug's unit; "ml" for an infusion
    double sum = 0;
    int summed = 0; // doses in the sum
    // The log's rows (counted from 0) whose amount is not a number, or for an infusion not a
    // volume, in log order: shown as typed, not summed.
    QVector<int> unsummedRows;
};

// The amount of a dose typed as a plain number, with a decimal comma or point ("0,5", "0.5",
// "100"), optionally followed by the row's unit ("100 mg"); nullopt for anything else.
std::optional<double> doseAmount(const QString& typed, const QString& unit);

// An infusion's amount as a volume in millilitres, typed as a number and "ml" or "l" ("500 ml",
// "0,5 l", "1L"); nullopt for anything else, a bare number or a rate ("50 ml/h") included.
std::optional<double> volumeMillilitres(const QString& typed);

// Per drug and unit, in the order they first appear in the drug log (Unit, Drug, Dosage, …).
// A concentration ("%") is not an amount and is never summed: its rows are all unsummed, and so
// are the rows neverChosen marks, whose drug or unit nobody chose.
QVector<DoseTotal> drugTotals(const QVector<QStringList>& drugs,
                              const QVector<bool>& neverChosen = {});

// Per infusion (its name trimmed), in the order they first appear in the infusion log (Infusion,
// Dosage, …): the volume in ml of the amounts that are volumes.
QVector<DoseTotal> infusionTotals(const QVector<QStringList>& infusions);

// A sum as Czech writes it: a decimal comma, no trailing zeros, no grouping ("1,25", "1500").
QString amountText(double amount);
