// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

class QTableWidget;
class QWidget;

// The log tables as the recording and the history windows both show them: object names, headers,
// at most 300 pixels wide. How the infusion table's columns share the width is each window's own.
QTableWidget* createInfusionTable(QWidget* parent, int rows);
// Column widths 15, 100 and 70 with the time column taking the rest, and selectors in it drawn
// without a drop-down image.
QTableWidget* createDrugTable(QWidget* parent, int rows);
