// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "record/artefacts.h"
#include "record/operationrecord.h"

#include <QVector>

#include <optional>

// The vital signs at one mark of recording time; 0 is a missing value, as in the record.
struct VitalValues
{
    qint64 seconds = 0; // the mark
    int sample = 0;     // the index of the sample taken
    int HR = 0;
    int SYS = 0;
    int DIA = 0;
    int SpO2 = 0;
    int ETCO2 = 0;
    // The signs whose value here is marked as an artefact (isArtefact), in the table's order.
    QVector<VitalSign> artefacts;
};

// How far apart the marks of the table of values stand: five minutes, as a paper chart is filled
// in, or one minute for a recording shorter than half an hour.
int valueMarkSeconds(qint64 recordingSeconds);

// The values at every mark from the start up to the last sample, samples standing the given
// seconds apart. Each mark takes the sample at it or, between two samples, the one before: the
// value the monitor had last given at that moment, never one that came later. A value marked as
// an artefact by one of the marks given is kept as it is and named in the row's artefacts.
QVector<VitalValues> valuesAtMarks(const OperationRecord& record, int secondsPerSample,
                                   const QVector<ArtefactMark>& artefacts = {});

// The mean arterial pressure of a cuff measurement, DIA + (SYS − DIA) / 3 rounded to a whole
// number; nullopt when either pressure is missing.
std::optional<int> meanArterialPressure(int systolic, int diastolic);
