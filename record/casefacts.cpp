// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "record/casefacts.h"

#include "record/birthnumber.h"
#include "record/dosetotals.h"

#include <QJsonValue>

#include <cmath>
#include <iterator>

namespace {

const CaseFactField caseFields[] = {
    {"patientName", &CaseFacts::patientName, CaseFacts::longestShortText, "Příjmení a jméno"},
    {"birthNumber", &CaseFacts::birthNumber, CaseFacts::longestShortText, "Rodné číslo"},
    {"birthDate", &CaseFacts::birthDate, CaseFacts::longestShortText, "Datum narození"},
    {"weightKg", &CaseFacts::weight, CaseFacts::longestShortText, "Hmotnost (kg)"},
    {"heightCm", &CaseFacts::height, CaseFacts::longestShortText, "Výška (cm)"},
    {"asa", &CaseFacts::asa, CaseFacts::longestShortText, "ASA"},
    {"allergies", &CaseFacts::allergies, CaseFacts::longestText, "Alergie"},
    {"procedure", &CaseFacts::procedure, CaseFacts::longestText, "Výkon"},
    {"surgeon", &CaseFacts::surgeon, CaseFacts::longestShortText, "Operatér"},
    {"anaesthetist", &CaseFacts::anaesthetist, CaseFacts::longestShortText, "Anesteziolog"},
    {"nurse", &CaseFacts::nurse, CaseFacts::longestShortText, "Anesteziologická sestra"},
    {"anaesthesiaType", &CaseFacts::anaesthesiaType, CaseFacts::longestShortText, "Typ anestezie"},
    {"airway", &CaseFacts::airway, CaseFacts::longestShortText, "Zajištění dýchacích cest"},
    {"tubeSize", &CaseFacts::tubeSize, CaseFacts::longestShortText, "Velikost rourky (mm)"},
    {"cormackLehane", &CaseFacts::cormackLehane, CaseFacts::longestShortText, "Cormack–Lehane"},
    {"premedication", &CaseFacts::premedication, CaseFacts::longestText, "Premedikace"}};

// The plausible range of a measure, and what is said of a value outside it.
bool plausibleMeasure(const QString& typed, const QString& unit, double lowest, double highest,
                      const QString& what, QString* reason)
{
    if (typed.trimmed().isEmpty())
        return true;
    const std::optional<double> value = doseAmount(typed, unit);
    QString problem;
    if (!value)
        problem = QString("%1 není číslo v %2").arg(what, unit);
    else if (*value < lowest || *value > highest)
        problem = QString("%1 %2 %3 je nepravděpodobná (čekáno %4 až %5 %3)")
                      .arg(what, amountText(*value), unit, amountText(lowest), amountText(highest));
    if (reason)
        *reason = problem;
    return problem.isEmpty();
}

std::optional<QDate> typedDate(const QString& typed)
{
    const QDate date = QDate::fromString(QString(typed).remove(' '), "d.M.yyyy");
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

} // namespace

const char* const CaseFacts::noAllergies = "bez alergií";

QStringList CaseFacts::asaClasses()
{
    QStringList classes{QString()};
    for (const char* grade : {"I", "II", "III", "IV", "V", "VI"})
        classes << grade << QString(grade) + " E";
    return classes;
}

QStringList CaseFacts::anaesthesiaTypes()
{
    return {QString(), "celková", "regionální", "kombinovaná", "analgosedace"};
}

QStringList CaseFacts::airways()
{
    return {QString(),           "maska",         "laryngeální maska",
            "tracheální rourka", "tracheostomie", "bez zajištění"};
}

QStringList CaseFacts::cormackLehaneGrades()
{
    return {QString(), "I", "II", "III", "IV"};
}

bool CaseFacts::operator==(const CaseFacts& other) const
{
    for (const CaseFactField& field : caseFields) {
        if (this->*field.fact != other.*field.fact)
            return false;
    }
    return true;
}

QJsonObject caseFactsJson(const CaseFacts& facts)
{
    QJsonObject object;
    for (const CaseFactField& field : caseFields) {
        if (!(facts.*field.fact).isEmpty())
            object.insert(field.name, facts.*field.fact);
    }
    return object;
}

CaseFacts readCaseFacts(const QJsonValue& value)
{
    CaseFacts facts;
    const QJsonObject object = value.toObject();
    for (const CaseFactField& field : caseFields)
        facts.*field.fact = object.value(field.name).toString();
    return cleanCaseFacts(facts);
}

CaseFacts cleanCaseFacts(CaseFacts facts)
{
    for (const CaseFactField& field : caseFields)
        facts.*field.fact = cleanCaseText(facts.*field.fact, field.longest);
    return facts;
}

QString cleanCaseText(const QString& typed, int longest, QString* reason)
{
    QString text = typed;
    QStringList problems;
    bool controls = false;
    for (QChar& c : text) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator) {
            c = ' ';
            controls = true;
        }
    }
    if (controls)
        problems << "Řídicí znaky (i konce řádků) byly nahrazeny mezerami";
    text = text.trimmed();
    if (text.size() > longest) {
        text.truncate(longest);
        // A cut between the halves of a surrogate pair would leave a broken character.
        if (text.at(text.size() - 1).isHighSurrogate())
            text.chop(1);
        problems << QString("Text byl zkrácen na %1 znaků").arg(longest);
    }
    if (reason)
        *reason = problems.join("; ");
    return text;
}

std::optional<QDate> caseBirthDate(const CaseFacts& facts, const QDate& today)
{
    if (const std::optional<BirthNumberFacts> read = readBirthNumber(facts.birthNumber, today))
        return read->birthDate;
    return typedDate(facts.birthDate);
}

bool plausibleBirthNumber(const QString& birthNumber, const QDate& today, QString* reason)
{
    return birthNumber.trimmed().isEmpty() || readBirthNumber(birthNumber, today, reason);
}

bool plausibleBirthDate(const QString& birthDate, const QDate& today, QString* reason)
{
    if (birthDate.trimmed().isEmpty())
        return true;
    const std::optional<QDate> date = typedDate(birthDate);
    QString problem;
    if (!date)
        problem = "Datum narození pište jako den.měsíc.rok (1.2.1980)";
    else if (*date > today)
        problem = "Datum narození je v budoucnosti";
    else if (date->year() < today.year() - 130)
        problem = "Datum narození je víc než 130 let zpět";
    if (reason)
        *reason = problem;
    return problem.isEmpty();
}

bool plausibleWeight(const QString& weight, QString* reason)
{
    return plausibleMeasure(weight, "kg", 0.3, 400, "Hmotnost", reason);
}

bool plausibleHeight(const QString& height, QString* reason)
{
    return plausibleMeasure(height, "cm", 20, 250, "Výška", reason);
}

QString bodyMassIndexText(const CaseFacts& facts)
{
    if (facts.weight.trimmed().isEmpty() || facts.height.trimmed().isEmpty() ||
        !plausibleWeight(facts.weight, nullptr) || !plausibleHeight(facts.height, nullptr))
        return QString();
    const double metres = *doseAmount(facts.height, "cm") / 100;
    const double index = *doseAmount(facts.weight, "kg") / (metres * metres);
    return amountText(std::round(index * 10) / 10);
}

QString casePatientLine(const CaseFacts& facts)
{
    QStringList parts;
    if (!facts.patientName.isEmpty())
        parts << facts.patientName;
    if (!facts.birthNumber.isEmpty())
        parts << "RČ " + facts.birthNumber;
    else if (!facts.birthDate.isEmpty())
        parts << "nar. " + facts.birthDate;
    return parts.join(", ");
}

const QVector<CaseFactField>& caseFactFields()
{
    static const QVector<CaseFactField> fields(std::begin(caseFields), std::end(caseFields));
    return fields;
}

QString caseFactCaption(QString CaseFacts::*fact)
{
    for (const CaseFactField& field : caseFields) {
        if (field.fact == fact)
            return QString::fromUtf8(field.caption);
    }
    return QString();
}
