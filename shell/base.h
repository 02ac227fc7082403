// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "recovery/recoveryfolder.h"
#include "shell/screen.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QGridLayout;
class QLabel;
class QMainWindow;
class QPushButton;
class QSpacerItem;
class QWidget;

// How the program was started: what a restart starts again.
struct ProgramLaunch
{
    QString program; // absolute path of the executable
    QStringList arguments;
    QString workingDirectory;
};

// Keeps a copy of the command line before the toolkit takes its own arguments out of it.
void rememberProgramArguments(int argc, char** argv);
ProgramLaunch currentProgramLaunch();

// Starts a new run as described; true when it started. Tests swap it to keep their process.
using RestartLauncher = std::function<bool(const ProgramLaunch&)>;
void setRestartLauncher(RestartLauncher launcher);

// Replaces the running program by a fresh run that begins at the start screen. Nothing is saved.
// False when the new run did not start, so this one goes on.
bool restartProgram();

// The program entry: the start screen in its window, then the event loop; --help and --version
// alone are answered without either.
int runProgram(int argc, char** argv);

class Ui_Base : public Screen
{
public:
    QWidget* centralwidget = nullptr;
    QGridLayout* gridLayout = nullptr;
    QSpacerItem* verticalSpacer = nullptr;
    QSpacerItem* horizontalSpacer = nullptr;
    QPushButton* newOperation = nullptr;
    QSpacerItem* horizontalSpacer_2 = nullptr;
    QPushButton* History = nullptr;
    QSpacerItem* verticalSpacer_2 = nullptr;
    QLabel* error = nullptr;

    std::unique_ptr<QMainWindow> MainWindow;
    std::unique_ptr<Screen> ui;

    // The file-open dialog of "Historie"; an empty text means cancelled. Tests swap it.
    std::function<QString()> askForRecordFile;

    // Only while the working directory holds a recording that was not exported, or a recovery
    // copy that cannot be read (shell/recoveryoffer.cpp): "Obnovit záznam", the line saying when
    // that recording began and how long it ran, "Zahodit", and a line for each copy that cannot
    // be read.
    QPushButton* recover = nullptr;
    QLabel* recoveryOffer = nullptr;
    QPushButton* discard = nullptr;
    QLabel* recoveryProblems = nullptr;
    // Asks whether to discard the recording the question describes. Tests swap it.
    std::function<bool(const QString& question)> confirmDiscard;
    // Says what a recovery from a damaged copy could not read. Tests swap it.
    std::function<void(const QString& message)> tellPartlyRecovered;

    void setupUi(QMainWindow* MainWindow);
    void retranslateUi(QMainWindow* MainWindow);
    void newOperation_clicked();
    void History_clicked();
    void recover_clicked();
    void discard_clicked();

private:
    void offerRecovery();
    void showRecoveryOffer(const RecoveryReview& review);
    void reviewRecoveryAgain(const QString& problem);

    QMainWindow* window = nullptr;
    std::optional<RecoveryOffer> offered;
};
