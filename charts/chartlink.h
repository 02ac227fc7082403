// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include <qcustomplot.h>

#include <functional>

// Makes the two charts of a window read as one:
// - one time axis: dragging or zooming either chart moves the other to the same range;
// - plotting areas aligned to the pixel: both start where the wider vertical axis needs and end
//   where the narrower chart allows, in window coordinates, however the charts are laid out;
// - a double-click on either shows the whole recording on both, and the next double-click the
//   usual view again.
// The window keeps setting ranges as it always has; the other chart follows and is redrawn once the
// event loop runs, unless the window redraws it first.
//
// wholeRange and usualRange are asked at each double-click. The link lives as long as the first
// chart.
void linkCharts(QCustomPlot* first, QCustomPlot* second, std::function<QCPRange()> wholeRange,
                std::function<QCPRange()> usualRange);

// The time range that shows every one of the samples, with half a sample's room at each end so the
// first and the newest symbols are drawn whole.
QCPRange wholeRecordingRange(int samples);
