// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "session/logentries.h"

#include "settings/workstationsettings.h"

namespace {

// The built-in entries, then those the settings add that are not among them already.
QStringList withExtras(QStringList entries, const QString& key)
{
    for (const QString& extra : WorkstationSettings::list(key)) {
        if (!entries.contains(extra))
            entries << extra;
    }
    return entries;
}

} // namespace

QString choice(const QStringList& choices, int index)
{
    return choices.value(index, choices.first());
}

const QStringList& unitChoices()
{
    static const QStringList units =
        withExtras({"%", "mg", QString::fromUtf8("\u03bcg")}, WorkstationSettings::extraUnits);
    return units;
}

const QStringList& drugChoices()
{
    static const QStringList drugs =
        withExtras({"Ephedrin", "Novalgin", "Noradrenalin", "Exacyl", "Propofol", "Thiopental",
                    "Desfluran", "Serofluran", "Isofluran", "O2", "FiO2", "N20", "Vzduch"},
                   WorkstationSettings::extraDrugs);
    return drugs;
}
