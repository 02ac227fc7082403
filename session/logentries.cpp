// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "session/logentries.h"

QString choice(const QStringList& choices, int index)
{
    return choices.value(index, choices.first());
}

const QStringList& unitChoices()
{
    static const QStringList units = {"%", "mg", QString::fromUtf8("\u03bcg")};
    return units;
}

const QStringList& drugChoices()
{
    static const QStringList drugs = {
        "Ephedrin",   "Novalgin",  "Noradrenalin", "Exacyl", "Propofol", "Thiopental", "Desfluran",
        "Serofluran", "Isofluran", "O2",           "FiO2",   "N20",      "Vzduch"};
    return drugs;
}
