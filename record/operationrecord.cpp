// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "record/operationrecord.h"

// Compares two records by value, member by member, and holds the header records that readRecord
// matches, in order, to tell one section of a record file from the next. Each list is built on
// first use and then shared by reference.
bool OperationRecord::operator==(const OperationRecord& other) const
{
    return ventilation == other.ventilation && timeLabels == other.timeLabels && HR == other.HR &&
           SYS == other.SYS && DIA == other.DIA && SpO2 == other.SpO2 && ETCO2 == other.ETCO2 &&
           infusions == other.infusions && drugs == other.drugs;
}

namespace RecordSections {

const QStringList& ventilation()
{
    static const QStringList fields{"Rezim", "PIP", "V1", "rr", "I:E", "PEEP", "Obnova"};
    return fields;
}

const QStringList& vitals()
{
    // Field 0 is the time label; readRecord stores fields 1 to 5 by position, so this order must
    // stay that of its series array.
    static const QStringList fields{"Time", "HR", "HR_SYS", "HR_DIA", "SpO2", "ETCO2"};
    return fields;
}

const QStringList& infusions()
{
    static const QStringList fields{"Infusion", "Dosage", "TimeStamp"};
    return fields;
}

const QStringList& drugs()
{
    static const QStringList fields{"Unit", "Drug", "Dosage", "TimeStamp"};
    return fields;
}

} // namespace RecordSections
