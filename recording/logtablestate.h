// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "recovery/logtables.h"

#include <functional>

class QObject;
class QTableWidget;

// The recording window's log tables taken down for the recovery copy and put back from it. In both
// tables the time stamp is the last column, and only the drug table has selectors.

LogTables logTablesOf(const QTableWidget* infusions, const QTableWidget* drugs);

// Fills tables as the window builds them; cells and selectors that do not fit are left out.
void restoreLogTables(QTableWidget* infusions, QTableWidget* drugs, const LogTables& tables);

// Calls `changed` whenever a cell is committed or stamped, or a selector is moved.
void watchLogTables(QTableWidget* infusions, QTableWidget* drugs, QObject* context,
                    const std::function<void()>& changed);
