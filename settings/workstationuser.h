// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include <QString>

// The operating system's login of who runs the program, as the audit trail names them; "neznámý
// uživatel" when the system names nobody.
QString workstationUser();
