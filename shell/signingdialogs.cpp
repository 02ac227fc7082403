// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "shell/signingdialogs.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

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

std::optional<QString> askAmendmentReason(QWidget* parent, const QString& change)
{
    bool given = false;
    const QString reason =
        QInputDialog::getText(parent, "Změna podepsaného záznamu",
                              "Záznam je podepsán; změna se zapíše jako dodatek s důvodem.\n\n" +
                                  change + "\n\nDůvod změny:",
                              QLineEdit::Normal, QString(), &given);
    if (!given)
        return std::nullopt;
    return reason;
}

void tellSigningResult(QWidget* parent, bool signedNow, const QString& message)
{
    if (signedNow)
        QMessageBox::information(parent, "Podpis", message);
    else
        QMessageBox::critical(parent, "Podpis", message);
}
