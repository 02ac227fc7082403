// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "record/audittrail.h"
#include "record/vitalsigns.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// Values the anaesthetist knows to be artefacts (the surgeon leaning on the cuff, blood drawn from
// the arterial line, the probe off the finger). The record file keeps every value as it came;
// the mark lives beside it, in the supplement and the recovery copy, and a mark withdrawn stays
// with its withdrawal, as a medical record is corrected and never rubbed out.

// Who withdrew a mark, and when.
struct ArtefactWithdrawal
{
    QDateTime clockTime; // with the record's offset from UTC
    QString by;          // the workstation's login

    bool operator==(const ArtefactWithdrawal& other) const;
};

// The values of the signs given, samples first to last (both included), are artefacts.
struct ArtefactMark
{
    qint64 id = 0; // from 1, never given to another mark of the record
    int firstSample = 0;
    int lastSample = 0;
    QVector<VitalSign> signs; // each once, in the order of vitalSigns()
    QString reason;           // one of artefactReasons() or typed
    QDateTime markedAt;       // with the record's offset from UTC
    QString markedBy;         // the workstation's login
    std::optional<ArtefactWithdrawal> withdrawn;

    // Whether the mark reaches the sign's sample, withdrawn or not.
    bool covers(VitalSign sign, int sample) const;

    bool operator==(const ArtefactMark& other) const;
    bool operator!=(const ArtefactMark& other) const { return !(*this == other); }
};

// What the mark dialog offers: "pohyb", "manžeta", "odběr krve", "kalibrace", "čidlo odpojeno".
QStringList artefactReasons();

// Longest reason kept; a longer one is cut, as a typed case fact is.
constexpr int longestArtefactReason = 200;

// Whether the sign's value at sample is marked as an artefact by a mark not withdrawn. Every chart,
// the range fit and the printed table of values ask this.
bool isArtefact(const QVector<ArtefactMark>& marks, VitalSign sign, int sample);

// Whether any mark not withdrawn reaches the sign.
bool hasArtefacts(const QVector<ArtefactMark>& marks, VitalSign sign);

// The mark not withdrawn that reaches sample for any sign, the newest first; nullptr where none
// does.
const ArtefactMark* activeArtefactAt(const QVector<ArtefactMark>& marks, int sample);

// The signs as the views name them ("SYS, DIA").
QString artefactSignsText(const QVector<VitalSign>& signs);

// The sign named key in the files ("HR", "SYS", …); nullopt for any other name.
std::optional<VitalSign> vitalSignKeyed(const QString& key);

// What a user asks to mark: samples first to last of the signs, for the reason.
struct ArtefactRequest
{
    int firstSample = 0;
    int lastSample = 0;
    QVector<VitalSign> signs;
    QString reason;
};

// Adds the mark of a record of sampleCount samples, numbered one past the highest id so far, marked
// at the time given by the user given; gives its id. Samples given in either order are taken
// lowest first, signs in the table's order and the reason cleaned of control characters and cut
// at longestArtefactReason. Refused, with the reason in Czech and nothing changed, for samples
// the record does not hold, no sign or an empty reason.
std::optional<qint64> addArtefactMark(QVector<ArtefactMark>& marks, int sampleCount,
                                      ArtefactRequest request, const QDateTime& at,
                                      const QString& by, QString* reason = nullptr);

// Withdraws the mark id at the time given by the user given; the mark stays, with its withdrawal,
// and is given. Refused (nullptr), with the reason in Czech and nothing changed, for no such mark
// and one already withdrawn.
const ArtefactMark* withdrawArtefactMark(QVector<ArtefactMark>& marks, qint64 id,
                                         const QDateTime& at, const QString& by,
                                         QString* reason = nullptr);

// The audit trail's entry for the mark made, or for its withdrawal: when and by whom as the mark
// says, its signs and recording times (refreshPeriodSeconds a sample) as what changed, and its
// reason as the change's; a withdrawal given a reason of its own (withdrawalReason, as an amendment
// of a signed record is) has that one.
RecordChange artefactChange(const ArtefactMark& mark, int refreshPeriodSeconds, bool withdrawal,
                            const QString& withdrawalReason = QString());

// What the trail says a withdrawal of the mark id would change (its signs and recording times);
// nullopt when there is no such mark or it is withdrawn already.
std::optional<QString> withdrawableArtefactSubject(const QVector<ArtefactMark>& marks, qint64 id,
                                                   int refreshPeriodSeconds);

struct Record;

// For a record read from its file: marks or withdraws (as addArtefactMark and
// withdrawArtefactMark, by the workstation's user) and keeps the change in the supplement beside
// the record file at path (saveSupplementBeside), never writing the record file. record changes
// only once the supplement is written; refused, with the reason in Czech, as either refuses. A
// withdrawal keeps withdrawalReason in the trail when one is given (artefactChange).
std::optional<qint64> markArtefactBeside(const QString& path, Record& record,
                                         const ArtefactRequest& request, const QDateTime& at,
                                         QString* reason = nullptr);
bool withdrawArtefactBeside(const QString& path, Record& record, qint64 id, const QDateTime& at,
                            const QString& withdrawalReason, QString* reason = nullptr);
