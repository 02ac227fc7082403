// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "tests/pdftext.h"

#include <QProcess>
#include <QRegularExpression>

std::optional<QStringList> pdfPages(const QString& path)
{
    QProcess reader;
    reader.start("pdftotext", {"-layout", "-enc", "UTF-8", path, "-"});
    if (!reader.waitForFinished(60000) || reader.exitStatus() != QProcess::NormalExit ||
        reader.exitCode() != 0)
        return std::nullopt;
    // pdftotext ends every page with a form feed.
    QStringList pages = QString::fromUtf8(reader.readAllStandardOutput()).split('\f');
    pages.removeLast();
    return pages;
}

bool hasLine(const QString& text, const QString& pattern)
{
    const QRegularExpression line(pattern, QRegularExpression::MultilineOption);
    return line.match(text).hasMatch();
}
