// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "record/record.h"
#include "record/recordsupplement.h"

#include <QString>
#include <QVector>

#include <limits>

// What was given, on the charts' time axis: every drug row with a dose and every infusion row
// with an amount becomes a labelled mark at its stamp; a row without one gives none.

// What of a drug entry nobody chose: "lék nevybrán", "jednotka nevybrána", both with ", " between,
// or empty when both were chosen.
QString unchosenText(const LogEntry& entry);

// A drug entry's dose as the charts and the history window show it: with its unit ("150 mg"), or,
// where nobody chose the unit, as typed and "(jednotka nevybrána)", so that a unit the selector
// merely showed is never read with the dose; "(lék nevybrán)" after it where nobody chose the drug.
QString drugDoseText(const LogEntry& entry);

struct DrugMark
{
    enum Kind
    {
        Drug,
        Infusion
    };

    Kind kind = Drug;
    // "Propofol 150 mg": the drug and its dose (drugDoseText); "Ringer 500 ml": the infusion and
    // its amount as typed.
    QString label;
    qint64 elapsedSeconds = 0;
    // Whether the time was inferred from the record file's time labels (Record::timesKnown
    // false): the chart draws its symbol hollow.
    bool timeInferred = false;

    bool operator==(const DrugMark& other) const;
};

// The marks of the committed entries at their stamps (none for a stamp of no time, -1 s, which a
// record read without its supplement may hold), ordered by time (entries at one time in
// table order, infusions first).
QVector<DrugMark> drugMarks(const QVector<LogEntry>& entries);

// The marks of a record's log entries, said to be at inferred times when its times are not known.
QVector<DrugMark> drugMarks(const Record& record);

// Marks laid out along the top of a chart, each spanning left to right (in pixels) on the time
// axis.
struct MarkSpan
{
    double left = 0;
    double right = 0;
};

// A box the marks keep clear of, such as a chart's legend where it lies over their rows: its span
// on the time axis over the rows firstRow to lastRow.
struct KeptClear
{
    MarkSpan span;
    int firstRow = 0;
    int lastRow = 0;
};

// The row each mark goes into so that no two overlap, none hidden, and none lies over a box kept
// clear: from the leftmost on (marks of one left edge in the order given), each takes the topmost
// row (0) whose marks so far all end at or before its left edge and in which it overlaps no box.
// Spans that only touch share a row. With a number of rows given, a mark that finds none of them
// free gets -1: there is no room to show it. The charts lay out both the dose marks and the
// events' labels with it.
QVector<int> stackLevels(const QVector<MarkSpan>& spans, const QVector<KeptClear>& keptClear = {},
                         int rows = std::numeric_limits<int>::max());
