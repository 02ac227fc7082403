// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "record/valuetable.h"

#include <cmath>

int valueMarkSeconds(qint64 recordingSeconds)
{
    return recordingSeconds < 30 * 60 ? 60 : 5 * 60;
}

QVector<VitalValues> valuesAtMarks(const OperationRecord& record, int secondsPerSample,
                                   const QVector<ArtefactMark>& artefacts)
{
    QVector<VitalValues> rows;
    const int samples = record.timeLabels.size();
    if (samples == 0 || secondsPerSample <= 0)
        return rows;
    const qint64 step = valueMarkSeconds(qint64(samples) * secondsPerSample);
    const qint64 lastSample = qint64(samples - 1) * secondsPerSample;
    for (qint64 mark = 0; mark <= lastSample; mark += step) {
        const int i = int(mark / secondsPerSample);
        VitalValues row{mark,
                        i,
                        record.HR.value(i),
                        record.SYS.value(i),
                        record.DIA.value(i),
                        record.SpO2.value(i),
                        record.ETCO2.value(i),
                        {}};
        for (const VitalSignInfo& sign : vitalSigns()) {
            if (isArtefact(artefacts, sign.sign, i))
                row.artefacts.append(sign.sign);
        }
        rows.append(row);
    }
    return rows;
}

std::optional<int> meanArterialPressure(int systolic, int diastolic)
{
    if (systolic == 0 || diastolic == 0)
        return std::nullopt;
    return int(std::lround(diastolic + (systolic - diastolic) / 3.0));
}
