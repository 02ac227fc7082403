// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "recording/logentries.h"

#include <QMap>

#include <array>
#include <optional>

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

void appendLogRows(OperationRecord& record, const LogTables& tables)
{
    const auto infusions = rowsOf<3>(tables, LogTables::Infusions);
    for (const RowCells<3>& cells : infusions) {
        if (cells[0] && cells[1])
            record.infusions.append({*cells[0], *cells[1], cells[2].value_or(QString())});
    }
    QMap<int, std::array<int, 2>> selectors;
    for (const LogTables::Selector& selector : tables.selectors) {
        if (selector.column == 0 || selector.column == 1)
            selectors[selector.row][selector.column] = selector.index;
    }
    const auto drugs = rowsOf<4>(tables, LogTables::Drugs);
    for (auto row = drugs.cbegin(); row != drugs.cend(); ++row) {
        const RowCells<4>& cells = row.value();
        if (!cells[2])
            continue;
        const std::array<int, 2> chosen = selectors.value(row.key(), {0, 0});
        record.drugs.append({choice(unitChoices(), chosen[0]), choice(drugChoices(), chosen[1]),
                             *cells[2], cells[3].value_or(QString())});
    }
}
