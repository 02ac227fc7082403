// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "record/operationrecord.h"
#include "record/recordsupplement.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <optional>

// The infusion and drug log of a recording, without any window. The recording window's tables
// show it and send every change the user makes to it through the recording session, which keeps
// it, writes it to the recovery copy and exports it.

// A stamp moved on purpose: from where to where, and when (UTC) it was moved.
struct StampCorrection
{
    SupplementStamp from;
    SupplementStamp to;
    QDateTime madeAt;

    bool operator==(const StampCorrection& other) const;
};

// A selector of a drug entry: the index of the entry it shows, and whether a person ever chose
// one (the one shown included), so a shown entry that nobody chose can be told from a chosen one.
struct LogSelector
{
    int index = 0;
    bool chosen = false;

    bool operator==(const LogSelector& other) const;
    bool operator!=(const LogSelector& other) const { return !(*this == other); }
};

// One entry of the log: the table row it is shown in, what was typed into its cells, for a drug
// its unit and drug selectors, and its stamp, the recording time and clock time at which its row
// first became current. The id stays with the entry for the record's life and is never given to
// another.
struct LogBookEntry
{
    // The columns of the window's tables: an infusion's name, amount and time; a drug's unit and
    // drug selectors, amount and time.
    enum Column
    {
        InfusionName = 0,
        InfusionAmount = 1,
        UnitSelector = 0,
        DrugSelector = 1,
        DrugAmount = 2
    };
    static int timeColumn(LogEntry::Table table) { return table == LogEntry::Infusions ? 2 : 3; }

    qint64 id = 0;
    LogEntry::Table table = LogEntry::Infusions;
    int row = 0;
    // The typed cells that hold something, by column; a cell typed empty again still does, as the
    // record file counts it.
    QMap<int, QString> cells;
    // A drug's unit and drug selector, by column.
    std::array<LogSelector, 2> selectors{};
    // Without one the row shows no time. A stamp whose clock time is not known (a row taken over
    // from a copy that kept only its time label) is shown but neither corrected nor supplemented.
    std::optional<SupplementStamp> stamp;
    // Oldest first; the first one's `from` is the stamp the entry was first given.
    QVector<StampCorrection> corrections;

    bool stampKnown() const { return stamp && stamp->clockTime.isValid(); }
    std::optional<SupplementStamp> original() const;
    // What the row's time cell shows: the stamp's time label, empty without a stamp.
    QString timeText() const;
    // The texts as the table shows them: an infusion's name and amount, a drug's unit, drug and
    // amount.
    QStringList fields() const;
    // Whether the record file holds the entry: an infusion once its name and amount cells hold
    // something, a drug once its amount cell does.
    bool inRecord() const;

    bool operator==(const LogBookEntry& other) const;
    bool operator!=(const LogBookEntry& other) const { return !(*this == other); }
};

// One change of the log, as a user makes it on a row of a table.
struct LogChange
{
    enum class Kind
    {
        Begin,       // the row became current: the first time, it is stamped
        Type,        // a typed cell was committed, emptied too
        Choose,      // a selector of a drug row shows another entry, or a person chose one
        CorrectStamp // the row's stamp is moved to another recording time
    };

    Kind kind = Kind::Begin;
    LogEntry::Table table = LogEntry::Infusions;
    int row = 0;
    int column = 0;
    QString text;              // Type
    int index = 0;             // Choose
    bool byPerson = false;     // Choose: a person chose it
    qint64 elapsedSeconds = 0; // CorrectStamp

    static LogChange begin(LogEntry::Table table, int row);
    static LogChange type(LogEntry::Table table, int row, int column, const QString& text);
    static LogChange choose(int row, int column, int index, bool byPerson);
    static LogChange correctStamp(LogEntry::Table table, int row, qint64 elapsedSeconds);
};

class LogBook
{
public:
    LogBook() = default;
    // Entries as kept before, with ascending ids.
    explicit LogBook(QVector<LogBookEntry> entries);

    // Applies the change. stamp is what a Begin stamps the row with or a correction moves it to;
    // now is when. False when it changes nothing (a row stamped already, the text it holds) or is
    // refused (a correction of a row without a known stamp, with the reason in Czech); the log is
    // left as it was then. An entry is made by the first change of its row.
    bool apply(const LogChange& change, const SupplementStamp& stamp, const QDateTime& now,
               QString* reason = nullptr);

    // By ascending id.
    const QVector<LogBookEntry>& entries() const { return list; }
    // The entry shown in that row; null for a row nothing happened in.
    const LogBookEntry* entryAt(LogEntry::Table table, int row) const;

    // Appends the entries the record file holds, each table from the top row down, with the
    // selectors' entries as they show and the time as the row shows it.
    void appendTo(OperationRecord& record) const;
    // Every stamped entry with a known clock time, as the supplement holds it (clock times in
    // the offset from UTC they had then).
    QVector<LogEntry> supplementEntries() const;

    bool operator==(const LogBook& other) const { return list == other.list; }
    bool operator!=(const LogBook& other) const { return !(*this == other); }

private:
    LogBookEntry& entryFor(LogEntry::Table table, int row);

    QVector<LogBookEntry> list;
};
