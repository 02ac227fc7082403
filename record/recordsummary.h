// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "record/operationrecord.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// What a record tells about itself in the words a person reads: the history window's header, the
// printed report and the offer of an unsaved recording all describe a record the same way.

// The captions of the six ventilation settings, as the ventilation form shows them: Režim, PIP,
// V1, rr, I:E, PEEP.
const QStringList& ventilationCaptions();

// The six settings with their captions, "Režim SIMV, PIP 25, V1 450, rr 12, I:E 1:2, PEEP 5";
// settings the list lacks are left out, a setting left empty shows its caption alone.
QString ventilationText(const QStringList& ventilation);

// The refresh period of the record in whole seconds (Obnova), or 0 when it holds none.
int refreshPeriod(const OperationRecord& record);

// How long the recording ran: samples × refresh period, in seconds.
qint64 recordingSeconds(const OperationRecord& record);

// When an export wrote the file, read from a name of the form yyyyMMdd-HHmmss.csv (the path's
// folder and any extension ignored); nullopt for any other name.
std::optional<QDateTime> exportTimeFromFileName(const QString& path);

// An amount with its unit after it, "100 mg", as the drug tables and the printed record show a
// dose; an empty amount, or one that already ends in the unit, is shown as typed.
QString doseText(const QString& amount, const QString& unit);

// "2 h 15 min", "12 min 30 s", "45 s".
QString durationText(qint64 seconds);

// "16. 12. 2026 10:32", as Czech writes a date and time.
QString dateTimeText(const QDateTime& when);
