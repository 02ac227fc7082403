// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include <QDate>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// Who the patient is and what the case was, as the anaesthetist typed them in the case form. Each
// fact is kept as typed, checked but never refused for a doubtful value; an empty one was not
// given. A typed text reaches it only through cleanCaseText, so it holds no control characters
// and is never longer than its field allows.
struct CaseFacts
{
    QString patientName;     // surname and first name
    QString birthNumber;     // rodné číslo, with or without the slash
    QString birthDate;       // d.M.yyyy, typed when there is no rodné číslo
    QString weight;          // kg
    QString height;          // cm
    QString asa;             // "I" … "VI", an emergency with " E" ("III E")
    QString allergies;       // noAllergies as an explicit answer; empty when nobody asked
    QString procedure;       //
    QString surgeon;         //
    QString anaesthetist;    //
    QString nurse;           // the anaesthesia nurse
    QString anaesthesiaType; // one of anaesthesiaTypes()
    QString airway;          // one of airways()
    QString tubeSize;        // of a tracheal tube, mm
    QString cormackLehane;   // "I" … "IV", at intubation
    QString premedication;   //

    // The answer that the patient has no allergies, told apart from a question never asked.
    static const char* const noAllergies;
    // The choices of the form's selectors, each after an empty one.
    static QStringList asaClasses();
    static QStringList anaesthesiaTypes();
    static QStringList airways();
    static QStringList cormackLehaneGrades();

    // Longest texts kept: a name or a short fact, and a free text (allergies, procedure,
    // premedication).
    static constexpr int longestShortText = 200;
    static constexpr int longestText = 2000;

    bool isEmpty() const { return *this == CaseFacts(); }
    bool operator==(const CaseFacts& other) const;
    bool operator!=(const CaseFacts& other) const { return !(*this == other); }
};

// Every fact of the case, in the form's order: its name in the files, the longest text it keeps,
// and its caption, as the form shows it and the audit trail names a change of it.
struct CaseFactField
{
    const char* name;
    QString CaseFacts::*fact;
    int longest;
    const char* caption;
};
const QVector<CaseFactField>& caseFactFields();
// The caption of a fact ("Hmotnost (kg)").
QString caseFactCaption(QString CaseFacts::*fact);

// The facts under their names in the supplement and the recovery copy ("patientName", …,
// "premedication"); an empty fact is left out.
QJsonObject caseFactsJson(const CaseFacts& facts);
// Every fact that reads as text, cleaned as a typed one; one of another kind is left empty, so a
// damaged part costs only itself.
CaseFacts readCaseFacts(const QJsonValue& value);

// Every fact cleaned as cleanCaseText cleans a typed one, each with its field's longest text.
CaseFacts cleanCaseFacts(CaseFacts facts);

// A typed text as the case keeps it: control characters (line breaks among them) become spaces,
// spaces at the ends go, and a text longer than longest is cut. Says why in Czech when the text
// kept is not the text typed.
QString cleanCaseText(const QString& typed, int longest, QString* reason = nullptr);

// The patient's date of birth: from the rodné číslo when it reads, otherwise the typed one;
// nullopt when neither gives one.
std::optional<QDate> caseBirthDate(const CaseFacts& facts, const QDate& today);

// Checks of single facts. Each gives true for an empty fact, and false, with the reason in Czech,
// for a value that needs a second look; the value is kept all the same.
bool plausibleBirthNumber(const QString& birthNumber, const QDate& today, QString* reason);
bool plausibleBirthDate(const QString& birthDate, const QDate& today, QString* reason);
bool plausibleWeight(const QString& weight, QString* reason);
bool plausibleHeight(const QString& height, QString* reason);

// Body mass index from weight and height when both are plausible, as Czech writes it with one
// decimal ("24,7"); empty otherwise.
QString bodyMassIndexText(const CaseFacts& facts);

// The patient as every printed page and the history window name them: the name and the rodné
// číslo, or the date of birth when there is no rodné číslo; empty parts left out.
QString casePatientLine(const CaseFacts& facts);
