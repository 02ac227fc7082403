// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "session/clock.h"

namespace {

Clock& programClock()
{
    // Built empty on first use, so even static initialisers elsewhere can use it.
    static Clock clock;
    return clock;
}

} // namespace

QDateTime clockNow()
{
    const Clock& clock = programClock();
    // Calling an empty std::function would throw, hence the test.
    return clock ? clock() : QDateTime::currentDateTimeUtc();
}

void setClock(Clock clock)
{
    programClock() = std::move(clock);
}
