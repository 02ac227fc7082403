// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "charts/recordmarks.h"

#include <QObject>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

class QCustomPlot;
class QMenu;
class QPushButton;
class QWidget;
class RecordingSession;

// The moments an anaesthesia record is built around, in the order of their shortcuts Ctrl+1 …
// Ctrl+6; "Jiná…" asks for a text of its own. The menus offer the losses of fluid after them.
const QStringList& namedMoments();
extern const char* const otherMoment;

// The recording window's events: the "Událost" button over the top chart's top-left corner (a
// child of the chart, in the band it keeps above its plotting area, so no widget of the window
// moves), its menu of moments, their shortcuts anywhere in the window, the markers on both charts
// and the charts' context menus, which offer the same moments, or on a marker its removal and
// the correction of its time.
class EventControls : public QObject
{
public:
    EventControls(QWidget* window, std::array<QCustomPlot*, 2> charts, RecordingSession& session);
    ~EventControls() override;

    QPushButton* button = nullptr;

    // Marks a moment now, if the recording has begun, and shows it; a loss with its amount in ml.
    void mark(const QString& name, const QString& text = QString(),
              std::optional<double> amountMl = std::nullopt);
    // Draws the session's events afresh.
    void showEvents();
    // Adds what else the chart's context menu at pos offers (the artefact marks), after the
    // events' items.
    std::function<void(QMenu* menu, QCustomPlot* chart, const QPoint& pos)> extendChartMenu;

private:
    void fillMomentMenu(QMenu* menu);
    void askForOther();
    void askForLoss(const QString& name);
    void showChartMenu(int chart, const QPoint& pos);
    // Asks before an event is taken off the time axis; the question names it and its time.
    void confirmRemoval(int event, const QString& question);

    QWidget* window;
    std::array<QCustomPlot*, 2> charts;
    RecordingSession& session;
    // Owned by the charts.
    std::array<EventMarkers*, 2> markers{};
};
