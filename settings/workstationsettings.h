// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include <QString>
#include <QVariant>

// The workstation's settings file, velmora.conf in INI format (UTF-8): the administrator's
// /etc/xdg/velmora/velmora.conf for every user, overridden key by key by the user's
// ~/.config/velmora/velmora.conf ($XDG_CONFIG_HOME). Without either, every key is unset and the
// program behaves as it always has.
namespace WorkstationSettings {

// "[paths] workingFolder": the folder the monitor's export writes into; the program works there.
inline const QString workingFolder = QStringLiteral("paths/workingFolder");
// "[files] groupReadable": true lets the user's group read the records, copies and PDFs written.
inline const QString groupReadable = QStringLiteral("files/groupReadable");

// The value of a key ("section/name"), an invalid QVariant when neither file sets it.
QVariant value(const QString& key);

} // namespace WorkstationSettings

// Changes the process's working directory to the folder the settings name, so that the monitor's
// export is read and Export/ and the recovery copy are written there. True when the settings name
// none or the folder was entered; otherwise the working directory stays and the reason, in Czech,
// names the folder.
bool enterConfiguredWorkingFolder(QString* reason = nullptr);
