// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include <QStringList>
#include <QVector>

// The whole record of one operation, as the record file holds it.
struct OperationRecord
{
    QStringList ventilation; // Rezim, PIP, V1, rr, I:E, PEEP, Obnova; empty when the file had none
    QStringList timeLabels;  // one per sample
    QVector<int> HR, SYS, DIA, SpO2, ETCO2;
    QVector<QStringList> infusions; // Infusion, Dosage, TimeStamp
    QVector<QStringList> drugs;     // Unit, Drug, Dosage, TimeStamp

    bool operator==(const OperationRecord& other) const;
    bool operator!=(const OperationRecord& other) const { return !(*this == other); }
};

// The header records of the four sections, in file order: the field names of each section.
namespace RecordSections {
const QStringList& ventilation();
const QStringList& vitals();
const QStringList& infusions();
const QStringList& drugs();
} // namespace RecordSections
