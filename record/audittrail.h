// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVector>

#include <optional>

// The record's audit trail: every change made to what was already written down, and everything
// added to a signed record, kept in the order made and never dropped, so that a corrected or
// removed value stays visible with who changed it, when, and why. The supplement and the recovery
// copy both keep it ("changes").

struct RecordChange
{
    // Each kind has one name in the files.
    enum class Kind
    {
        StampCorrected,    // "stampCorrected": a log entry's time moved
        EventCorrected,    // "eventCorrected": an event's time moved
        EventRemoved,      // "eventRemoved": an event taken off the time axis
        LogFieldChanged,   // "logFieldChanged": a committed field of the log changed or cleared
        CaseChanged,       // "caseChanged": a fact of the case changed after the record's export
        ArtefactMarked,    // "artefactMarked"
        ArtefactWithdrawn, // "artefactWithdrawn"
        EventAdded,        // "eventAdded": an event marked after the record was signed
        RecordingResumed,  // "recordingResumed": the recording went on after it was signed
    };

    Kind kind = Kind::StampCorrected;
    QDateTime madeAt; // the clock time of the change, with the offset from UTC it had then
    QString user;     // the workstation's login of who made it
    QString subject;  // what was changed, in Czech ("Intubace", "Léky, řádek 3: množství")
    QString before;   // what it said before; empty when it was empty
    QString after;    // what it says now; empty when cleared or removed
    QString reason;   // why, when one was given

    bool operator==(const RecordChange& other) const;
    bool operator!=(const RecordChange& other) const { return !(*this == other); }
};

// What the kind of change is, as every view and the printed trail say it in Czech.
QString recordChangeKindText(RecordChange::Kind kind);

// A change as the supplement and the recovery copy keep it, and back; a read gives false for
// anything but such an object.
QJsonObject recordChangeJson(const RecordChange& change);
bool readRecordChange(const QJsonValue& value, RecordChange& change);

// The changes in the order of their clock times, those of one time in the order made.
QVector<RecordChange> changesInClockOrder(QVector<RecordChange> changes);

// "16. 12. 2026 10:19:05": when a change was made, in the given offset from UTC.
QString changeTimeText(const QDateTime& madeAt, int utcOffsetSeconds);

// One line for a tooltip or a list: when, who, what, from what to what, and why.
QString recordChangeLine(const RecordChange& change, int utcOffsetSeconds);

// "opraveno (původně 0:07:30)": what a corrected time says beside it, originalText being how the
// view says the first stamp.
QString correctedNote(const QString& originalText);
