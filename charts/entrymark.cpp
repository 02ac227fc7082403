// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "charts/entrymark.h"

#include <QWidget>

#include <algorithm>

QColor entryMarkColour()
{
    return QColor(255, 176, 0);
}

void showEntryMark(QWidget* field, bool marked)
{
    // Named by its class, so the frame stays on the field and does not reach a selector's popup.
    const QString sheet = marked
                              ? QString("%1 { border: 2px solid %2; }")
                                    .arg(field->metaObject()->className(), entryMarkColour().name())
                              : QString();
    // Setting a style sheet restyles the field even when it is the same one, which costs
    // milliseconds per selector when a recovered table is filled.
    if (field->styleSheet() != sheet)
        field->setStyleSheet(sheet);
}

void reserveRoomForEntryMark(QWidget* field)
{
    field->ensurePolished();
    const int plain = field->sizeHint().height();
    showEntryMark(field, true);
    const int marked = field->sizeHint().height();
    showEntryMark(field, false);
    field->setMinimumHeight(std::min(std::max(plain, marked), field->maximumHeight()));
}
