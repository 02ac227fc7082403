// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include <QString>

#include <optional>

class QWidget;

// Asks for the password of the signing key in a dialog over parent, typed unseen; nullopt when
// cancelled. The windows ask so when the settings name no password file.
std::optional<QString> askSigningPassword(QWidget* parent);

// Tells over parent where the signed record went, or why it was not signed.
void tellSigningResult(QWidget* parent, bool signedNow, const QString& message);
