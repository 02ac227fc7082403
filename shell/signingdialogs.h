// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include <QString>

#include <optional>

class QWidget;

// Asks for the password of the signing key in a dialog over parent, typed unseen; nullopt when
// cancelled. The windows ask so when the settings name no password file.
std::optional<QString> askSigningPassword(QWidget* parent);

// Asks over parent why a signed record is changed (change: what, as the audit trail says it);
// nullopt when cancelled. The change is an amendment: the signed PDF stays as it was signed.
std::optional<QString> askAmendmentReason(QWidget* parent, const QString& change);

// Tells over parent where the signed record went, or why it was not signed.
void tellSigningResult(QWidget* parent, bool signedNow, const QString& message);
