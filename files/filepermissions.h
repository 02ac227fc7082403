// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

class QString;

// Records, recovery copies and PDFs hold health data: what the program makes is for its user
// alone, unless the workstation's settings file (velmora.conf, system-wide in /etc/xdg/velmora,
// per user in ~/.config/velmora) says in section [files] groupReadable=true, for an archive job
// that reads as the user's group. A value that is neither true nor false keeps the files private;
// the reason, in Czech, then names it.
bool groupReadable(QString* reason = nullptr);
