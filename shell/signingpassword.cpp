// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "shell/signingpassword.h"

#include <QInputDialog>
#include <QLineEdit>

std::optional<QString> askSigningPassword(QWidget* parent)
{
    bool given = false;
    const QString password = QInputDialog::getText(
        parent, "Podepsat záznam", "Heslo ke klíči certifikátu:", QLineEdit::Password, QString(),
        &given);
    if (!given)
        return std::nullopt;
    return password;
}
