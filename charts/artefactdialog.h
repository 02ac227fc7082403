// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "record/artefacts.h"

#include <QString>

#include <functional>

class QCustomPlot;
class QMenu;
class QPoint;
class QWidget;

// Marks the values asked for as artefacts, or says why it cannot.
using ArtefactMarking = std::function<bool(const ArtefactRequest& request, QString* reason)>;

// Asks which samples (from–to, prefilled with first and last of the record's sampleCount
// samples, each named by sampleText), which signs (all five offered, none chosen) and why (the
// usual reasons or a typed one), and marks them once `mark` takes them; until then the dialog stays
// open and says why not. It does not block, and it is modal to the window. Its widgets are named
// for tests: "artefactDialog", "artefactFrom", "artefactTo", "artefactSign_<key>" (HR, SYS, DIA,
// SpO2, ETCO2), "artefactReason", "artefactError" and the button "markArtefact".
void askForArtefact(QWidget* window, int first, int last, int sampleCount,
                    std::function<QString(int sample)> sampleText, ArtefactMarking mark);

// What a chart's artefact items do: name a sample by its time, mark (through askForArtefact) and
// withdraw a mark by its id.
struct ArtefactMenuActions
{
    std::function<QString(int sample)> sampleText;
    ArtefactMarking mark;
    std::function<void(qint64 id)> withdraw;
};

// The artefact items of the context menu at pos of a chart whose samples stand at keys 0, 1, …,
// sampleCount of them: "Označit artefakt…" ("markArtefact"), which asks from the sample there,
// enabled as markable says; and, where a mark not withdrawn reaches that sample, a section naming
// it and "Zrušit označení artefaktu" ("withdrawArtefact"). Nothing without samples.
void addArtefactItems(QMenu* menu, QCustomPlot* chart, const QPoint& pos, int sampleCount,
                      const QVector<ArtefactMark>& marks, bool markable,
                      ArtefactMenuActions actions);

// Shift+drag over the chart (whose samples stand at keys 0, 1, …) spans the samples to mark: on
// release, ask(first, last) is called with those the span reaches, clamped to the sampleCount()
// samples there are; a drag without Shift slides the chart as before. Nothing while
// sampleCount() is 0.
void markArtefactsByShiftDrag(QCustomPlot* chart, std::function<int()> sampleCount,
                              std::function<void(int first, int last)> ask);
