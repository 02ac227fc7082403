// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include <QColor>

class QWidget;

// The mark of an entry the user should look at again, alike in every window: an amber frame around
// a field or selector, amber behind a table cell. It asks for a look and blocks nothing.
QColor entryMarkColour();
void showEntryMark(QWidget* field, bool marked);
// Makes the field as high from the start as it is with the mark, so that nothing around it moves
// when the mark comes or goes.
void reserveRoomForEntryMark(QWidget* field);
