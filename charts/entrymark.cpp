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
    field->setStyleSheet(marked
                             ? QString("%1 { border: 2px solid %2; }")
                                   .arg(field->metaObject()->className(), entryMarkColour().name())
                             : QString());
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
