// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "record/vitalsigns.h"

const std::array<VitalSignInfo, 5>& vitalSigns()
{
    // clang-format off
    static const std::array<VitalSignInfo, 5> signs = {{
        // sign            chart caption symbol outline        fill             line             print            series                    key
        {VitalSign::HR,    0, "HR",    6, {0, 0, 255},    {0, 0, 255},     {0, 0, 255},     {0, 0, 255},     &OperationRecord::HR,     "HR"},
        {VitalSign::SYS,   0, "SYS",   6, {255, 0, 0},    {255, 0, 0},     {255, 0, 0},     {255, 0, 0},     &OperationRecord::SYS,    "SYS"},
        {VitalSign::DIA,   0, "DIA",   6, {54, 55, 55},   {128, 128, 128}, {128, 128, 128}, {128, 128, 128}, &OperationRecord::DIA,    "DIA"},
        {VitalSign::SpO2,  1, "Sp02",  6, {0, 255, 0},    {0, 255, 0},     {0, 255, 0},     {0, 140, 0},     &OperationRecord::SpO2,   "SpO2"},
        {VitalSign::ETCO2, 1, "ETCO2", 6, {255, 255, 0},  {255, 255, 0},   {255, 255, 0},   {170, 100, 0},   &OperationRecord::ETCO2,  "ETCO2"},
    }};
    // clang-format on
    return signs;
}

const VitalSignInfo& vitalSign(VitalSign sign)
{
    return vitalSigns()[static_cast<int>(sign)];
}
