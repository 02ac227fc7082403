// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "recovery/logtables.h"

bool LogTables::Cell::operator==(const Cell& other) const
{
    return table == other.table && row == other.row && column == other.column && text == other.text;
}

bool LogTables::Selector::operator==(const Selector& other) const
{
    return row == other.row && column == other.column && index == other.index &&
           chosen == other.chosen;
}

bool LogTables::operator==(const LogTables& other) const
{
    return cells == other.cells && selectors == other.selectors;
}
