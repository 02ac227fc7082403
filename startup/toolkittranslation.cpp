// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "startup/toolkittranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QString toolkitTranslationsFolder()
{
    // The one call whose name differs between Qt 5 and Qt 6.
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
#else
    return QLibraryInfo::location(QLibraryInfo::TranslationsPath);
#endif
}

bool installToolkitTranslation(const QString& folder)
{
    // Owned by the application, which removes it when it ends.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QLocale(QLocale::Czech), "qtbase", "_", folder) &&
        QCoreApplication::installTranslator(translator))
        return true;
    delete translator;
    return false;
}
