// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "record/recordsupplement.h"

#include <QString>

#include <functional>

class QWidget;
class RecordingSession;

// Moves a stamp to the recording time given, or says why it cannot.
using StampMove = std::function<bool(qint64 elapsedSeconds, QString* reason)>;

// Asks for the corrected time of what was stamped at current, as recording time or as the time on
// the clock, whichever the user picks, and moves the stamp once the time is valid and `move` takes
// it; until then the dialog stays open and says why not. It does not block, so the recording goes
// on, and it is modal to the window, so nothing it corrects goes away meanwhile.
void askForStampTime(QWidget* window, const RecordingSession& session,
                     const SupplementStamp& current, StampMove move);
