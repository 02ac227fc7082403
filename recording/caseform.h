// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "record/casefacts.h"

#include <QDialog>

class QCustomPlot;
class QLabel;
class QPushButton;
class RecordingSession;

// "Pacient a výkon": the patient and the case of a recording, filled in at any time, from before
// the first Start to after an Export. A doubtful value (a rodné číslo that does not read, an
// implausible weight, a text with control characters or too long) is marked on its field with
// the reason as its tooltip, as a doubtful dose is, and kept as the case keeps it. "Uložit" hands
// the whole case to the session as one change; "Zrušit" changes nothing. It does not block, so
// the recording's timer goes on while it is open.
class CaseForm : public QDialog
{
public:
    CaseForm(QWidget* window, RecordingSession& session);

    // The case as the fields hold it.
    CaseFacts facts() const;

private:
    void showMarks();
    void save();

    RecordingSession& session;
    QLabel* birthNumberFacts = nullptr;
    QLabel* bodyMassIndex = nullptr;
};

// The "Case" button beside beside (the "Událost" button) in the band the top chart keeps above its
// plotting area, so no widget of the window moves; it opens the case form.
QPushButton* addCaseButton(QWidget* window, QCustomPlot* top, const QPushButton* beside,
                           RecordingSession& session);
