// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "record/vitalsigns.h"

#include <qcustomplot.h>

#include <functional>

// The look of the vital-sign charts, shared by the recording and the history windows and the
// printed record.

// White background, the thin border, grid lines on both axes, and the x range draggable and
// wheel-zoomable so a long recording can be looked back at. Every redraw keeps the curves' symbols
// sparse (keepSymbolsSparse), so a day of samples shown whole draws as fast as a few minutes.
void styleChart(QCustomPlot* chart);

// The legend, 75 × 30 (or larger, to fit its entries) at (20, 25) from the plotting area's
// top-left corner. It lists the curves in the order they are added, also those added after it.
void addLegend(QCustomPlot* chart);

// A new curve of the sign's style and legend name, with no data. Its line is drawn with adaptive
// sampling: many samples to a pixel column become the few points that look the same.
QCPGraph* addVitalCurve(QCustomPlot* chart, VitalSign sign);

// What a curve draws for a recorded value. The record holds 0 for a value the monitor did not
// send (and for every value of its first sample); that is no reading, so it is NaN, which the
// curve draws as a break in its line while keeping one point per sample.
double curveValue(int recorded);

// Beside a sign's curve, its values marked as artefacts: hollow circles of the curve's symbol
// outline colour and size, with no line and no legend entry, so that they read as values set
// apart. fitValueRange and ValueRangeFit's users pass over them.
QCPGraph* addArtefactPoints(QCustomPlot* chart, VitalSign sign);
bool isArtefactPoints(const QCPAbstractPlottable* plottable);

// Gives the curve the values (as curveValue draws them) at x = 0, 1, 2, … (times keysPerSample)
// in place of its data. Where marked(i) says sample i is an artefact, the curve has a gap and the
// artefact points, when given, have the value; they have NaN everywhere else.
void setCurveValues(QCPGraph* curve, const QVector<int>& values, QCPGraph* artefactPoints = nullptr,
                    const std::function<bool(int sample)>& marked = {}, double keysPerSample = 1);

// Fits the vertical range to the values of every curve on it, as the axis' own rescale does,
// passing over the artefact points.
void fitValueRange(QCPAxis* valueAxis);

// Thins the symbols of every curve of the chart for its visible time range and plotting area,
// whatever the time axis counts in (sample indexes, seconds), as long as samples stand evenly:
// while samples stand at least a symbol's width apart each keeps its symbol, as at the usual zoom;
// closer, only every k-th sample is marked, so that marked samples stand a symbol's width apart
// and at most one symbol is drawn in any six pixel columns. A chart styled by styleChart runs it
// after every layout, before it draws; a chart drawn otherwise needs it called first.
void keepSymbolsSparse(QCustomPlot* chart);

// A text ticker that keeps every (position, label) pair but draws only as many labels as fit the
// axis, so a zoomed-out day of samples stays readable and quick to draw. Positions are expected one
// apart, as sample indexes are. One ticker may serve several axes of the same length; it measures
// the axis it is made for. A label may have several lines; the widest is measured.
class FittingTextTicker : public QCPAxisTickerText
{
public:
    explicit FittingTextTicker(QCPAxis* measuredAxis);

    // What a tick's label says in place of the text paired with its position. It is asked only
    // for the ticks drawn, so a day of samples costs no more than the few labels in view.
    void setLabels(std::function<QString(double position)> labelAt);

protected:
    QVector<double> createTickVector(double tickStep, const QCPRange& range) override;
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar,
                         int precision) override;

private:
    QPointer<QCPAxis> measuredAxis;
    std::function<QString(double)> labelAt;
};

// Widens a fitted value range by valueMargin of its span above and below, so that no point sits on
// the plotting area's frame nor on an axis line, where its symbol would be cut or hidden.
constexpr double valueMargin = 0.05;
void keepValueMargins(QCPAxis* valueAxis);

// Fits a chart's vertical range to all values of its curves from running minima and maxima, so a
// new sample costs the same however long the recording is. Missing values (NaN) are passed over.
class ValueRangeFit
{
public:
    void include(double value);
    // Sets the range of the axis to the values included so far, as the chart's own rescale would,
    // with the margins of keepValueMargins.
    void apply(QCPAxis* valueAxis) const;

private:
    bool empty = true;
    double lowest = 0;
    double highest = 0;
};
