// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

class QTableWidget;

// Marks what in a row of the recording window's drug table wants a second look (entrymark.h):
//  - once an amount is typed, each unit or drug selector of the row that nobody chose, since the
//    row is recorded with whatever it shows; operating the selector, even choosing the entry it
//    shows, takes the mark away;
//  - an amount that is no plain dose (dosecheck.h), with the reason as the cell's tooltip.
// Only marks: the table keeps what is typed and shown, and the record writes it unchanged.
void markDrugRows(QTableWidget* drugTable);
