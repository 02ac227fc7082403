// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "charts/chartstyle.h"
#include "charts/recordmarks.h"
#include "record/operationrecord.h"
#include "session/recordingsession.h"
#include "shell/screen.h"

#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class EventControls;
class LogTableView;
class QComboBox;
class QCustomPlot;
class QCPAxis;
class QCPGraph;
class QGridLayout;
class QLabel;
class QMainWindow;
class QPoint;
class QPushButton;
class QTableWidget;
class QTimer;
class QWidget;
struct RecoveredRecording;

// The recording window: samples the monitor export at every refresh period, plots the five vital
// signs against recording time, and logs infusions and drugs stamped with that time.
class Ui_MainWindow : public Screen
{
public:
    QWidget* centralwidget = nullptr;
    QGridLayout* gridLayout = nullptr;
    QPushButton* Start = nullptr;
    QPushButton* Stop = nullptr;
    QPushButton* New = nullptr;
    QPushButton* Export = nullptr;
    // "Podepsat záznam": signs the record the last Export wrote; enabled once one is written.
    QPushButton* Sign = nullptr;
    QLabel* Time = nullptr;
    // What is being recorded, over Graph_1's top-right corner; its "kind" is neutral or warning.
    QLabel* status = nullptr;
    QCustomPlot* Graph_1 = nullptr;
    QCustomPlot* Graph_2 = nullptr;
    QCPAxis* stringaxis = nullptr;
    QCPAxis* stringaxis_2 = nullptr;
    QTableWidget* Table_1 = nullptr;
    QTableWidget* Table_2 = nullptr;
    // The drug and unit selectors of the last row.
    QComboBox* Choices_1 = nullptr;
    QComboBox* Choices_2 = nullptr;

    // The recording this window shows and whose timer it runs. The members below are views of it.
    RecordingSession session;

    const QStringList& vent = session.ventilation();
    const int& interval = session.refreshPeriod();
    int table_row = 50;
    const bool& started = session.hasStarted();
    const QVector<qint64>& time_long = session.elapsedSeconds();
    const QStringList& time_short = session.timeLabels();

    // The reading held since the last read; the next tick appends it.
    const int& HR = session.heldReading().HR;
    const int& SYS = session.heldReading().SYS;
    const int& DIA = session.heldReading().DIA;
    const int& SpO2 = session.heldReading().SpO2;
    const int& ETCO2 = session.heldReading().ETCO2;

    const QVector<int>& HR_data = session.samples().HR;
    const QVector<int>& SYS_data = session.samples().SYS;
    const QVector<int>& DIA_data = session.samples().DIA;
    const QVector<int>& SPo2_data = session.samples().SpO2;
    const QVector<int>& ETCO2_data = session.samples().ETCO2;

    QCPGraph* HR_line = nullptr;
    QCPGraph* SYS_line = nullptr;
    QCPGraph* DIA_line = nullptr;
    QCPGraph* SpO2_line = nullptr;
    QCPGraph* ETCO2_line = nullptr;

    // The (index, time label) ticks of both bottom axes, one entry per sample from the first tick.
    QSharedPointer<FittingTextTicker> xdict;
    // Runs while the session records; made at the first Start.
    std::unique_ptr<QTimer> timer;

    // Tells the user that an export was not saved, and why. Tests swap it for a silent one.
    std::function<void(const QString& reason)> reportExportFailure;
    // Asks for the password of the signing key when the settings name no password file (nullopt
    // when cancelled), and shows what "Podepsat záznam" did. Tests swap them.
    std::function<std::optional<QString>()> askForSigningPassword;
    std::function<void(bool signedNow, const QString& message)> reportSigning;
    // The record file the last Export wrote; empty before the first.
    QString exportedPath;

    // The "Událost" button, its moments and the events' markers.
    EventControls* events = nullptr;
    // The doses logged, along the top of Graph_1; the chart owns it.
    DrugMarkers* drugMarkers = nullptr;
    // The values marked as artefacts, beside each sign's curve, in the order of vitalSigns(); none
    // until the sign has a mark.
    std::array<QCPGraph*, 5> artefactPoints{};
    // The copy of the recording kept on disk from the first Start on (recovery/).
    RecordingRecovery& recovery = session.recovery;

    Ui_MainWindow();
    ~Ui_MainWindow() override;

    // interval is the refresh period in whole seconds, as the ventilation form has checked it.
    void setupUi(QMainWindow* MainWindow, const QString& interval, const QStringList& vent);
    // A recording recovered after a crash, paused as after Stop: Start goes on from its last
    // sample, and its copy is kept up to date as any recording's is.
    void setupUi(QMainWindow* MainWindow, RecoveredRecording recovered);
    void retranslateUi(QMainWindow* MainWindow);
    void Start_clicked();
    void Stop_clicked();
    void New_clicked();
    void Export_clicked();
    void Sign_clicked();
    void update_plot_data();
    void Table_1_clicked(int row);
    void Table_2_clicked(int row);

    // What an export writes now: the settings, every sample and the logged rows in table order.
    OperationRecord currentRecord() const;

    // Takes the newest reading of the monitor export; a header-only export pauses the recording.
    void parser();

    // Shows in `status` what the window does now and what the monitor export last gave.
    void showStatus();

private:
    // Lays the logged doses along the top chart afresh.
    void showDrugMarks();
    // The log book took a change: its row, the dose marks and the status line show it.
    void showLogChange(const LogChange& change);
    void buildTables();
    void prepareCharts();
    void followSession();
    void showLabels();
    QCPRange usualRange() const;
    // The five curves in the order of vitalSigns().
    std::array<QCPGraph*, 5> curves() const;
    void stamp(LogEntry::Table table, int row);
    // pos is in the table's viewport.
    void showRowMenu(QTableWidget* table, const QPoint& pos);
    void showClock();
    QString clockText() const;
    std::array<QCustomPlot*, 2> charts() const;
    void drawSample();
    // Gives every curve and its artefact points all samples, marks as they stand now, refits the
    // ranges and redraws.
    void drawAllSamples();
    // Fits both charts' vertical ranges to all their values and redraws them.
    void fitAndDraw();

    std::array<ValueRangeFit, 2> ranges;
    // Over the samples of a failed monitor feed; the charts own them.
    std::array<FeedFailureBands*, 2> feedBands{};
    // Outlives the connections below, which call it.
    std::unique_ptr<LogTableView> logView;
    // Receives the log tables' changes for the session. The screen goes before its window, whose
    // closing may still commit an open cell; with it go the connections.
    QObject tablesWatch;
};
