// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "charts/artefactdialog.h"
#include "record/record.h"
#include "shell/screen.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <functional>
#include <optional>

class DrugMarkers;
class QCPAxis;
class QCPGraph;
class QCustomPlot;
class QGridLayout;
class QLabel;
class QMainWindow;
class QPoint;
class QPrinter;
class QPushButton;
class QTableWidget;
class QWidget;

// Shows an exported operation record: its vital signs on the recording window's two charts, its
// infusions and drugs in two tables. It only displays; nothing typed into it is saved.
class Ui_History : public Screen
{
public:
    QString filename;
    int table_row = 50;
    QStringList time_short;
    QVector<int> HR, HR_SYS, HR_DIA, SpO2, ETCO2;
    int count = 0;
    QMap<double, QString> xdict;
    QCPGraph* HR_line = nullptr;
    QCPGraph* SYS_line = nullptr;
    QCPGraph* DIA_line = nullptr;
    QCPGraph* SpO2_line = nullptr;
    QCPGraph* ETCO2_line = nullptr;

    QWidget* centralwidget = nullptr;
    QGridLayout* gridLayout = nullptr;
    QPushButton* New = nullptr;
    QPushButton* Print = nullptr;
    // "FHIR": writes the record's HL7 FHIR bundle beside it.
    QPushButton* Fhir = nullptr;
    // "Odeslat": sends the record to the hospital's FHIR server, on a thread of its own.
    QPushButton* Send = nullptr;
    // "Podepsat záznam": signs the printed record with the certificate of the workstation settings
    // and keeps the sign-off in the record's supplement.
    QPushButton* Sign = nullptr;
    // "Změny záznamu (N)": the record's audit trail, in clock order, in its tooltip and, pressed,
    // in a list; disabled while there is none.
    QPushButton* Changes = nullptr;
    QCustomPlot* Graph_1 = nullptr;
    QCustomPlot* Graph_2 = nullptr;
    QCPAxis* stringaxis = nullptr;
    QCPAxis* stringaxis2 = nullptr;
    // The patient and the procedure when the case names them, the record's file name, export time,
    // length, fluid balance and settings, over Graph_1's top-right corner.
    QLabel* recordInfo = nullptr;
    QTableWidget* Table_1 = nullptr;
    QTableWidget* Table_2 = nullptr;

    // The record shown, read once from the file and its supplement; "Tisk" prints it without
    // reading either again.
    Record shown;
    // The print dialog of "Tisk": sets up the printer the user chose; false when cancelled. Tests
    // swap it.
    std::function<bool(QPrinter*)> askForPrinter;
    // Shows why the printout failed. Tests swap it.
    std::function<void(const QString& reason)> reportPrintFailure;
    // Shows where "FHIR" wrote the bundle and what the server answered "Odeslat", or why neither
    // was done. Tests swap it.
    std::function<void(bool saved, const QString& message)> reportFhir;
    // Asks for the password of the signing key when the settings name no password file; nullopt
    // when cancelled. Tests swap it.
    std::function<std::optional<QString>()> askForSigningPassword;
    // Shows where "Podepsat záznam" put the signed record, or why it did not. Tests swap it.
    std::function<void(bool signedNow, const QString& message)> reportSigning;

    // Builds the window and reads the record; false when the file is no readable record, so the
    // start screen stays and this window is dropped.
    bool setupUi(QMainWindow* MainWindow, const QString& filename);
    // Builds the window for the record already read from the file (readRecordAt).
    void setupUi(QMainWindow* MainWindow, const QString& filename, Record record);
    void retranslateUi(QMainWindow* MainWindow);
    bool load();
    void plot();
    void New_clicked();
    void Print_clicked();
    void Fhir_clicked();
    void Send_clicked();
    void Sign_clicked();
    void Changes_clicked();

    // The doses logged, along the top of Graph_1; the chart owns it.
    DrugMarkers* drugMarkers = nullptr;
    // The values marked as artefacts, beside each sign's curve, in the order of vitalSigns(); none
    // until the sign has a mark.
    std::array<QCPGraph*, 5> artefactPoints{};
    // Shows why an artefact could not be marked or withdrawn. Tests swap it.
    std::function<void(const QString& reason)> reportArtefactFailure;
    // Asks why a mark is withdrawn from a signed record (nullopt when cancelled). Tests swap it.
    std::function<std::optional<QString>(const QString& change)> askAmendmentReason;

private:
    // The charts' context menu at pos: "Označit artefakt…" and, over a marked sample, "Zrušit
    // označení artefaktu".
    void showChartMenu(QCustomPlot* chart, const QPoint& pos);
    // What marking and withdrawing do here: keep the change beside the record and redraw.
    ArtefactMenuActions artefactActions();
    // Gives every curve and its artefact points the record's values, marks as they stand now.
    void drawValues();
    // Fits both charts' vertical ranges to their curves and redraws them.
    void fitValues();
    void showSupplement();
    void showHeader();
    void showChanges();
    void build(QMainWindow* MainWindow, const QString& filename);
    void show(Record record);
    void linkShownCharts();
};
