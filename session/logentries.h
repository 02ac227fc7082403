// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include <QStringList>

// What the drug table's selectors offer.

// The unit selector's entries, "%", "mg" and "μg", in the order they are offered, then the
// workstation's own units ("[units] extra").
const QStringList& unitChoices();
// The drug selector's thirteen entries, in the order they are offered, then the workstation's own
// drugs ("[drugs] extra"). Without the settings, exactly the built-in entries. The settings are
// read once, at the first call: an entry keeps its index for the program's life, as the log book
// keeps a selector's index.
const QStringList& drugChoices();

// The entry a selector at index shows; the first for an index it does not have.
QString choice(const QStringList& choices, int index);
