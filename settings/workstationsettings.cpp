// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "settings/workstationsettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

QVariant WorkstationSettings::value(const QString& key)
{
    // The user scope falls back to the system scope for every key it does not set.
    const QSettings settings(QSettings::IniFormat, QSettings::UserScope, "velmora", "velmora");
    return settings.value(key);
}

bool enterConfiguredWorkingFolder(QString* reason)
{
    const QString folder =
        WorkstationSettings::value(WorkstationSettings::workingFolder).toString();
    if (folder.isEmpty())
        return true;
    const QFileInfo info(folder);
    QString problem;
    if (!info.exists())
        problem = "složka neexistuje";
    else if (!info.isDir())
        problem = "není to složka";
    else if (!QDir::setCurrent(folder))
        problem = "do složky nelze vstoupit";
    else
        return true;
    if (reason)
        *reason = QString("Pracovní složku „%1“ z nastavení pracoviště (velmora.conf) nelze "
                          "použít: %2.\nProgram pracuje ve složce „%3“.")
                      .arg(folder, problem, QDir::currentPath());
    return false;
}
