// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "record/recordsupplement.h"

#include <QMap>
#include <QString>
#include <QVector>

#include <utility>

// The infusion and drug tables of a recording as the window holds them, so they can be put back
// exactly: every cell that holds an item (an item with an empty text counts, as it does for the
// export), time stamps included, and every selector of the drug table that is not at its first
// entry or that the user chose.
struct LogTables
{
    enum Table
    {
        Infusions = 1,
        Drugs = 2
    };

    struct Cell
    {
        int table = Infusions;
        int row = 0;
        int column = 0;
        QString text;
        bool operator==(const Cell& other) const;
    };

    // In the drug table: column 0 is the unit selector, column 1 the drug selector. A selector
    // the user never operated shows its entry without anyone having chosen it; a selector left
    // out was neither moved nor chosen.
    struct Selector
    {
        int row = 0;
        int column = 0;
        int index = 0;
        bool chosen = false;
        bool operator==(const Selector& other) const;
    };

    QVector<Cell> cells;
    QVector<Selector> selectors;

    bool operator==(const LogTables& other) const;
    bool operator!=(const LogTables& other) const { return !(*this == other); }
};

// The full stamps the recording gave the rows of the log tables, by (table, row) as LogTables
// numbers them; a row's original is the stamp it had before a correction.
struct RowStamps
{
    QMap<std::pair<int, int>, SupplementStamp> stamps;
    QMap<std::pair<int, int>, SupplementStamp> originals;

    bool operator==(const RowStamps& other) const
    {
        return stamps == other.stamps && originals == other.originals;
    }
};
