// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "shell/screen.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

class QGridLayout;
class QLabel;
class QLineEdit;
class QMainWindow;
class QPushButton;
class QSpacerItem;
class QWidget;
struct RecoveredRecording;

// Why a typed refresh period cannot drive the sampling timer, or an empty text when it can.
QString refreshPeriodProblem(const QString& renew);

// The ventilation form: seven settings typed as text, handed to the recording window.
class Ui_Table : public Screen
{
public:
    QWidget* centralwidget = nullptr;
    QGridLayout* gridLayout = nullptr;
    QSpacerItem* verticalSpacer = nullptr;
    QLabel* label_VENT = nullptr;
    QLabel* label = nullptr;
    QLineEdit* Rezim = nullptr;
    QLabel* label_PIP = nullptr;
    QLineEdit* PIP = nullptr;
    QLabel* label_V1 = nullptr;
    QLineEdit* V1 = nullptr;
    QLabel* label_rr = nullptr;
    QLineEdit* rr = nullptr;
    QLabel* label_IE = nullptr;
    QLineEdit* IE = nullptr;
    QSpacerItem* horizontalSpacer = nullptr;
    QLabel* label_PEEP = nullptr;
    QLineEdit* PEEP = nullptr;
    QSpacerItem* horizontalSpacer_2 = nullptr;
    QLabel* label_renew = nullptr;
    QLineEdit* renew = nullptr;
    QPushButton* Next = nullptr;
    QLabel* error = nullptr;
    QSpacerItem* verticalSpacer_2 = nullptr;

    QStringList vent;
    std::unique_ptr<QMainWindow> MainWindow;
    std::unique_ptr<Screen> ui;

    Ui_Table();
    ~Ui_Table() override;

    void setupUi(QMainWindow* MainWindow);
    // For a recording recovered from a copy whose settings could not be read: the form asks for
    // them again, its refresh period filled in with the one the samples tell, and the recording
    // goes on with them.
    void setupUi(QMainWindow* MainWindow, RecoveredRecording recovered);
    void retranslateUi(QMainWindow* MainWindow);
    void Next_clicked(QMainWindow* MainWindow);

private:
    std::unique_ptr<RecoveredRecording> recovered;

    void markField(QLineEdit* field, const QString& reason, bool needsPeriod);
    void fieldEdited(QLineEdit* field);

    // The fields the last Next found wanting: true for one that needs a valid refresh period,
    // false for one that was empty.
    QMap<QLineEdit*, bool> marked;
};
