// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

class QString;
class QWidget;

// A warning the program raises on its own, maybe while the user types into the window: a message
// box over the middle of parent that takes no focus, so the typed keys keep going where the user
// types; its OK button closes it. The caller does not wait for it.
void showNotice(QWidget* parent, const QString& title, const QString& text);
