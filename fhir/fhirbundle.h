// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "record/record.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// The record in HL7 FHIR R4, as a hospital's systems take it: one Bundle of the patient, the
// encounter, the anaesthesia and its parts, the vital signs, every drug and infusion, and where it
// all came from. The README's section "FHIR" describes the shape and every code system.

enum class FhirBundleKind
{
    // A file to keep or hand over: resources refer to each other by their bundle address.
    Collection,
    // What a server is sent: each resource put at its id, so sending a record again changes
    // nothing that is there and creates nothing twice.
    Transaction
};

// The bundle of an exported record as compact JSON in UTF-8, made at madeAt (also the
// Provenance's time). Every resource's identifier, and in a transaction its id, is a name-based
// UUID of the record file's SHA-256 and what the resource is, so the same record always gives the
// same identifiers. Refused (nullopt, with the cause in Czech) for a record whose clock times are
// not known, as FHIR takes no time without its offset from UTC, and for one not exported yet,
// which no file names.
std::optional<QByteArray> fhirBundle(const Record& record, const QDateTime& madeAt,
                                     QString* reason = nullptr,
                                     FhirBundleKind kind = FhirBundleKind::Collection);

// Where the bundle of a record file goes from the history window: beside it, with .fhir.json in
// place of its extension, apart from the supplement's .json.
QString fhirPathBeside(const QString& recordPath);

// Writes the record's bundle to outputPath through the checked write path, private as every
// record; false, with the cause in Czech, when it is refused or cannot be written.
bool saveFhirBundle(const Record& record, const QString& outputPath, const QDateTime& madeAt,
                    QString* reason = nullptr);
