// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include <QDateTime>

#include <functional>

// The one clock of the program: when a recording began, when each run began, how old the
// monitor's data are, the wall clock over the charts, the export's file name and the recovery
// copy's name all come from it. It gives UTC, which needs no time zone lookup; whoever shows a
// time converts it to local time.
using Clock = std::function<QDateTime()>;

// The program's clock: the system's, unless a test has set another.
QDateTime clockNow();

// Lets a test run the program on a clock of its own; an empty clock gives back the system's.
void setClock(Clock clock);
