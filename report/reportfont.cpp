// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "report/reportfont.h"

QFont reportFont(int pixelSize, bool bold)
{
    QFont font("DejaVu Sans");
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    // Unhinted glyphs measure the same on screen, on paper and in a PDF, so measured text fits.
    font.setHintingPreference(QFont::PreferNoHinting);
    // No ligatures: the PDF's text must read and search as typed, "fl" rather than "ﬂ".
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}
