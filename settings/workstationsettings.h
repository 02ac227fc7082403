// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The workstation's settings file, velmora.conf in INI format (UTF-8): the administrator's
// /etc/xdg/velmora/velmora.conf for every user, overridden key by key by the user's
// ~/.config/velmora/velmora.conf ($XDG_CONFIG_HOME). Without either, every key is unset and the
// program behaves as it always has.
//
// A value is the rest of its line as written, commas, semicolons and backslashes included: a
// path is taken whole. A line starting with # or ; is a comment, and so is what follows a # or ;
// that comes after a space. A value in double quotes is what stands between them, comment
// characters included.
namespace WorkstationSettings {

// "[paths] workingFolder": the folder the monitor's export writes into; the program works there.
inline const QString workingFolder = QStringLiteral("paths/workingFolder");
// "[files] groupReadable": true lets the user's group read the records, copies and PDFs written.
inline const QString groupReadable = QStringLiteral("files/groupReadable");

// "[drugs] extra" and "[units] extra": the hospital's own drugs and units, separated by commas
// ("Fentanyl, Sufentanil, Rocuronium"; "ml, g, IU"), which the drug table's selectors offer after
// their built-in entries.
inline const QString extraDrugs = QStringLiteral("drugs/extra");
inline const QString extraUnits = QStringLiteral("units/extra");

// The value of a key ("section/name"); nothing when neither file sets it.
std::optional<QString> value(const QString& key);

// A key that holds a list separated by commas: its entries trimmed, empty ones left out; none when
// unset.
QStringList list(const QString& key);

// A key that is true or false: true/yes/on/1 or false/no/off/0, in any case. Unset, it is
// defaultValue; any other value is defaultValue too, and the reason, in Czech, names the value.
bool flag(const QString& key, bool defaultValue, QString* reason = nullptr);

} // namespace WorkstationSettings

// Changes the process's working directory to the folder the settings name, so that the monitor's
// export is read and Export/ and the recovery copy are written there. True when the settings name
// none or the folder was entered, and every other key reads as written; otherwise the reason, in
// Czech, names the folder that cannot be used (the working directory stays) and each value that
// cannot be read, a line each.
bool enterConfiguredWorkingFolder(QString* reason = nullptr);
