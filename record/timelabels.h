// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include <QString>

// The label of a recording time: minutes and seconds within the hour, "%M:%S". Hours are dropped,
// so labels repeat every hour.
QString timeLabel(qint64 elapsedSeconds);
