// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The text of a PDF file as pdftotext (poppler-utils, which scripts/test installs) reads it, one
// entry per page, each line's words spaced as on the page; nullopt when pdftotext is missing or
// cannot read the file.
std::optional<QStringList> pdfPages(const QString& path);

// True when the text has a line matching the pattern: for a table row, its cells in order.
bool hasLine(const QString& text, const QString& pattern);
