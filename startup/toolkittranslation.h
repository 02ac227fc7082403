// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include <QString>

// Qt's own Czech texts for its dialogs and buttons (file and print dialogs, message box buttons),
// from the Qt installation's translations folder: Debian's qttranslations5-l10n or
// qt6-translations-l10n. The program's own texts are Czech in the source and are not translated.
QString toolkitTranslationsFolder();

// Installs qtbase_cs from the folder into the running application; false, and the toolkit stays
// in English, when the folder has no such translation.
bool installToolkitTranslation(const QString& folder = toolkitTranslationsFolder());
