// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "record/artefacts.h"

#include "record/casefacts.h"
#include "record/recordclock.h"
#include "record/recordreading.h"
#include "record/recordwriter.h"
#include "settings/workstationuser.h"

#include <QtGlobal>

#include <algorithm>

namespace {

// Equal instants alone would keep different offsets.
bool sameTime(const QDateTime& a, const QDateTime& b)
{
    return a == b && a.isValid() == b.isValid() && a.offsetFromUtc() == b.offsetFromUtc();
}

bool refuse(QString* reason, const QString& why)
{
    if (reason)
        *reason = why;
    return false;
}

} // namespace

bool ArtefactWithdrawal::operator==(const ArtefactWithdrawal& other) const
{
    return sameTime(clockTime, other.clockTime) && by == other.by;
}

bool ArtefactMark::covers(VitalSign sign, int sample) const
{
    return sample >= firstSample && sample <= lastSample && signs.contains(sign);
}

bool ArtefactMark::operator==(const ArtefactMark& other) const
{
    return id == other.id && firstSample == other.firstSample && lastSample == other.lastSample &&
           signs == other.signs && reason == other.reason && sameTime(markedAt, other.markedAt) &&
           markedBy == other.markedBy && withdrawn == other.withdrawn;
}

QStringList artefactReasons()
{
    return {"pohyb", "manžeta", "odběr krve", "kalibrace", "čidlo odpojeno"};
}

bool isArtefact(const QVector<ArtefactMark>& marks, VitalSign sign, int sample)
{
    return std::any_of(marks.begin(), marks.end(), [sign, sample](const ArtefactMark& mark) {
        return !mark.withdrawn && mark.covers(sign, sample);
    });
}

bool hasArtefacts(const QVector<ArtefactMark>& marks, VitalSign sign)
{
    return std::any_of(marks.begin(), marks.end(), [sign](const ArtefactMark& mark) {
        return !mark.withdrawn && mark.signs.contains(sign);
    });
}

const ArtefactMark* activeArtefactAt(const QVector<ArtefactMark>& marks, int sample)
{
    for (auto mark = marks.rbegin(); mark != marks.rend(); ++mark) {
        if (!mark->withdrawn && sample >= mark->firstSample && sample <= mark->lastSample)
            return &*mark;
    }
    return nullptr;
}

QString artefactSignsText(const QVector<VitalSign>& signs)
{
    QStringList names;
    for (const VitalSign sign : signs)
        names << vitalSign(sign).caption;
    return names.join(", ");
}

std::optional<VitalSign> vitalSignKeyed(const QString& key)
{
    for (const VitalSignInfo& info : vitalSigns()) {
        if (key == info.key)
            return info.sign;
    }
    return std::nullopt;
}

std::optional<qint64> addArtefactMark(QVector<ArtefactMark>& marks, int sampleCount,
                                      ArtefactRequest request, const QDateTime& at,
                                      const QString& by, QString* reason)
{
    if (request.firstSample > request.lastSample)
        std::swap(request.firstSample, request.lastSample);
    if (request.firstSample < 0 || request.lastSample >= sampleCount) {
        refuse(reason, "Záznam taková měření nemá.");
        return std::nullopt;
    }
    QVector<VitalSign> signs;
    for (const VitalSignInfo& info : vitalSigns()) {
        if (request.signs.contains(info.sign))
            signs.append(info.sign);
    }
    if (signs.isEmpty()) {
        refuse(reason, "Není vybrána žádná hodnota.");
        return std::nullopt;
    }
    const QString cleaned = cleanCaseText(request.reason, longestArtefactReason);
    if (cleaned.isEmpty()) {
        refuse(reason, "Chybí důvod označení artefaktu.");
        return std::nullopt;
    }
    const qint64 id = marks.isEmpty() ? 1 : marks.last().id + 1;
    marks.append(
        {id, request.firstSample, request.lastSample, signs, cleaned, at, by, std::nullopt});
    return id;
}

const ArtefactMark* withdrawArtefactMark(QVector<ArtefactMark>& marks, qint64 id,
                                         const QDateTime& at, const QString& by, QString* reason)
{
    const auto mark = std::find_if(marks.begin(), marks.end(),
                                   [id](const ArtefactMark& each) { return each.id == id; });
    if (mark == marks.end() || mark->withdrawn) {
        refuse(reason, mark == marks.end() ? "Takové označení artefaktu v záznamu není."
                                           : "Označení artefaktu už bylo zrušeno.");
        return nullptr;
    }
    mark->withdrawn = ArtefactWithdrawal{at, by};
    return &*mark;
}

std::optional<qint64> markArtefactBeside(const QString& path, Record& record,
                                         const ArtefactRequest& request, const QDateTime& at,
                                         QString* reason)
{
    Record changed = record;
    const std::optional<qint64> id = addArtefactMark(
        changed.facts.artefacts, sampleCount(changed.file), request,
        at.toOffsetFromUtc(record.facts.utcOffsetSeconds), workstationUser(), reason);
    if (!id)
        return std::nullopt;
    changed.facts.changes.append(
        artefactChange(changed.facts.artefacts.last(), changed.facts.refreshPeriodSeconds, false));
    if (!saveSupplementBeside(path, changed, reason))
        return std::nullopt;
    record = std::move(changed);
    return id;
}

bool withdrawArtefactBeside(const QString& path, Record& record, qint64 id, const QDateTime& at,
                            const QString& withdrawalReason, QString* reason)
{
    Record changed = record;
    const ArtefactMark* withdrawn = withdrawArtefactMark(
        changed.facts.artefacts, id, at.toOffsetFromUtc(record.facts.utcOffsetSeconds),
        workstationUser(), reason);
    if (!withdrawn)
        return false;
    changed.facts.changes.append(
        artefactChange(*withdrawn, changed.facts.refreshPeriodSeconds, true, withdrawalReason));
    if (!saveSupplementBeside(path, changed, reason))
        return false;
    record = std::move(changed);
    return true;
}

std::optional<QString> withdrawableArtefactSubject(const QVector<ArtefactMark>& marks, qint64 id,
                                                   int refreshPeriodSeconds)
{
    const auto mark = std::find_if(marks.cbegin(), marks.cend(),
                                   [id](const ArtefactMark& kept) { return kept.id == id; });
    if (mark == marks.cend() || mark->withdrawn)
        return std::nullopt;
    return artefactChange(*mark, refreshPeriodSeconds, false).subject;
}

RecordChange artefactChange(const ArtefactMark& mark, int refreshPeriodSeconds, bool withdrawal,
                            const QString& withdrawalReason)
{
    const QString subject = QString("%1 %2–%3")
                                .arg(artefactSignsText(mark.signs),
                                     elapsedText(qint64(mark.firstSample) * refreshPeriodSeconds),
                                     elapsedText(qint64(mark.lastSample) * refreshPeriodSeconds));
    const QString marked = "artefakt";
    if (withdrawal)
        return {RecordChange::Kind::ArtefactWithdrawn,
                mark.withdrawn->clockTime,
                mark.withdrawn->by,
                subject,
                marked,
                QString(),
                withdrawalReason.isEmpty() ? mark.reason : withdrawalReason};
    return {RecordChange::Kind::ArtefactMarked,
            mark.markedAt,
            mark.markedBy,
            subject,
            QString(),
            marked,
            mark.reason};
}
