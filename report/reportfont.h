// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include <QFont>

// The report's font, sized in the report's own units (96 to the inch) rather than in points: a
// point size would be scaled twice on a printer of higher resolution, once by its resolution and
// again by the scaling that fits the page. DejaVu Sans has every Czech letter and μ.
QFont reportFont(int pixelSize, bool bold = false);
