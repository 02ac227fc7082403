// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include <QMap>
#include <QString>

// A long recording driven tick by tick through the real recording window, against a monitor
// export rewritten before every tick, with log edits, pauses and exports along the way.
struct SoakOptions
{
    int ticks = 86400;       // at a 1 s period, one day
    int exportEvery = 3600;  // ticks between exports
    quint32 seed = 20261215; // of the monitor feed and the user's actions
    QString workingDirectory;
};

struct SoakFigures
{
    qint64 ticks = 0;
    qint64 exports = 0;
    qint64 pauses = 0;  // by a header-only export, Stop or Export
    qint64 resumes = 0; // Start presses while paused, also those that paused again at once
    qint64 logEdits = 0;
    qint64 invariantsChecked = 0;
    QMap<QString, qint64> monitorVersions; // by kind
    QString failure;                       // the first invariant broken; empty when none was
};

// Runs in options.workingDirectory, which becomes the current directory meanwhile. Stops at the
// first broken invariant.
SoakFigures runSoak(const SoakOptions& options);
