// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "record/recordsupplement.h"
#include "recovery/logtables.h"

// The committed rows of the log tables as the supplement holds them: every row with a cell that
// holds an item and a stamp the recording gave it, with its fields, whether the record file holds
// it (as appendLogRows decides) and its stamp.
QVector<LogEntry> supplementLogRows(const LogTables& tables, const RowStamps& rowStamps);
