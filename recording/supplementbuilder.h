// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "record/recordsupplement.h"
#include "recovery/logtables.h"

#include <QMap>
#include <utility>

// The committed rows of the log tables as the supplement holds them: every row with a cell that
// holds an item and a stamp the recording gave it, with its fields, whether the record file holds
// it (as appendLogRows decides) and its stamp. stamps are by (table, row); a row's original is
// the stamp it had before a correction.
struct RowStamps
{
    QMap<std::pair<int, int>, SupplementStamp> stamps;
    QMap<std::pair<int, int>, SupplementStamp> originals;
};
QVector<SupplementLogRow> supplementLogRows(const LogTables& tables, const RowStamps& rowStamps);

// The stamp's clock time in local time with the offset from UTC it had then, as the file holds it.
SupplementStamp withLocalOffset(const SupplementStamp& stamp);
