// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "record/logbook.h"

#include "record/timelabels.h"
#include "session/logentries.h"

#include <algorithm>

namespace {

// A changed value, or false when it already was the value.
template <typename T> bool assign(T& target, const T& value)
{
    if (target == value)
        return false;
    target = value;
    return true;
}

// The entries of a table, top row first.
QVector<const LogBookEntry*> rowsOf(const QVector<LogBookEntry>& entries, LogEntry::Table table)
{
    QVector<const LogBookEntry*> rows;
    for (const LogBookEntry& entry : entries) {
        if (entry.table == table)
            rows.append(&entry);
    }
    // The pointers lead into the log's own list, so the result may be used only while that list is
    // not changed.
    std::sort(rows.begin(), rows.end(),
              [](const LogBookEntry* a, const LogBookEntry* b) { return a->row < b->row; });
    return rows;
}

} // namespace

bool StampCorrection::operator==(const StampCorrection& other) const
{
    return from == other.from && to == other.to && madeAt == other.madeAt;
}

bool LogSelector::operator==(const LogSelector& other) const
{
    return index == other.index && chosen == other.chosen;
}

std::optional<SupplementStamp> LogBookEntry::original() const
{
    // Later corrections only append, so the first one's starting point stays the stamp given at
    // the outset, however often the row is moved.
    if (corrections.isEmpty())
        return std::nullopt;
    return corrections.first().from;
}

QString LogBookEntry::timeText() const
{
    return stamp ? timeLabel(stamp->elapsedSeconds) : QString();
}

QStringList LogBookEntry::fields() const
{
    // Typed cells and selectors share one column numbering, but a drug's columns 0 and 1 come from
    // selectors and only its amount from cells.
    if (table == LogEntry::Infusions)
        return {cells.value(InfusionName), cells.value(InfusionAmount)};
    return {choice(unitChoices(), selectors[UnitSelector].index),
            choice(drugChoices(), selectors[DrugSelector].index), cells.value(DrugAmount)};
}

bool LogBookEntry::inRecord() const
{
    // The test is whether the cell was ever committed, not whether it has text: an infusion with a
    // name is left out until its amount cell is committed too, even as an empty text.
    return table == LogEntry::Infusions
               ? cells.contains(InfusionName) && cells.contains(InfusionAmount)
               : cells.contains(DrugAmount);
}

bool LogBookEntry::operator==(const LogBookEntry& other) const
{
    return id == other.id && table == other.table && row == other.row && cells == other.cells &&
           selectors == other.selectors && stamp == other.stamp && corrections == other.corrections;
}

LogChange LogChange::begin(LogEntry::Table table, int row)
{
    // The kind keeps its default, Begin; the other factories start from this change and replace
    // it.
    LogChange change;
    change.table = table;
    change.row = row;
    return change;
}

LogChange LogChange::type(LogEntry::Table table, int row, int column, const QString& text)
{
    LogChange change = begin(table, row);
    change.kind = Kind::Type;
    change.column = column;
    change.text = text;
    return change;
}

LogChange LogChange::choose(int row, int column, int index, bool byPerson)
{
    // Only drug rows have selectors, so the table is fixed.
    LogChange change = begin(LogEntry::Drugs, row);
    change.kind = Kind::Choose;
    change.column = column;
    change.index = index;
    change.byPerson = byPerson;
    return change;
}

LogChange LogChange::correctStamp(LogEntry::Table table, int row, qint64 elapsedSeconds)
{
    LogChange change = begin(table, row);
    change.kind = Kind::CorrectStamp;
    // LogBook::apply does not read this value: it moves the row to the stamp passed beside the
    // change, so the caller has to build that stamp for this time.
    change.elapsedSeconds = elapsedSeconds;
    return change;
}

LogBook::LogBook(QVector<LogBookEntry> entries) : list(std::move(entries)) {}

const LogBookEntry* LogBook::entryAt(LogEntry::Table table, int row) const
{
    // The pointer found here holds only until the list next grows.
    const auto found = std::find_if(list.cbegin(), list.cend(), [&](const LogBookEntry& entry) {
        return entry.table == table && entry.row == row;
    });
    return found == list.cend() ? nullptr : &*found;
}

LogBookEntry& LogBook::entryFor(LogEntry::Table table, int row)
{
    const auto found = std::find_if(list.begin(), list.end(), [&](const LogBookEntry& entry) {
        return entry.table == table && entry.row == row;
    });
    if (found != list.end())
        return *found;
    LogBookEntry entry;
    // Entries are never taken out, so the next id is one past the last.
    entry.id = list.isEmpty() ? 1 : list.last().id + 1;
    entry.table = table;
    entry.row = row;
    list.append(entry);
    return list.last();
}

bool LogBook::apply(const LogChange& change, const SupplementStamp& stamp, const QDateTime& now,
                    QString* reason)
{
    // Everything that could refuse the change or find it without effect is decided here, before
    // entryFor may create an entry, so a call that returns false leaves no empty entry behind.
    const LogBookEntry* existing = entryAt(change.table, change.row);
    if (change.kind == LogChange::Kind::CorrectStamp) {
        // A correction needs an old stamp with a valid clock time to record where it moved from;
        // this check is also what allows the stamp to be dereferenced below.
        if (!existing || !existing->stampKnown()) {
            if (reason)
                *reason = "Řádek nemá čas.";
            return false;
        }
    } else if (change.kind == LogChange::Kind::Begin && existing && existing->stamp) {
        // Coming back to a stamped row must not move its time. A row that has an entry but no
        // stamp yet, because something was typed or chosen first, passes on and is stamped.
        return false;
    } else if (change.kind == LogChange::Kind::Type && existing &&
               existing->cells.contains(change.column) &&
               existing->cells.value(change.column) == change.text) {
        // The contains check above tells an untouched cell from one emptied: committing "" to an
        // untouched cell is a change, since inRecord counts it, while committing it again is none.
        return false;
    } else if (change.kind == LogChange::Kind::Choose) {
        // A person's choice is never withdrawn: when entry 2 was chosen by a person and is merely
        // shown again, chosen stays true and nothing changes. The column must be 0 or 1, as it
        // indexes the two selectors.
        const LogSelector chosen{change.index,
                                 change.byPerson ||
                                     (existing && existing->selectors[change.column].chosen)};
        // A row without an entry counts as showing index 0 chosen by nobody, so reporting just
        // that creates no entry, whereas a person confirming index 0 does.
        if (existing ? existing->selectors[change.column] == chosen : chosen == LogSelector())
            return false;
    }
    LogBookEntry& entry = entryFor(change.table, change.row);
    switch (change.kind) {
    case LogChange::Kind::Begin:
        entry.stamp = stamp;
        break;
    case LogChange::Kind::Type:
        entry.cells.insert(change.column, change.text);
        break;
    case LogChange::Kind::Choose: {
        LogSelector& selector = entry.selectors[change.column];
        selector.index = change.index;
        selector.chosen = selector.chosen || change.byPerson;
        break;
    }
    case LogChange::Kind::CorrectStamp:
        // The correction has to be stored before the stamp is overwritten, as it takes the old
        // value from it. Moving a row from 60 s to 90 s and then to 120 s leaves 60→90 and 90→120,
        // and original() gives 60 s.
        entry.corrections.append({*entry.stamp, stamp, now});
        entry.stamp = stamp;
        break;
    }
    return true;
}

void LogBook::appendTo(OperationRecord& record) const
{
    for (const LogBookEntry* entry : rowsOf(list, LogEntry::Infusions)) {
        // The time text goes after the fields, which makes it column 2 of an infusion and column 3
        // of a drug, the same places timeColumn names.
        if (entry->inRecord())
            record.infusions.append(entry->fields() << entry->timeText());
    }
    for (const LogBookEntry* entry : rowsOf(list, LogEntry::Drugs)) {
        if (entry->inRecord())
            record.drugs.append(entry->fields() << entry->timeText());
    }
}

QVector<LogEntry> LogBook::supplementEntries() const
{
    QVector<LogEntry> entries;
    for (const LogBookEntry& kept : list) {
        // An entry dropped here can still reach the record file, because appendTo asks only for
        // its cells and writes whatever time label it has.
        if (!kept.stampKnown())
            continue;
        LogEntry entry;
        entry.id = kept.id;
        entry.table = kept.table;
        entry.row = kept.row;
        entry.fields = kept.fields();
        // Stamped rows the record file does not hold are passed on as well, told apart by this
        // flag.
        entry.inRecord = kept.inRecord();
        entry.stamp = withLocalOffset(*kept.stamp);
        // Filled only for a corrected entry, so an empty original means the stamp was never moved.
        if (const std::optional<SupplementStamp> original = kept.original())
            entry.original = withLocalOffset(*original);
        // Selectors mean nothing for an infusion, whose two flags keep their defaults instead of
        // reporting a choice nobody could make.
        if (kept.table == LogEntry::Drugs) {
            entry.unitNeverChosen = !kept.selectors[LogBookEntry::UnitSelector].chosen;
            entry.drugNeverChosen = !kept.selectors[LogBookEntry::DrugSelector].chosen;
        }
        entries.append(entry);
    }
    return entries;
}
