// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "fhir/fhirbundle.h"

#include "files/filewriting.h"
#include "record/artefacts.h"
#include "record/birthnumber.h"
#include "record/casefacts.h"
#include "record/dosetotals.h"
#include "record/recordclock.h"
#include "record/valuetable.h"
#include "record/vitalsigns.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <algorithm>
#include <array>

namespace {

// Turns one anaesthesia record into a FHIR bundle, returned as compact JSON or saved to a file.
// fhirBundle refuses a record that lacks what the bundle needs, then lets a BundleBuilder do a
// single build. The builder's steps append resources to one shared list and keep the addresses of
// the patient, device, encounter and anaesthesia for later steps to refer to, so their order
// matters: those come early, and the provenance, which lists everything added before it, comes
// last. Identifiers are derived from the record's hash and a key per resource, so building the
// same record again gives the same identifiers.
const QString loinc = QStringLiteral("http://loinc.org");
const QString ucum = QStringLiteral("http://unitsofmeasure.org");
// IEEE 11073-10101, the nomenclature patient monitors use.
const QString mdc = QStringLiteral("urn:iso:std:iso:11073:10101");
const QString uriSystem = QStringLiteral("urn:ietf:rfc:3986");
// A profile's short name is appended directly, so the closing slash matters: "bp" gives
// .../StructureDefinition/bp.
const QString profileBase = QStringLiteral("http://hl7.org/fhir/StructureDefinition/");

// The namespace of every identifier the bundle gives.
const QUuid identifierNamespace(QStringLiteral("{6f1b8a52-2c0e-4d55-9a3e-2f6f1d7c4b90}"));

// An empty display is left out instead of written as "", because FHIR does not allow empty
// strings.
QJsonObject coding(const QString& system, const QString& code, const QString& display = {})
{
    QJsonObject result{{"system", system}, {"code", code}};
    if (!display.isEmpty())
        result.insert("display", display);
    return result;
}

// Leaves out whichever part is empty. With neither codings nor text the result is an empty object,
// so a caller has to supply at least one of them.
QJsonObject concept(const QJsonArray& codings, const QString& text = {})
{
    QJsonObject result;
    if (!codings.isEmpty())
        result.insert("coding", codings);
    if (!text.isEmpty())
        result.insert("text", text);
    return result;
}

QJsonObject textConcept(const QString& text)
{
    return concept({}, text);
}

// The code doubles as the unit shown to a reader, so it has to be a valid UCUM code. Units without
// one must not come through here; addAdministrations writes those by hand.
QJsonObject ucumQuantity(double value, const QString& code)
{
    return {{"value", value}, {"unit", code}, {"system", ucum}, {"code", code}};
}

QJsonObject reference(const QString& address)
{
    return {{"reference", address}};
}

// How each vital sign is coded: LOINC as the vital-signs profiles fix it, and the monitor's MDC
// code beside it only where HL7's own examples confirm the code (the README names them): a pressure
// does not say whether it came from a cuff or an arterial line, and ETCO2's code is not confirmed
// there, so these carry none. Then the profile each is written under.
struct SignCoding
{
    VitalSign sign;
    const char* loincCode;
    const char* loincDisplay;
    // Absence is an empty string and not a null pointer, since signConcept reads the first
    // character to decide.
    const char* mdcCode; // empty when none
    const char* mdcDisplay;
    const char* unit; // UCUM
    const char* profile;
};

const std::array<SignCoding, 5> signCodings = {{
    {VitalSign::HR, "8867-4", "Heart rate", "147842", "MDC_ECG_HEART_RATE", "/min", "heartrate"},
    {VitalSign::SYS, "8480-6", "Systolic blood pressure", "", "", "mm[Hg]", "vitalsigns"},
    {VitalSign::DIA, "8462-4", "Diastolic blood pressure", "", "", "mm[Hg]", "vitalsigns"},
    {VitalSign::SpO2, "2708-6", "Oxygen saturation in Arterial blood", "150456",
     "MDC_PULS_OXIM_SAT_O2", "%", "oxygensat"},
    {VitalSign::ETCO2, "19891-1",
     "Carbon dioxide [Partial pressure] in Exhaled gas --at end expiration", "", "", "mm[Hg]",
     "vitalsigns"},
}};

// Every sign passed here needs a row in signCodings: the search result is dereferenced without a
// check for the end. A new VitalSign therefore needs its row before anything here handles it.
const SignCoding& signCoding(VitalSign sign)
{
    return *std::find_if(signCodings.begin(), signCodings.end(),
                         [sign](const SignCoding& coding) { return coding.sign == sign; });
}

// Puts the codings in a fixed order, LOINC first and MDC last. SpO2 gets three codings (2708-6,
// 59408-5, then MDC 150456), HR two, and SYS, DIA and ETCO2 one each.
QJsonObject signConcept(const SignCoding& sign)
{
    QJsonArray codings{coding(loinc, sign.loincCode, sign.loincDisplay)};
    // Pulse oximetry's own code beside the arterial one, as the oxygen saturation profile asks.
    if (sign.sign == VitalSign::SpO2)
        codings.append(
            coding(loinc, "59408-5", "Oxygen saturation in Arterial blood by Pulse oximetry"));
    if (*sign.mdcCode)
        codings.append(coding(mdc, sign.mdcCode, sign.mdcDisplay));
    return concept(codings, vitalSign(sign.sign).caption);
}

// FHIR's units for the units a dose is typed in; a unit not here is written as typed, uncoded.
QString ucumUnit(const QString& unit)
{
    // Both Unicode forms of the micro sign, the Greek letter and the separate micro character, are
    // listed because they look alike but compare as different strings. The lookup is
    // case-sensitive after trimming: " mg " is found, "MG" is not.
    static const QHash<QString, QString> units = {
        {"mg", "mg"},   {"μg", "ug"},   {"µg", "ug"},  {"ug", "ug"},   {"g", "g"},
        {"ng", "ng"},   {"ml", "mL"},   {"l", "L"},    {"%", "%"},     {"mmol", "mmol"},
        {"IU", "[iU]"}, {"UI", "[iU]"}, {"j", "[iU]"}, {"mEq", "meq"},
    };
    // A unit not in the table gives an empty string, which addAdministrations takes as the sign to
    // write the quantity without a code.
    return units.value(unit.trimmed());
}

QString namedInformationUri(const QByteArray& sha256Hex)
{
    // RFC 6920: the record file named by its content, independent of where it lies.
    return "ni:///sha-256;" + QString::fromLatin1(QByteArray::fromHex(sha256Hex).toBase64(
                                  QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

class BundleBuilder
{
public:
    // Holds references to the record and its facts, not copies, so the record must outlive the
    // builder. fhirBundle creates the builder and finishes the build within one expression.
    BundleBuilder(const Record& record, const QDateTime& madeAt, FhirBundleKind kind)
        : record(record), facts(record.facts), madeAt(madeAt), kind(kind)
    {}

    // Meant to run once per builder: entries and targets are never cleared, so a second call would
    // append everything again under the same addresses. Patient, device and encounter have to
    // precede the steps that refer to them, and provenance has to stay last.
    QByteArray build()
    {
        addPatient();
        addDevice();
        addEncounter();
        addEvents();
        addVentilation();
        addBodyMeasures();
        addVitalsAtMarks();
        addTrends();
        addAdministrations();
        addSignedDocuments();
        addProvenance();
        const QJsonObject bundle{
            {"resourceType", "Bundle"},
            {"identifier", identifier("bundle")},
            {"type", kind == FhirBundleKind::Collection ? "collection" : "transaction"},
            {"timestamp", isoTimeText(madeAt)},
            {"entry", entries}};
        return QJsonDocument(bundle).toJson(QJsonDocument::Compact);
    }

private:
    const Record& record;
    const RecordSupplement& facts;
    const QDateTime madeAt;
    const FhirBundleKind kind;
    QJsonArray entries;
    // One reference per entry, filled by add in step with entries and read by addProvenance as its
    // list of targets.
    QJsonArray targets;
    // This and the next three hold the urn:uuid addresses that add returned. Each is empty until
    // its own step has run, and a step that reads one too early would write an empty reference
    // without any error.
    QString patient;
    QString device;
    QString encounter;
    QString anaesthesia;

    // A version 5 UUID is a hash of the namespace and a name, here the record's hash, a slash and
    // the key, such as "<hash>/event/3". Equal input gives an equal UUID, so a key must be unique
    // within the bundle, and changing a key's wording changes the identifier of a resource already
    // sent elsewhere.
    QString uuidOf(const QString& key) const
    {
        return QUuid::createUuidV5(identifierNamespace,
                                   QString::fromLatin1(facts.recordSha256) + '/' + key)
            .toString(QUuid::WithoutBraces);
    }

    QJsonObject identifier(const QString& key) const
    {
        return {{"system", uriSystem}, {"value", "urn:uuid:" + uuidOf(key)}};
    }

    // Adds the resource under its stable identifier and gives the address others refer to it by.
    QString add(const QString& key, QJsonObject resource, bool identified = true)
    {
        const QString id = uuidOf(key);
        const QString address = "urn:uuid:" + id;
        // The bundle's own identifier goes first, followed by any the caller already set, such as
        // the patient's birth number or a signed PDF's hash. Provenance passes false, because that
        // FHIR resource has no identifier element.
        if (identified) {
            QJsonArray identifiers{identifier(key)};
            for (const QJsonValue& other : resource.value("identifier").toArray())
                identifiers.append(other);
            resource.insert("identifier", identifiers);
        }
        QJsonObject entry{{"fullUrl", address}};
        // A transaction needs a request per entry. PUT to a fixed address such as Patient/<id>
        // creates or updates that resource, so sending the same bundle twice does not pile up
        // duplicates. The id in the resource must equal the one in the URL. A collection carries
        // neither.
        if (kind == FhirBundleKind::Transaction) {
            resource.insert("id", id);
            entry.insert("request", QJsonObject{{"method", "PUT"},
                                                {"url", resource.value("resourceType").toString() +
                                                            '/' + id}});
        }
        // The entry takes the resource as it is now, so all changes to it must be made before this
        // point.
        entry.insert("resource", resource);
        entries.append(entry);
        targets.append(reference(address));
        return address;
    }

    // Sample and stamp times go through recordClockTime first. The bundle's creation time and the
    // sign-off times skip it and are formatted directly.
    QString timeText(const QDateTime& time) const
    {
        return isoTimeText(recordClockTime(facts, time));
    }

    QString sampleTime(int sample) const { return timeText(facts.clockTimeOfSample(sample)); }

    QString stampTime(const SupplementStamp& stamp) const
    {
        // A stamp's own clock time takes precedence. Without a valid one, the time is worked out
        // from the seconds elapsed in the recording.
        return timeText(stamp.clockTime.isValid() ? stamp.clockTime
                                                  : clockTimeAt(facts, stamp.elapsedSeconds));
    }

    // Would be -1 for a recording without samples; fhirBundle refuses such a record before a
    // builder exists, so here it is at least 0.
    int lastSample() const { return int(record.file.timeLabels.size()) - 1; }

    static void addNote(QJsonObject& resource, const QString& text)
    {
        // toArray returns a copy, and an empty array when the key is missing, so the list is read,
        // extended and put back. Repeated calls thus add notes instead of replacing them.
        QJsonArray notes = resource.value("note").toArray();
        notes.append(QJsonObject{{"text", text}});
        resource.insert("note", notes);
    }

    // A stamp corrected by hand keeps its first time in a note, as the printed record does.
    void noteCorrection(QJsonObject& resource, const std::optional<SupplementStamp>& original) const
    {
        if (original)
            addNote(resource,
                    "Čas opraven, původně " + stampText(*original, facts.utcOffsetSeconds));
    }

    // Who did it, by name only: the record knows no register of staff to refer to.
    static void addPerformer(QJsonObject& procedure, const QString& name, const QString& role)
    {
        // With no name there is no performer entry at all, so a procedure whose staff are unnamed
        // has no performer list rather than one with blank actors.
        if (name.isEmpty())
            return;
        QJsonArray performers = procedure.value("performer").toArray();
        performers.append(QJsonObject{{"function", textConcept(role)},
                                      {"actor", QJsonObject{{"display", name}}}});
        procedure.insert("performer", performers);
    }

    // What the case form says of the anaesthesia beyond who and what, as the printed record
    // words it.
    static QStringList caseNotes(const CaseFacts& known)
    {
        QStringList notes;
        if (!known.asa.isEmpty())
            notes << "ASA " + known.asa;
        // Tube size and Cormack–Lehane grade are parts of the airway sentence, so they are written
        // only when the airway itself is filled in. An airway X with size 7.5 gives "Zajištění
        // dýchacích cest: X, velikost 7.5".
        if (!known.airway.isEmpty()) {
            QString airway = "Zajištění dýchacích cest: " + known.airway;
            if (!known.tubeSize.isEmpty())
                airway += ", velikost " + known.tubeSize;
            if (!known.cormackLehane.isEmpty())
                airway += ", Cormack–Lehane " + known.cormackLehane;
            notes << airway;
        }
        if (!known.allergies.isEmpty())
            notes << "Alergie: " + known.allergies;
        if (!known.premedication.isEmpty())
            notes << "Premedikace: " + known.premedication;
        return notes;
    }

    // Reads patient, so addPatient must have run before any caller of this.
    QJsonObject clinical(const QString& type, const QString& status) const
    {
        return {{"resourceType", type}, {"status", status}, {"subject", reference(patient)}};
    }

    // The patient as the case form gives them; an empty Patient, only the bundle's own
    // identifier, when nothing is known. A rodné číslo that does not read by the Czech rules is
    // no identifier and is left out.
    void addPatient()
    {
        const CaseFacts& known = facts.caseFacts;
        QJsonObject resource{{"resourceType", "Patient"}};
        // Birth number and birth date are read against the day the bundle is made, taken from
        // madeAt and not from the system clock.
        const QDate today = madeAt.date();
        const std::optional<BirthNumberFacts> born = readBirthNumber(known.birthNumber, today);
        // The number is written without its slash and surrounding spaces. The same successful
        // reading also decides the gender below; the birth date is asked for separately and does
        // not depend on it here.
        if (born)
            resource.insert("identifier",
                            QJsonArray{QJsonObject{
                                {"use", "official"},
                                {"system", "https://ncez.mzcr.cz/fhir/sid/rcis"},
                                {"value", QString(known.birthNumber).remove('/').trimmed()}}});
        if (!known.patientName.isEmpty()) {
            // Surname first, as the form asks for it.
            const QStringList parts = known.patientName.split(' ', Qt::SkipEmptyParts);
            QJsonObject name{{"text", known.patientName}};
            // A single word could be either name, so it stays as text alone. Of three words A B C,
            // A becomes the family name and B and C the given names.
            if (parts.size() > 1) {
                name.insert("family", parts.first());
                name.insert("given", QJsonArray::fromStringList(parts.mid(1)));
            }
            resource.insert("name", QJsonArray{name});
        }
        // Left out entirely when the birth number cannot be read, so an unknown sex is never
        // written as male.
        if (born)
            resource.insert("gender", born->sex == BirthNumberFacts::Female ? "female" : "male");
        if (const std::optional<QDate> birth = caseBirthDate(known, today))
            resource.insert("birthDate", birth->toString(Qt::ISODate));
        patient = add("patient", resource);
    }

    // Describes this program itself, not a monitor. Its address is used by addProvenance, which
    // names it as the assembler of the bundle.
    void addDevice()
    {
        device =
            add("device", {{"resourceType", "Device"},
                           {"deviceName", QJsonArray{QJsonObject{{"name", "Velmora"},
                                                                 {"type", "user-friendly-name"}}}},
                           {"version", QJsonArray{QJsonObject{{"value", VELMORA_VERSION}}}}});
    }

    // The period is always the recording's, from first to last sample, even where the anaesthesia
    // recorded in addEvents starts earlier or ends later. Needs addPatient first, and gives the
    // address that the observations, procedures and administrations refer to.
    void addEncounter()
    {
        QJsonObject resource = clinical("Encounter", "finished");
        resource.insert("class", coding("http://terminology.hl7.org/CodeSystem/v3-ActCode", "IMP",
                                        "inpatient encounter"));
        resource.insert("period",
                        QJsonObject{{"start", sampleTime(0)}, {"end", sampleTime(lastSample())}});
        encounter = add("encounter", resource);
    }

    // The common start of the observations. Needs both the patient and the encounter address. The
    // single time it sets is replaced by a period in addTrends.
    QJsonObject observation(const QString& time) const
    {
        QJsonObject resource = clinical("Observation", "final");
        resource.insert("encounter", reference(encounter));
        resource.insert("effectiveDateTime", time);
        return resource;
    }

    // The anaesthesia spans induction to handover, or the recording where either is missing; the
    // operation spans its start to its end. The first moment of each kind bounds a span; every
    // other moment is written on its own, intubation and extubation as parts of the anaesthesia.
    void addEvents()
    {
        // Starts are taken with first and ends with last, both by the order of the list and not by
        // comparing times. If an event is repeated, the span runs from the first start listed to
        // the last end listed, and the remaining ones are written on their own in the loop below.
        const auto first = [&](const QString& name) -> const RecordEvent* {
            for (const RecordEvent& event : facts.events)
                if (event.name == name)
                    return &event;
            return nullptr;
        };
        const auto last = [&](const QString& name) -> const RecordEvent* {
            for (auto event = facts.events.rbegin(); event != facts.events.rend(); ++event)
                if (event->name == name)
                    return &*event;
            return nullptr;
        };
        const RecordEvent* induction = first("Indukce");
        const RecordEvent* handover = last("Předání pacienta");
        const RecordEvent* start = first("Začátek výkonu");
        const RecordEvent* end = last("Konec výkonu");

        const CaseFacts& known = facts.caseFacts;
        // The anaesthesia is written even when no event was recorded, and it has to be added
        // before the loop, where intubation and extubation refer to it.
        QJsonObject anaesthesiaResource = clinical("Procedure", "completed");
        anaesthesiaResource.insert("code", textConcept(known.anaesthesiaType.isEmpty()
                                                           ? QString("Anestezie")
                                                           : "Anestezie " + known.anaesthesiaType));
        addPerformer(anaesthesiaResource, known.anaesthetist, "Anesteziolog");
        addPerformer(anaesthesiaResource, known.nurse, "Anesteziologická sestra");
        for (const QString& note : caseNotes(known))
            addNote(anaesthesiaResource, note);
        anaesthesiaResource.insert("encounter", reference(encounter));
        // Each end falls back on its own: with an induction but no handover, the period runs from
        // the induction to the last sample.
        anaesthesiaResource.insert(
            "performedPeriod",
            QJsonObject{{"start", induction ? stampTime(induction->stamp) : sampleTime(0)},
                        {"end", handover ? stampTime(handover->stamp) : sampleTime(lastSample())}});
        anaesthesia = add("anaesthesia", anaesthesiaResource);

        // Unlike the anaesthesia, the operation is written only if its start or end was recorded.
        // A missing bound is left open instead of being filled from the recording.
        if (start || end) {
            QJsonObject operation = clinical("Procedure", "completed");
            operation.insert("code",
                             textConcept(known.procedure.isEmpty() ? QString("Operační výkon")
                                                                   : known.procedure));
            addPerformer(operation, known.surgeon, "Operatér");
            operation.insert("encounter", reference(encounter));
            QJsonObject period;
            if (start)
                period.insert("start", stampTime(start->stamp));
            if (end)
                period.insert("end", stampTime(end->stamp));
            operation.insert("performedPeriod", period);
            add("operation", operation);
        }

        for (int i = 0; i < facts.events.size(); ++i) {
            const RecordEvent& event = facts.events.at(i);
            // Compares addresses, not names, so just the events used as bounds are skipped and a
            // second "Indukce" is still written. The pointers stay valid because the facts are
            // const and the list does not change meanwhile.
            if (&event == induction || &event == handover || &event == start || &event == end)
                continue;
            QJsonObject resource;
            // Checked before the amount, so an intubation or extubation is a procedure whatever
            // else the event carries.
            if (event.name == "Intubace" || event.name == "Extubace") {
                resource = clinical("Procedure", "completed");
                resource.insert("partOf", QJsonArray{reference(anaesthesia)});
                resource.insert("code", textConcept(event.name));
                resource.insert("encounter", reference(encounter));
                resource.insert("performedDateTime", stampTime(event.stamp));
            } else if (event.amountMl) {
                // The test above asks whether an amount is present, not whether it is above zero,
                // so a recorded amount of 0 is still written as 0 mL.
                resource = observation(stampTime(event.stamp));
                resource.insert("code",
                                textConcept(event.text.isEmpty() ? event.name
                                                                 : event.name + ": " + event.text));
                resource.insert("valueQuantity", ucumQuantity(*event.amountMl, "mL"));
            } else {
                resource = observation(stampTime(event.stamp));
                resource.insert("code", textConcept("Událost"));
                resource.insert("valueString", event.text.isEmpty() ? event.name : event.text);
            }
            noteCorrection(resource, event.original);
            // The number is the event's place in the whole list, skipped events included. If
            // events 0 and 2 bound the spans, the keys written are event/1 and event/3.
            add(QString("event/%1").arg(i), resource);
        }
    }

    // The ventilator's settings as typed, one component each, at the recording's start.
    void addVentilation()
    {
        const QStringList& names = RecordSections::ventilation();
        QJsonArray components;
        // Values and names are paired by position, and the loop stops at the shorter list, so a
        // value without a name is not written. Empty settings are skipped without shifting the
        // others.
        for (int i = 0; i < record.file.ventilation.size() && i < names.size(); ++i)
            if (!record.file.ventilation.at(i).isEmpty())
                components.append(QJsonObject{{"code", textConcept(names.at(i))},
                                              {"valueString", record.file.ventilation.at(i)}});
        if (components.isEmpty())
            return;
        QJsonObject resource = observation(sampleTime(0));
        resource.insert("code", textConcept("Nastavení ventilátoru"));
        resource.insert("component", components);
        add("ventilation", resource);
    }

    // Weight and height from the case form, where they are plausible, at the recording's start.
    void addBodyMeasures()
    {
        const CaseFacts& known = facts.caseFacts;
        const auto measure = [&](const QString& typed, bool plausible, const char* unit,
                                 const char* code, const char* display, const char* profile) {
            const std::optional<double> value = doseAmount(typed, unit);
            // A measure is written only if it was typed, passed its plausibility check and reads
            // as a number; otherwise there is no observation, not one with a missing value. The
            // unit serves both for reading the typed text and as the UCUM code, so it must suit
            // both.
            if (typed.isEmpty() || !plausible || !value)
                return;
            QJsonObject resource = observation(sampleTime(0));
            resource.insert("meta", QJsonObject{{"profile", QJsonArray{profileBase + profile}}});
            resource.insert("category", vitalSignsCategory());
            resource.insert("code", concept({coding(loinc, code, display)}, display));
            resource.insert("valueQuantity", ucumQuantity(*value, unit));
            add(QString("case/") + profile, resource);
        };
        measure(known.weight, plausibleWeight(known.weight, nullptr), "kg", "29463-7",
                "Body weight", "bodyweight");
        measure(known.height, plausibleHeight(known.height, nullptr), "cm", "8302-2", "Body height",
                "bodyheight");
    }

    static QJsonArray vitalSignsCategory()
    {
        return {concept({coding("http://terminology.hl7.org/CodeSystem/observation-category",
                                "vital-signs", "Vital Signs")})};
    }

    // Gives the sign's own profile and code as defaults. The pressure panel, the mean pressure and
    // the trends start from this and then replace what differs, relying on insert overwriting a
    // key that exists.
    QJsonObject vitalObservation(const SignCoding& sign, const QString& time) const
    {
        QJsonObject resource = observation(time);
        resource.insert("meta", QJsonObject{{"profile", QJsonArray{profileBase + sign.profile}}});
        resource.insert("category", vitalSignsCategory());
        resource.insert("code", signConcept(sign));
        return resource;
    }

    // A value of the record, or why it is absent: 0 is a value the monitor did not give; a failed
    // feed names its state.
    void putValue(QJsonObject& target, int value, const QString& unit,
                  std::optional<FeedState> failed) const
    {
        // Writes exactly one of value and absence reason. A value of 72 is written even if the
        // feed had failed, with the failure left to noteFeedState; 0 with a failed feed gives
        // "error" and the feed's state; 0 without a failure gives "unknown".
        if (value != 0) {
            target.insert("valueQuantity", ucumQuantity(value, unit));
            return;
        }
        target.insert("dataAbsentReason",
                      concept({coding("http://terminology.hl7.org/CodeSystem/data-absent-reason",
                                      failed ? "error" : "unknown")},
                              failed ? feedStateText(*failed) : QString("Monitor hodnotu nedal")));
    }

    // A value kept from before the feed failed is still a value, but says so; so does a value
    // the anaesthetist marked as an artefact, with the mark's reason.
    void noteFeedState(QJsonObject& resource, std::optional<FeedState> failed, int value,
                       int sample, const QVector<VitalSign>& signs) const
    {
        QJsonArray notes;
        if (failed && value != 0)
            notes.append(QJsonObject{{"text", feedStateText(*failed)}});
        for (const ArtefactMark& mark : facts.artefacts) {
            // Withdrawn marks are ignored. A mark covering both pressures gives one note on the
            // panel, not two, because it is enough that any of the signs is covered.
            const bool marked =
                !mark.withdrawn && std::any_of(signs.begin(), signs.end(), [&](VitalSign sign) {
                    return mark.covers(sign, sample);
                });
            if (marked)
                notes.append(QJsonObject{{"text", "Artefakt: " + mark.reason}});
        }
        // Replaces the whole note list, so a note added to the resource earlier would be lost.
        // Call addNote after this, not before.
        if (!notes.isEmpty())
            resource.insert("note", notes);
    }

    void addVitalsAtMarks()
    {
        for (const VitalValues& mark : valuesAtMarks(record.file, facts.refreshPeriodSeconds)) {
            const QString time = sampleTime(mark.sample);
            const std::optional<FeedState> failed = feedStateOf(facts.feedFailures, mark.sample);
            // The seconds tell the marks apart: the mark at 300 s gives keys such as mark/300/BP
            // and mark/300/MAP. Two marks with the same seconds would share identifiers.
            const QString key = QString("mark/%1/").arg(mark.seconds);
            const auto single = [&](VitalSign sign, int value) {
                const SignCoding& coding = signCoding(sign);
                QJsonObject resource = vitalObservation(coding, time);
                putValue(resource, value, coding.unit, failed);
                noteFeedState(resource, failed, value, mark.sample, {sign});
                add(key + vitalSign(sign).caption, resource);
            };
            single(VitalSign::HR, mark.HR);

            // Borrows the systolic row for the category and common fields; the profile and code
            // are then replaced by those of the blood pressure panel, and the values go into
            // components instead of the panel itself.
            QJsonObject panel = vitalObservation(signCoding(VitalSign::SYS), time);
            panel.insert("meta", QJsonObject{{"profile", QJsonArray{profileBase + "bp"}}});
            panel.insert("code",
                         concept({coding(loinc, "85354-9",
                                         "Blood pressure panel with all children optional")},
                                 "TK"));
            QJsonArray components;
            // Absence is decided per component: with SYS 120 and DIA 0, the systolic part has a
            // quantity and the diastolic part a reason.
            for (VitalSign sign : {VitalSign::SYS, VitalSign::DIA}) {
                const SignCoding& coding = signCoding(sign);
                QJsonObject component{{"code", signConcept(coding)}};
                putValue(component, sign == VitalSign::SYS ? mark.SYS : mark.DIA, coding.unit,
                         failed);
                components.append(component);
            }
            panel.insert("component", components);
            // The sum stands for "at least one pressure is there". With 120 and 0 it is 120, so a
            // failed feed is noted on the panel; with 0 and 0 no such note is needed, as both
            // components already name the state.
            noteFeedState(panel, failed, mark.SYS + mark.DIA, mark.sample,
                          {VitalSign::SYS, VitalSign::DIA});
            const QString panelAddress = add(key + "BP", panel);

            // No mean pressure is written when none can be computed. It points to the panel it was
            // derived from, so the panel must be added first to have an address.
            if (const std::optional<int> mean = meanArterialPressure(mark.SYS, mark.DIA)) {
                QJsonObject resource = vitalObservation(signCoding(VitalSign::SYS), time);
                resource.insert("code",
                                concept({coding(loinc, "8478-0", "Mean blood pressure")}, "MAP"));
                resource.insert("valueQuantity", ucumQuantity(*mean, "mm[Hg]"));
                resource.insert("derivedFrom", QJsonArray{reference(panelAddress)});
                add(key + "MAP", resource);
            }
            single(VitalSign::SpO2, mark.SpO2);
            single(VitalSign::ETCO2, mark.ETCO2);
        }
    }

    // Each sign's whole trend per run, one value per refresh period; "E" where the monitor gave
    // none, the feed had failed or the value is marked as an artefact.
    void addTrends()
    {
        for (int run = 0; run < facts.runs.size(); ++run) {
            const int first = facts.runs.at(run).firstSample;
            // A run ends just before the next begins, and the last one ends with the recording.
            // Runs starting at samples 0 and 120 in a recording of 300 cover 0 to 119 and 120 to
            // 299.
            const int last =
                run + 1 < facts.runs.size() ? facts.runs.at(run + 1).firstSample - 1 : lastSample();
            // A run with no samples of its own, for example one that starts where the next does,
            // gets no trend.
            if (last < first)
                continue;
            for (const VitalSignInfo& info : vitalSigns()) {
                const SignCoding& sign = signCoding(info.sign);
                const QVector<int>& values = record.file.*info.series;
                QStringList data;
                data.reserve(last - first + 1);
                for (int i = first; i <= last; ++i) {
                    // value(i) returns 0 past the end of a series, so a series shorter than the
                    // time labels is filled with "E". Every sample takes one place in the list, as
                    // a reader finds its time by counting: 72, 0, 75 becomes "72 E 75".
                    const int value = values.value(i);
                    data.append(value == 0 || feedStateOf(facts.feedFailures, i) ||
                                        isArtefact(facts.artefacts, info.sign, i)
                                    ? QStringLiteral("E")
                                    : QString::number(value));
                }
                QJsonObject resource = vitalObservation(sign, sampleTime(first));
                // The value is a sampled series and not a single quantity, so the general
                // vital-signs profile replaces the sign's own.
                resource.insert("meta",
                                QJsonObject{{"profile", QJsonArray{profileBase + "vitalsigns"}}});
                // FHIR allows an observation one effective time, either a moment or a period, so
                // the moment set by observation has to go.
                resource.remove("effectiveDateTime");
                resource.insert("effectivePeriod", QJsonObject{{"start", sampleTime(first)},
                                                               {"end", sampleTime(last)}});
                // The origin of 0 means the numbers in the data are the values themselves. The
                // period is in milliseconds: a refresh of 5 s is written as 5000.
                resource.insert("valueSampledData",
                                QJsonObject{{"origin", ucumQuantity(0, sign.unit)},
                                            {"period", facts.refreshPeriodSeconds * 1000},
                                            {"dimensions", 1},
                                            {"data", data.join(' ')}});
                add(QString("trend/%1/%2").arg(run).arg(info.caption), resource);
            }
        }
    }

    // Every drug and infusion given. A selector nobody chose leaves its drug or unit said as not
    // chosen, never taken for the one it showed.
    void addAdministrations()
    {
        for (const LogEntry& entry : facts.logEntries) {
            // The two kinds of row are laid out differently: a drug has unit, name and amount in
            // fields 0 to 2, while other rows have name and amount in fields 0 and 1. A missing
            // field reads as empty, so a short row does no harm.
            const bool drug = entry.table == LogEntry::Drugs;
            const QString name = entry.fields.value(drug ? 1 : 0).trimmed();
            const QString amount = entry.fields.value(drug ? 2 : 1).trimmed();
            const QString unit = drug ? entry.fields.value(0) : QString();
            // A row with neither name nor amount is not an administration, even if its unit
            // selector shows something. With just an amount it is kept, and the drug is given as
            // "Neuvedeno".
            if (name.isEmpty() && amount.isEmpty())
                continue;
            QString medication = name.isEmpty() ? QString("Neuvedeno") : name;
            if (entry.drugNeverChosen)
                medication += " (lék nevybrán)";

            // A dose is written as a quantity where its amount is one; an amount that is not (a
            // rate, free text, a unit nobody chose) stays as typed in a note, as a dosage needs a
            // quantity.
            QString typed = amount;
            // The text keeps what was typed: "5" with mg gives "5 mg", and with no unit chosen "5
            // (jednotka nevybrána)". For rows that are not drugs the amount stands alone.
            if (drug && !amount.isEmpty())
                typed += entry.unitNeverChosen ? QString(" (jednotka nevybrána)") : ' ' + unit;
            // Stays empty when no quantity can be vouched for: a volume or amount that does not
            // read as one, or a drug whose unit nobody chose, since the unit shown would then be a
            // guess.
            std::optional<QJsonObject> dose;
            if (!drug) {
                if (const std::optional<double> volume = volumeMillilitres(amount))
                    dose = ucumQuantity(*volume, "mL");
            } else if (!entry.unitNeverChosen) {
                if (const std::optional<double> value = doseAmount(amount, unit)) {
                    const QString code = ucumUnit(unit);
                    // A listed unit is written by its UCUM code, so 100 μg becomes 100 with unit
                    // and code "ug", while the dosage text keeps the typed form. An unlisted unit
                    // goes in as typed, without system or code.
                    dose = code.isEmpty() ? QJsonObject{{"value", *value}, {"unit", unit}}
                                          : ucumQuantity(*value, code);
                }
            }

            QJsonObject resource = clinical("MedicationAdministration", "completed");
            resource.insert("medicationCodeableConcept", textConcept(medication));
            resource.insert("context", reference(encounter));
            resource.insert("effectiveDateTime", stampTime(entry.stamp));
            // The typed text goes either into the dosage or into a note, not both. When no amount
            // was typed, neither is written and the administration still stands.
            if (dose)
                resource.insert("dosage", QJsonObject{{"text", typed}, {"dose", *dose}});
            else if (!typed.isEmpty())
                addNote(resource, "Množství: " + typed);
            noteCorrection(resource, entry.original);
            // Keyed by the entry's own id and not its place in the list, so the identifier does
            // not shift when other entries come or go. The ids must be unique within the record.
            add(QString("administration/%1").arg(entry.id), resource);
        }
    }

    // Each signed printed record, named and fingerprinted: the PDF itself stays beside the record
    // file, and only the last sign-off's is current.
    void addSignedDocuments()
    {
        for (int i = 0; i < facts.signOffs.size(); ++i) {
            const SignOff& signOff = facts.signOffs.at(i);
            const QJsonObject attachment{{"contentType", "application/pdf"},
                                         {"title", signOff.pdfFileName},
                                         {"creation", isoTimeText(signOff.clockTime)}};
            // Numbered from 1 in the order of the sign-offs. Of three, documents 1 and 2 are
            // superseded and 3 is current. The PDF's hash is its identifier, and add puts the
            // bundle's own identifier in front of it.
            add(QString("document/%1").arg(i + 1),
                {{"resourceType", "DocumentReference"},
                 {"identifier",
                  QJsonArray{QJsonObject{{"system", uriSystem},
                                         {"value", namedInformationUri(signOff.pdfSha256)}}}},
                 {"status", i + 1 == facts.signOffs.size() ? "current" : "superseded"},
                 {"docStatus", "final"},
                 {"subject", reference(patient)},
                 {"date", isoTimeText(signOff.clockTime)},
                 {"description", "Podepsaný anesteziologický záznam (podepsal " + signOff.signer +
                                     ", " + signOff.certificateSubject + ")"},
                 {"content", QJsonArray{QJsonObject{{"attachment", attachment}}}},
                 {"context", QJsonObject{{"encounter", QJsonArray{reference(encounter)}}}}});
        }
    }

    void addProvenance()
    {
        // Taken before add appends the provenance's own address, so the resource does not list
        // itself as a target. Anything added after this step would not be covered.
        const QJsonArray everything = targets;
        // Names this program as the assembler and the record file as the source, the latter by its
        // content hash and file name, so the bundle can be matched to the exact file it was made
        // from.
        add("provenance",
            {{"resourceType", "Provenance"},
             {"target", everything},
             {"recorded", isoTimeText(madeAt)},
             {"agent", QJsonArray{QJsonObject{
                           {"type", concept({coding("http://terminology.hl7.org/CodeSystem/"
                                                    "provenance-participant-type",
                                                    "assembler", "Assembler")})},
                           {"who", reference(device)}}}},
             {"entity",
              QJsonArray{QJsonObject{
                  {"role", "source"},
                  {"what",
                   QJsonObject{{"identifier",
                                QJsonObject{{"system", uriSystem},
                                            {"value", namedInformationUri(facts.recordSha256)}}},
                               {"display", facts.recordFileName}}}}}}},
            false);
    }
};

} // namespace

std::optional<QByteArray> fhirBundle(const Record& record, const QDateTime& madeAt, QString* reason,
                                     FhirBundleKind kind)
{
    // The reason is optional: a null pointer is accepted and the refusal is then told by the empty
    // result alone.
    const auto refuse = [reason](const QString& why) -> std::optional<QByteArray> {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    // Nearly all resources carry a clock time, which the runs and known times supply, so this is
    // checked before anything is built.
    if (!record.timesKnown || record.facts.runs.isEmpty())
        return refuse("Záznam nemá doplněk s hodinovými časy; FHIR bez nich nelze vytvořit");
    // Sample 0 and the last sample bound the encounter and serve as fallback times, so at least
    // one must exist.
    if (record.file.timeLabels.isEmpty())
        return refuse("Záznam nemá žádné hodnoty");
    // The hash goes into every identifier and names the source in the provenance. Without it,
    // different records would end up with the same identifiers.
    if (record.facts.recordSha256.isEmpty())
        return refuse("Záznam ještě nebyl exportován");
    if (!madeAt.isValid())
        return refuse("Čas vytvoření není znám");
    return BundleBuilder(record, madeAt, kind).build();
}

QString fhirPathBeside(const QString& recordPath)
{
    const QFileInfo record(recordPath);
    // Only the last suffix is dropped, so a/b.c.d becomes a/b.c.fhir.json. Two records in one
    // folder that differ just in that suffix get the same path.
    return record.dir().filePath(record.completeBaseName() + ".fhir.json");
}

bool saveFhirBundle(const Record& record, const QString& outputPath, const QDateTime& madeAt,
                    QString* reason)
{
    const std::optional<QByteArray> bundle = fhirBundle(record, madeAt, reason);
    // If the bundle is refused, the save is not attempted and the file at outputPath is left
    // alone. The same reason pointer is handed to both steps, so the caller has one place to look
    // for the cause.
    return bundle && saveFileWhole(outputPath, *bundle, reason);
}
