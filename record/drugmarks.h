// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "record/operationrecord.h"
#include "record/recordsupplement.h"

#include <QString>
#include <QVector>

// What was given, on the charts' time axis: every drug row with a dose and every infusion row
// with an amount becomes a labelled mark at its stamp; a row without one gives none.

struct DrugMark
{
    enum Kind
    {
        Drug,
        Infusion
    };

    Kind kind = Drug;
    // "Propofol 150 mg": the drug and its dose with the unit; "Ringer 500 ml": the infusion and
    // its amount as typed.
    QString label;
    qint64 elapsedSeconds = 0;

    bool operator==(const DrugMark& other) const;
};

// The marks of the committed rows with their full stamps, ordered by time (rows at one time in
// table order, infusions first).
QVector<DrugMark> drugMarks(const QVector<LogEntry>& rows);

// The marks of a record without its supplement, whose stamps are time labels that repeat every
// hour. A table's rows are mostly logged top down, so each stamp is taken for the first sample at
// or after the previous row's sample whose label reads the same; only when there is none after it,
// the first such sample of the record. A stamp no sample carries gives no mark.
QVector<DrugMark> drugMarks(const OperationRecord& record);

// Marks laid out along the top of a chart, each spanning left to right (in pixels) on the time
// axis.
struct MarkSpan
{
    double left = 0;
    double right = 0;
};

// The row each mark goes into so that no two overlap, none hidden: from the leftmost on, each
// takes the topmost row (0) whose marks so far all end at or before its left edge. Spans that
// only touch share a row.
QVector<int> stackLevels(const QVector<MarkSpan>& spans);
