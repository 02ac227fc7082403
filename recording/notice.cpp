// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "recording/notice.h"

#include "charts/entrymark.h"

#include <QMessageBox>

void showNotice(QWidget* parent, const QString& title, const QString& text)
{
    // Inside the window rather than a window of its own: a new window would be activated by some
    // platforms whatever it asks for, and the cell editor losing the focus to it would close.
    // The title stays for assistive tools; a box inside the window shows no title bar.
    auto* box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box->setWindowFlags(Qt::Widget);
    box->setAutoFillBackground(true);
    box->setStyleSheet(
        QString("QMessageBox { border: 2px solid %1; }").arg(entryMarkColour().name()));
    QObject::connect(box, &QMessageBox::finished, box, &QObject::deleteLater);
    box->adjustSize();
    box->move((parent->width() - box->width()) / 2, (parent->height() - box->height()) / 2);
    box->raise();
    box->show();
}
