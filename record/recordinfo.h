// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "record/operationrecord.h"

#include <QString>

// The history window's header, two lines: the record's file name, when it was exported (read from
// a yyyyMMdd-HHmmss name, left out for any other) and how long it ran (samples × refresh period),
// joined by " · "; then the ventilation settings with their captions:
// "20261216-013302.csv · exportováno 16. 12. 2026 01:33 · délka 15 min (180 × 5 s)\n
// Režim SIMV, PIP 25, V1 450, rr 12, I:E 1:2, PEEP 5".
QString recordInfoText(const QString& path, const OperationRecord& record);

// Where the printed record of a record file goes by default: beside it, with .pdf in place of its
// extension ("Export/20261216-101500.csv" gives "Export/20261216-101500.pdf").
QString pdfPathBeside(const QString& recordPath);
