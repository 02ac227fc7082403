// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "settings/workstationuser.h"

#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

QString workstationUser()
{
#ifdef Q_OS_UNIX
    // The account the process runs as, not what the environment claims.
    if (const passwd* account = getpwuid(geteuid()); account && account->pw_name)
        return QString::fromLocal8Bit(account->pw_name);
#endif
    const QString named = qEnvironmentVariable("USERNAME", qEnvironmentVariable("USER"));
    return named.isEmpty() ? QStringLiteral("neznámý uživatel") : named;
}
