// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "record/operationrecord.h"
#include "recovery/logtables.h"

#include <QStringList>

// What the drug table offers and which logged rows a record holds.

// The unit selector's entries, "%", "mg" and "μg", in the order they are offered.
const QStringList& unitChoices();
// The drug selector's thirteen entries, in the order they are offered.
const QStringList& drugChoices();

// Appends the rows the tables hold to the record, each table from the top: an infusion row once
// its name and amount cells hold items, a drug row once its amount cell does (an item emptied
// again still counts). Selectors are read as they stand, and the unit is written as it shows.
void appendLogRows(OperationRecord& record, const LogTables& tables);
