// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include <QString>

#include <functional>

class QTableWidget;

// The drug table's amount column shows each dose with its row's unit after it ("100 mg", "2 %",
// "20 μg"), so a dose is never read without its unit. Only the drawing changes: the cell's text,
// which the export writes and the editor opens on, stays the amount as typed. Both windows use it;
// unitOf tells the unit of a row, from the row's selector or from its unit cell.
//
// Every selector in the table also carries its whole text as a tooltip, since the unit column is
// too narrow to show it, and picking another unit redraws the row's dose.
void showDosesWithUnits(QTableWidget* drugTable, std::function<QString(int row)> unitOf);

// The dose of a row as the amount column draws it.
QString shownDose(const QTableWidget* drugTable, int row);
