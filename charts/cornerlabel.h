// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

class QCustomPlot;
class QLabel;
class QString;

// A label of the given number of lines over a chart's top-right corner, a child of the chart and
// not of any layout. The chart keeps a band of that height above its plotting area, so the label
// covers neither a curve nor the legend, which sits inside the plotting area's top-left corner. The
// label keeps its corner when the chart is resized and when its text changes; a line too long for
// the room right of the vertical axis loses its middle to "…", and the tooltip holds it whole. The
// recording window's status and the history window's record header use it.
QLabel* addCornerLabel(QCustomPlot* chart, const char* objectName, int lines = 1);

// Shows the text, its lines separated by "\n", in a label that addCornerLabel made: plain, or as a
// warning in white on red. The label's property "kind" says which: "neutral" or "warning".
void setCornerText(QLabel* label, const QString& text, bool warning = false);
