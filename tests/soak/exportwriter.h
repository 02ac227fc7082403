// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "recording/monitorexport.h"

#include <QByteArray>
#include <QString>

#include <random>

// Rewrites the monitor export the way the monitor's capture tool, a crash of it or a broken disk
// may leave it, and knows what every version it writes must read as. Seeded, so a soak repeats.
class ExportWriter
{
public:
    explicit ExportWriter(quint32 seed);

    // Writes the next version of the export at path, or removes the file, and returns the reading
    // that version must give.
    MonitorRead writeNext(const QString& path);

    // What the last version was, for the figures: "data", "header", "half-written", ...
    QString lastKind() const { return kind; }

private:
    int number(int from, int to);
    bool chance(int percent) { return number(1, 100) <= percent; }
    QByteArray lineBreak();
    QByteArray headerLine();
    QByteArray dataLine(MonitorReading& expected);
    QByteArray valueField(int& expected);
    QByteArray garbageLine();
    QByteArray earlierLines();

    std::mt19937 random;
    QString kind;
};
