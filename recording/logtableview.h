// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "record/logbook.h"

#include <functional>

class QObject;
class QTableWidget;

// The recording window's log tables as a view of the session's log book. Every cell committed, row
// made current and selector moved or chosen is sent as one change; what the log book holds is
// shown back, the stamps too, without sending anything. In both tables the time stamp is the last
// column, and only the drug table has selectors. A change the log book does not take (one
// refused, or an amendment of a signed record given no reason) is undone on screen: the row shows
// again what the log book holds.
class LogTableView
{
public:
    // A change sent gives whether the log book took it.
    using Send = std::function<bool(const LogChange& change)>;

    // Watches the tables as the window builds them; the connections live as long as context. log
    // is the log book the changes go to.
    LogTableView(QTableWidget* infusions, QTableWidget* drugs, QObject* context, const LogBook& log,
                 Send send);

    // Shows the entry in its row as the log book holds it, touching only what differs.
    void show(const LogBookEntry& entry);

private:
    void watchSelectors(QObject* context);
    // Sends the change; the row shows what the log book holds when it is not taken.
    void sendOrUndo(const LogChange& change);
    // Shows the row as the log book holds it, its typed cells that the log book lacks emptied.
    void showLogged(LogEntry::Table table, int row);

    QTableWidget* infusions;
    QTableWidget* drugs;
    const LogBook& log;
    Send send;
    // While the log book is being shown, the tables' own signals are not news to it.
    bool showing = false;
    // A person is operating a selector: the entry it comes to show is chosen.
    bool operating = false;
};
