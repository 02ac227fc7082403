// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

// The monitor's data export, AS3DataExport.csv, newest line last; only the file feed
// (filemonitorfeed.h) reads it.

#include "session/monitorfeed.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// Why a read gave no measurement, or only part of one.
enum class MonitorFault
{
    None,
    Missing,        // there is no export file
    Unreadable,     // the file is there but cannot be opened or read, or a folder stands there
    NotAFile,       // a pipe, a device or the like stands there: never opened, never waited for
    LineNotReadable // no last line, fewer than seven fields, or a value that is no number
};

// What the last line of the export says. A header-only export has no measurement yet; its reading
// is all zeros. A missing, empty or unreadable export, or a line caught half written, gives zeros
// too, but is no header; its fault says why. A value field that is no number reads as 0, as a
// missing value does, and marks the line as not readable.
struct MonitorRead
{
    bool headerOnly = false;
    MonitorReading reading;
    MonitorFault fault = MonitorFault::None;
    // When the file was last written and how long it was, from the status of the file the read
    // opened; invalid and -1 when no file was opened.
    QDateTime modified;
    qint64 size = -1;
};

// The reading of an export whose whole contents are given.
MonitorRead readMonitorExportContents(const QByteArray& contents);

// The reading of the export file at path. Only the end of the file is read, and of it no more than
// a line can hold, so a tick costs the same for an export of a few lines as for one of gigabytes;
// a last line longer than that is not readable. Nothing but a plain file is opened: a pipe at the
// name would keep the read waiting for a writer. The file's time comes with
// its size, from the one status query of the open file that the size needs; only a file that cannot
// be opened costs a status query by name, to tell a missing file from an unreadable one.
MonitorRead readMonitorExport(const QString& path);
