// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "files/filepermissions.h"

#include <QSettings>

bool groupReadable()
{
    // Read at every write, so that a change by the administrator holds from the next file on.
    // The native format is what makes the INI files velmora.conf on Linux (IniFormat reads .ini).
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "velmora", "velmora");
    return settings.value("files/groupReadable", false).toBool();
}
