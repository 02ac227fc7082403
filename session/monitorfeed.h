// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "record/recordsupplement.h"
#include "session/recordingstatus.h"

#include <QDateTime>

#include <optional>

// The newest reading of the monitor, as whole numbers; 0 stands for a missing value.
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

// What one read of a monitor feed gave.
struct FeedReading
{
    // All zeros when the feed gave no measurement.
    MonitorReading reading;
    // Why the reading is no fresh measurement, judged at the read; nullopt for a good one. Stale
    // means that the data have not changed for longer than the feed allows.
    std::optional<FeedState> failure;
    // The monitor began anew and has sent nothing yet: the recording waits for Start, except at
    // the first Start.
    bool beganAnew = false;
    // This read is the first to give the data the feed holds now: they changed since the read
    // before, or the feed failed. Every read after the last such one repeats its data, and a stale
    // spell is marked from the first sample that holds one of them.
    bool changed = false;
};

// Where the recording takes the monitor's readings from. The recording reads its feed at every
// tick and at every Start, on its own clock; a feed holds only the newest reading, since a
// recording that reads it once a period needs no other. How the monitor delivers its data, when
// they count as stale and how the status line words the feed's state are the feed's own: the
// recording, the charts and the record know only readings and FeedState.
class MonitorFeed
{
public:
    virtual ~MonitorFeed() = default;

    // The newest reading at the clock time now.
    virtual FeedReading read(const QDateTime& now) = 0;
    // The status line while recording, at the clock time now, as the last read left the feed;
    // the words shared by every feed are in recordingstatus.h.
    virtual StatusLine recordingLine(const QDateTime& now) const = 0;
    // The status line while the recording waits for Start because the monitor began anew.
    virtual StatusLine beganAnewLine() const = 0;
};
