// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

class QComboBox;

// Every selector of the program is made through guardSelector, so that nothing the user has not
// aimed at changes a choice: the wheel turns a selector only while it has the keyboard focus (from
// a click or Tab, never from the wheel itself); over any other selector the wheel scrolls what
// holds it, the log table, as it does over the table's cells. A click, the popup and the keyboard
// choose as ever.
//
// The selector also remembers whether the user ever operated it (chose an entry, the shown one
// included), so a shown entry that nobody chose can be told from a chosen one.
void guardSelector(QComboBox* selector);

bool selectorChosen(const QComboBox* selector);
// For a selector put back as it was: the next choice of the user is news again.
void setSelectorChosen(QComboBox* selector, bool chosen);
