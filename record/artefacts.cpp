// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "record/artefacts.h"

#include "record/casefacts.h"
#include "record/recordreading.h"
#include "record/recordwriter.h"

#include <QtGlobal>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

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

bool withdrawArtefactMark(QVector<ArtefactMark>& marks, qint64 id, const QDateTime& at,
                          const QString& by, QString* reason)
{
    const auto mark = std::find_if(marks.begin(), marks.end(),
                                   [id](const ArtefactMark& each) { return each.id == id; });
    if (mark == marks.end())
        return refuse(reason, "Takové označení artefaktu v záznamu není.");
    if (mark->withdrawn)
        return refuse(reason, "Označení artefaktu už bylo zrušeno.");
    mark->withdrawn = ArtefactWithdrawal{at, by};
    return true;
}

QString workstationUser()
{
    QString user;
#ifdef Q_OS_UNIX
    // The account the program runs under, which a changed environment does not hide.
    if (const passwd* account = getpwuid(geteuid()))
        user = QString::fromLocal8Bit(account->pw_name);
#endif
    if (user.isEmpty())
        user = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
    return user.isEmpty() ? QString("neznámý uživatel") : user;
}

std::optional<qint64> markArtefactBeside(const QString& path, Record& record,
                                         const ArtefactRequest& request, const QDateTime& at,
                                         QString* reason)
{
    Record changed = record;
    const std::optional<qint64> id = addArtefactMark(
        changed.facts.artefacts, sampleCount(changed.file), request,
        at.toOffsetFromUtc(record.facts.utcOffsetSeconds), workstationUser(), reason);
    if (!id || !saveSupplementBeside(path, changed, reason))
        return std::nullopt;
    record = std::move(changed);
    return id;
}

bool withdrawArtefactBeside(const QString& path, Record& record, qint64 id, const QDateTime& at,
                            QString* reason)
{
    Record changed = record;
    if (!withdrawArtefactMark(changed.facts.artefacts, id,
                              at.toOffsetFromUtc(record.facts.utcOffsetSeconds), workstationUser(),
                              reason) ||
        !saveSupplementBeside(path, changed, reason))
        return false;
    record = std::move(changed);
    return true;
}
