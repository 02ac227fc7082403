// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "record/drugmarks.h"

#include "record/recordsummary.h"

#include <algorithm>
#include <numeric>
#include <optional>

namespace {

std::optional<DrugMark> infusionMark(const QString& name, const QString& amount, qint64 seconds)
{
    if (amount.trimmed().isEmpty())
        return std::nullopt;
    // The outer trim drops the joining space when the infusion has no name, leaving "500 ml".
    return DrugMark{DrugMark::Infusion, (name.trimmed() + ' ' + amount.trimmed()).trimmed(),
                    seconds};
}

std::optional<DrugMark> drugMark(const LogEntry& row)
{
    if (row.fields.value(2).trimmed().isEmpty())
        return std::nullopt;
    return DrugMark{DrugMark::Drug, row.fields.value(1).trimmed() + ' ' + drugDoseText(row),
                    row.stamp.elapsedSeconds};
}

void sortByTime(QVector<DrugMark>& marks)
{
    // The sort has to be stable: marks of equal time keep the table and row order that drugMarks
    // gave them.
    std::stable_sort(marks.begin(), marks.end(), [](const DrugMark& a, const DrugMark& b) {
        return a.elapsedSeconds < b.elapsedSeconds;
    });
}

} // namespace

QString unchosenText(const LogEntry& entry)
{
    QStringList unchosen;
    if (entry.drugNeverChosen)
        unchosen << "lék nevybrán";
    if (entry.unitNeverChosen)
        unchosen << "jednotka nevybrána";
    return unchosen.join(", ");
}

QString drugDoseText(const LogEntry& entry)
{
    // Column 0 is the unit, 1 the drug and 2 the amount, as LogBookEntry::fields lays out a drug
    // row.
    const QString amount = entry.fields.value(2).trimmed();
    QString dose = entry.unitNeverChosen ? amount + " (jednotka nevybrána)"
                                         : doseText(amount, entry.fields.value(0));
    if (entry.drugNeverChosen)
        dose += " (lék nevybrán)";
    return dose;
}

bool DrugMark::operator==(const DrugMark& other) const
{
    return kind == other.kind && label == other.label && elapsedSeconds == other.elapsedSeconds &&
           timeInferred == other.timeInferred;
}

QVector<DrugMark> drugMarks(const QVector<LogEntry>& rows)
{
    QVector<LogEntry> ordered = rows;
    // Entries may arrive in the order they were made, so they are first put in table and row
    // order; the later sort by time then only has to preserve it for ties.
    std::stable_sort(ordered.begin(), ordered.end(), [](const LogEntry& a, const LogEntry& b) {
        return std::pair(a.table, a.row) < std::pair(b.table, b.row);
    });
    QVector<DrugMark> marks;
    for (const LogEntry& row : ordered) {
        if (row.stamp.elapsedSeconds < 0)
            continue;
        const std::optional<DrugMark> mark =
            row.table == LogEntry::Infusions
                ? infusionMark(row.fields.value(0), row.fields.value(1), row.stamp.elapsedSeconds)
                : drugMark(row);
        if (mark)
            marks.append(*mark);
    }
    sortByTime(marks);
    return marks;
}

QVector<DrugMark> drugMarks(const Record& record)
{
    QVector<DrugMark> marks = drugMarks(record.facts.logEntries);
    for (DrugMark& mark : marks)
        mark.timeInferred = !record.timesKnown;
    return marks;
}

QVector<int> stackLevels(const QVector<MarkSpan>& spans, const QVector<KeptClear>& keptClear,
                         int rows)
{
    // Indices are sorted instead of the spans, so each level is written back at the position its
    // mark has in the caller's list.
    QVector<int> order(spans.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return spans[a].left < spans[b].left; });
    QVector<int> levels(spans.size(), -1);
    // Where the marks of each row end so far.
    QVector<double> rowEnds;
    const auto free = [&](const MarkSpan& span, int row) {
        // One end per row is enough: marks come from left to right and a row takes only a mark
        // starting at or after its last end. The strict comparison lets touching spans share a
        // row.
        if (row < rowEnds.size() && rowEnds[row] > span.left)
            return false;
        return std::none_of(keptClear.begin(), keptClear.end(), [&](const KeptClear& box) {
            return row >= box.firstRow && row <= box.lastRow && span.left < box.span.right &&
                   box.span.left < span.right;
        });
    };
    for (const int mark : order) {
        const MarkSpan& span = spans[mark];
        // Past the rows used so far and the boxes, every row is free.
        int row = 0;
        // Spans 0–10, 5–15 and 10–20 get rows 0, 1 and 0: the second starts before 10, the third
        // exactly at it. With rows = 1 the second would run out of rows and keep its -1.
        while (row < rows && !free(span, row))
            ++row;
        // A mark without room leaves rowEnds as it was, so it takes no space from the marks after
        // it.
        if (row == rows)
            continue;
        levels[mark] = row;
        // A kept-clear box can push a mark past rows nothing has used yet; those get an end of
        // minus infinity, which leaves them free for any left edge.
        while (rowEnds.size() <= row)
            rowEnds.append(-std::numeric_limits<double>::infinity());
        rowEnds[row] = span.right;
    }
    return levels;
}
