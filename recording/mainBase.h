// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "record/operationrecord.h"
#include "recording/chartstyle.h"
#include "recovery/recordingrecovery.h"
#include "shell/screen.h"

#include <QDateTime>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <functional>
#include <memory>

class QComboBox;
class QCustomPlot;
class QCPAxis;
class QCPGraph;
class QGridLayout;
class QLabel;
class QMainWindow;
class QPushButton;
class QTableWidget;
class QTimer;
class QWidget;
class RecordingStatus;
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

    QStringList vent;
    int interval = 0;
    int table_row = 50;
    bool started = false;
    QVector<qint64> time_long;
    QStringList time_short;

    // The reading held since the last read; the next tick appends it.
    int HR = 0;
    int SYS = 0;
    int DIA = 0;
    int SpO2 = 0;
    int ETCO2 = 0;

    QVector<int> HR_data;
    QVector<int> SYS_data;
    QVector<int> DIA_data;
    QVector<int> SPo2_data;
    QVector<int> ETCO2_data;

    QCPGraph* HR_line = nullptr;
    QCPGraph* SYS_line = nullptr;
    QCPGraph* DIA_line = nullptr;
    QCPGraph* SpO2_line = nullptr;
    QCPGraph* ETCO2_line = nullptr;

    // The (index, time label) ticks of both bottom axes, one entry per sample from the first tick.
    QSharedPointer<FittingTextTicker> xdict;
    std::unique_ptr<QTimer> timer;

    // Tells the user that an export was not saved, and why. Tests swap it for a silent one.
    std::function<void(const QString& reason)> reportExportFailure;
    // The clock the status line measures the age of the monitor's data with. Tests swap it.
    std::function<QDateTime()> statusClock;

    // The copy of the recording kept on disk from the first Start on, so that a crash loses
    // nothing recorded (recovery/).
    RecordingRecovery recovery;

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
    OperationRecord recordedSamples() const;
    void buildTables();
    void prepareCharts();
    void showLabels();
    QCPRange usualRange() const;
    std::array<std::pair<QCPGraph*, const QVector<int>*>, 5> curvesWithSeries() const;
    void stamp(QTableWidget* table, int row, int timeColumn);
    void showClock();
    void drawSample();

    ValueRangeFit range_1;
    ValueRangeFit range_2;
    std::unique_ptr<RecordingStatus> recordingStatus;
    // Receives the log tables' changes for the recovery copy. The screen goes before its window,
    // whose closing may still commit an open cell; with it goes the connection.
    QObject tablesWatch;
};
