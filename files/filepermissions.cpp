// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "files/filepermissions.h"

#include "settings/workstationsettings.h"

bool groupReadable(QString* reason)
{
    // Read at every write, so that a change by the administrator holds from the next file on.
    return WorkstationSettings::flag(WorkstationSettings::groupReadable, false, reason);
}
