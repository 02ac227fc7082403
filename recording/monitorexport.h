// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include <QByteArray>
#include <QString>

// The newest reading of the monitor's data export, as whole numbers; 0 stands for a missing value.
struct MonitorReading
{
    int HR = 0;
    int SYS = 0;
    int DIA = 0;
    int SpO2 = 0;
    int ETCO2 = 0;

    bool operator==(const MonitorReading& other) const
    {
        return HR == other.HR && SYS == other.SYS && DIA == other.DIA && SpO2 == other.SpO2 &&
               ETCO2 == other.ETCO2;
    }
};

// What the last line of the export says. A header-only export has no measurement yet; its reading
// is all zeros. A missing, empty or unreadable export, or a line caught half written, gives zeros
// too, but is no header.
struct MonitorRead
{
    bool headerOnly = false;
    MonitorReading reading;
};

// The reading of an export whose whole contents are given.
MonitorRead readMonitorExportContents(const QByteArray& contents);

// The reading of the export file at path. Only the end of the file is read, so a tick costs the
// same for an export of a few lines as for one of hundreds of megabytes.
MonitorRead readMonitorExport(const QString& path);
