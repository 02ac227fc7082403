// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// The recovery copies of a working directory as the start screen sees them (recoverycopy.h says
// what a copy is).

// Where the recordings of a working directory keep their copies: .velmora/recovery in it.
QString recoveryFolderIn(const QString& workingDirectory);

// A recording that was not exported, offered for recovery.
struct RecoveryOffer
{
    QString folder;
    QDateTime started;
    qint64 seconds = 0; // how long it ran
};

struct RecoveryReview
{
    std::optional<RecoveryOffer> offer; // the newest copy with data no export holds
    QStringList problems;               // a line for each copy that cannot be read, naming its file
};

// Looks through the copies, newest first, and leaves untouched those a running program on this
// machine holds. A copy whose data are all in an export is removed, and so is the empty folder a
// crash while a copy was being made leaves; nothing else is ever removed here. A copy that cannot
// be read, whose lock names another machine, or that has a symbolic link in it (or .velmora or
// the recovery folder being one) is kept as it is and named in a problem line. Of samples.csv
// only what the offer shows is read: the settings, the first two samples and the number of
// lines.
RecoveryReview reviewRecoveryCopies(const QString& recoveryFolder);

// "Neuložený záznam z 16. 12. 2026 10:32, 2 h 15 min"
QString offerText(const RecoveryOffer& offer);
// The question asked before a copy is discarded, naming what is lost with it.
QString discardQuestion(const RecoveryOffer& offer);

// Removes the offered copy; false, with the reason in Czech, when a running program has taken it
// meanwhile.
bool discardRecoveryCopy(const QString& folder, QString* reason = nullptr);

// A line saying that the named file of a copy cannot be read, and why.
QString unreadableCopyLine(const QString& path, const QString& reason);

struct RecoveredRecording;

// What the recording recovered from a damaged copy lacks, a line for each kind of damage: the
// sample rows that cannot be read (their number and lines), the settings, the log and events of
// a state file that cannot be read, events, lines of feed.csv, each with where its file is kept.
QString recoveredDamageText(const RecoveredRecording& recovered);
