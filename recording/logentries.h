// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "record/operationrecord.h"
#include "recovery/logtables.h"

#include <QMap>
#include <QStringList>

#include <array>
#include <optional>

// What the drug table offers and which logged rows a record holds.

// The unit selector's entries, "%", "mg" and "μg", in the order they are offered.
const QStringList& unitChoices();
// The drug selector's thirteen entries, in the order they are offered.
const QStringList& drugChoices();

// Appends the rows the tables hold to the record, each table from the top: an infusion row once
// its name and amount cells hold items, a drug row once its amount cell does (an item emptied
// again still counts). Selectors are read as they stand, and the unit is written as it shows.
void appendLogRows(OperationRecord& record, const LogTables& tables);

// A table row's cells, column by column; a cell without an item is empty.
template <int columns> using RowCells = std::array<std::optional<QString>, columns>;

template <int columns> QMap<int, RowCells<columns>> rowsOf(const LogTables& tables, int table)
{
    QMap<int, RowCells<columns>> rows;
    for (const LogTables::Cell& cell : tables.cells) {
        if (cell.table == table && cell.column >= 0 && cell.column < columns)
            rows[cell.row][cell.column] = cell.text;
    }
    return rows;
}

// The entry a selector at index shows; the first for an index it does not have.
QString choice(const QStringList& choices, int index);
