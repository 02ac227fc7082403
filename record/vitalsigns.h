// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "record/operationrecord.h"

#include <array>

// The five vital signs as every view shows them: the recording window, the history window and the
// printed record all draw from this one table.

enum class VitalSign
{
    HR,
    SYS,
    DIA,
    SpO2,
    ETCO2
};

struct Rgb
{
    int red = 0;
    int green = 0;
    int blue = 0;
};

struct VitalSignInfo
{
    VitalSign sign;
    // 0 for the top chart (heart rate and pressures), 1 for the bottom one (SpO2 and ETCO2).
    int chart;
    // The legend name; SpO2's is written with the digit zero.
    const char* caption;
    // Every curve is a line through circle symbols of this diameter, in pixels.
    double symbolSize;
    Rgb symbolOutline;
    Rgb symbolFill;
    Rgb line;
    // The printed record's colour for line and symbols, dark enough on white paper; DIA keeps its
    // darker symbol outline there too.
    Rgb print;
    // The sign's samples in a record.
    QVector<int> OperationRecord::*series;
    // The sign's name in the files kept beside a record: "HR", "SYS", "DIA", "SpO2", "ETCO2".
    const char* key;
};

// The five signs in the record's order: HR, SYS, DIA, SpO2, ETCO2. Each chart's curves and legend
// entries follow this order.
const std::array<VitalSignInfo, 5>& vitalSigns();

const VitalSignInfo& vitalSign(VitalSign sign);
