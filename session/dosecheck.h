// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include <QString>

// Whether a typed drug amount reads as a plain dose: a number (with a decimal comma or point), not
// negative, with no unit in it, since the row's unit selector gives the unit. An empty amount is
// fine. The amount is only checked: the table keeps it and the record writes it as typed.
bool plausibleDose(const QString& amount, QString* reason = nullptr);
