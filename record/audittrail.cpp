// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "record/audittrail.h"

#include "record/recordsupplement.h"

#include <QStringList>

#include <algorithm>
#include <iterator>

namespace {

struct KindNames
{
    RecordChange::Kind kind;
    const char* name; // in the files
    const char* text; // as people read it
};

const KindNames kindNames[] = {
    {RecordChange::Kind::StampCorrected, "stampCorrected", "Oprava času záznamu"},
    {RecordChange::Kind::EventCorrected, "eventCorrected", "Oprava času události"},
    {RecordChange::Kind::EventRemoved, "eventRemoved", "Odstranění události"},
    {RecordChange::Kind::LogFieldChanged, "logFieldChanged", "Změna zápisu"},
    {RecordChange::Kind::CaseChanged, "caseChanged", "Změna údajů o pacientovi a výkonu"},
    {RecordChange::Kind::ArtefactMarked, "artefactMarked", "Označení artefaktu"},
    {RecordChange::Kind::ArtefactWithdrawn, "artefactWithdrawn", "Zrušení označení artefaktu"},
    {RecordChange::Kind::EventAdded, "eventAdded", "Doplnění události"},
    {RecordChange::Kind::RecordingResumed, "recordingResumed", "Pokračování záznamu"},
};

const KindNames& namesOf(RecordChange::Kind kind)
{
    return *std::find_if(std::begin(kindNames), std::end(kindNames),
                         [kind](const KindNames& names) { return names.kind == kind; });
}

} // namespace

bool RecordChange::operator==(const RecordChange& other) const
{
    return kind == other.kind && madeAt == other.madeAt &&
           madeAt.offsetFromUtc() == other.madeAt.offsetFromUtc() && user == other.user &&
           subject == other.subject && before == other.before && after == other.after &&
           reason == other.reason;
}

QString recordChangeKindText(RecordChange::Kind kind)
{
    return QString::fromUtf8(namesOf(kind).text);
}

QJsonObject recordChangeJson(const RecordChange& change)
{
    QJsonObject object{{"kind", namesOf(change.kind).name},
                       {"madeAt", isoTimeText(change.madeAt)},
                       {"user", change.user},
                       {"subject", change.subject},
                       {"before", change.before},
                       {"after", change.after}};
    if (!change.reason.isEmpty())
        object.insert("reason", change.reason);
    return object;
}

// Keys looked up as Latin-1, which costs no string made for each: a long trail is read with every
// supplement.
bool readRecordChange(const QJsonValue& value, RecordChange& change)
{
    const QJsonObject object = value.toObject();
    const auto field = [&object](const char* key) { return object.value(QLatin1String(key)); };
    const QString kind = field("kind").toString();
    const auto named =
        std::find_if(std::begin(kindNames), std::end(kindNames),
                     [&kind](const KindNames& names) { return kind == QLatin1String(names.name); });
    RecordChange read;
    const auto readText = [&field](const char* key, QString& text) {
        const QJsonValue kept = field(key);
        text = kept.toString();
        return kept.isString();
    };
    const QJsonValue reason = field("reason");
    if (!value.isObject() || named == std::end(kindNames) ||
        !readIsoTime(field("madeAt"), read.madeAt) || !readText("user", read.user) ||
        !readText("subject", read.subject) || !readText("before", read.before) ||
        !readText("after", read.after) || !(reason.isUndefined() || reason.isString()))
        return false;
    read.kind = named->kind;
    read.reason = reason.toString();
    change = read;
    return true;
}

QVector<RecordChange> changesInClockOrder(QVector<RecordChange> changes)
{
    std::stable_sort(changes.begin(), changes.end(),
                     [](const RecordChange& a, const RecordChange& b) {
                         return a.madeAt.toMSecsSinceEpoch() < b.madeAt.toMSecsSinceEpoch();
                     });
    return changes;
}

QString changeTimeText(const QDateTime& madeAt, int utcOffsetSeconds)
{
    return madeAt.toOffsetFromUtc(utcOffsetSeconds).toString("d. M. yyyy HH:mm:ss");
}

QString recordChangeLine(const RecordChange& change, int utcOffsetSeconds)
{
    const auto shown = [](const QString& text) { return text.isEmpty() ? QString("–") : text; };
    QString line = QString("%1, %2: %3 – %4: %5 → %6")
                       .arg(changeTimeText(change.madeAt, utcOffsetSeconds), change.user,
                            recordChangeKindText(change.kind), change.subject, shown(change.before),
                            shown(change.after));
    if (!change.reason.isEmpty())
        line += " (důvod: " + change.reason + ")";
    return line;
}

QString correctedNote(const QString& originalText)
{
    return "opraveno (původně " + originalText + ")";
}
