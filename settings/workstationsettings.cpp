// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "settings/workstationsettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

QVariant WorkstationSettings::value(const QString& key)
{
    // The user's configuration folder comes first, then the system's ($XDG_CONFIG_DIRS, by
    // default /etc/xdg); the first file that sets the key gives it.
    const QStringList folders =
        QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    for (const QString& folder : folders) {
        const QString path = folder + "/velmora/velmora.conf";
        if (!QFileInfo::exists(path))
            continue;
        QSettings settings(path, QSettings::IniFormat);
        // Qt 6 reads INI files as UTF-8 always; Qt 5 must be told, or a folder named with Czech
        // letters would be read as Latin-1.
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
        settings.setIniCodec("UTF-8");
#endif
        if (settings.contains(key))
            return settings.value(key);
    }
    return {};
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
