// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "recording/supplementbuilder.h"

#include "recording/logentries.h"

namespace {

std::optional<SupplementStamp> localOriginal(const RowStamps& rowStamps,
                                             const std::pair<int, int>& key)
{
    if (!rowStamps.originals.contains(key))
        return std::nullopt;
    return withLocalOffset(rowStamps.originals.value(key));
}

} // namespace

QVector<LogEntry> supplementLogRows(const LogTables& tables, const RowStamps& rowStamps)
{
    QVector<LogEntry> rows;
    const auto infusions = rowsOf<3>(tables, LogTables::Infusions);
    for (auto row = infusions.cbegin(); row != infusions.cend(); ++row) {
        const std::pair<int, int> key(LogTables::Infusions, row.key());
        if (!rowStamps.stamps.contains(key))
            continue;
        const RowCells<3>& cells = row.value();
        LogEntry entry;
        entry.table = LogEntry::Infusions;
        entry.row = row.key();
        entry.fields = QStringList{cells[0].value_or(QString()), cells[1].value_or(QString())};
        entry.inRecord = cells[0] && cells[1];
        entry.stamp = withLocalOffset(rowStamps.stamps.value(key));
        entry.original = localOriginal(rowStamps, key);
        rows.append(entry);
    }
    // A selector set without the user (a recovered table, a program) shows an entry nobody chose.
    QMap<int, std::array<std::optional<int>, 2>> selectors;
    QMap<int, std::array<bool, 2>> chosenByUser;
    for (const LogTables::Selector& selector : tables.selectors) {
        if (selector.column == 0 || selector.column == 1) {
            selectors[selector.row][selector.column] = selector.index;
            chosenByUser[selector.row][selector.column] = selector.chosen;
        }
    }
    const auto drugs = rowsOf<4>(tables, LogTables::Drugs);
    for (auto row = drugs.cbegin(); row != drugs.cend(); ++row) {
        const std::pair<int, int> key(LogTables::Drugs, row.key());
        if (!rowStamps.stamps.contains(key))
            continue;
        const RowCells<4>& cells = row.value();
        const auto chosen = selectors.value(row.key());
        LogEntry entry;
        entry.table = LogEntry::Drugs;
        entry.row = row.key();
        entry.fields =
            QStringList{choice(unitChoices(), chosen[0].value_or(0)),
                        choice(drugChoices(), chosen[1].value_or(0)), cells[2].value_or(QString())};
        entry.inRecord = cells[2].has_value();
        const std::array<bool, 2> byUser = chosenByUser.value(row.key(), {false, false});
        entry.unitNeverChosen = !byUser[0];
        entry.drugNeverChosen = !byUser[1];
        entry.stamp = withLocalOffset(rowStamps.stamps.value(key));
        entry.original = localOriginal(rowStamps, key);
        rows.append(entry);
    }
    // Until the log keeps ids of its own, the entries are numbered in table order.
    for (int i = 0; i < rows.size(); ++i)
        rows[i].id = i + 1;
    return rows;
}
