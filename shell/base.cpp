// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "shell/base.h"

#include "history/history.h"
#include "record/recordreading.h"
#include "settings/workstationsettings.h"
#include "shell/table.h"
#include "startup/commandline.h"
#include "startup/toolkittranslation.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSpacerItem>

namespace {

QStringList& programArguments()
{
    static QStringList arguments;
    return arguments;
}

bool startDetached(const ProgramLaunch& launch)
{
    return QProcess::startDetached(launch.program, launch.arguments, launch.workingDirectory);
}

RestartLauncher& restartLauncher()
{
    static RestartLauncher launcher = startDetached;
    return launcher;
}

} // namespace

void rememberProgramArguments(int argc, char** argv)
{
    programArguments() = commandLineArguments(argc, argv);
}

ProgramLaunch currentProgramLaunch()
{
    return {QCoreApplication::applicationFilePath(), programArguments(), QDir::currentPath()};
}

void setRestartLauncher(RestartLauncher launcher)
{
    restartLauncher() = launcher ? std::move(launcher) : RestartLauncher(startDetached);
}

bool restartProgram()
{
    // Should the new run fail to start, the old one stays, so nothing is lost by the attempt.
    if (!restartLauncher()(currentProgramLaunch()))
        return false;
    QCoreApplication::exit(0);
    return true;
}

int runProgram(int argc, char** argv)
{
    if (answerCommandLine(argc, argv))
        return 0;
    rememberProgramArguments(argc, argv);
    QApplication app(argc, argv);
    installToolkitTranslation();
    // Before the start screen, which looks for a recovery copy in the working directory.
    QString folderProblem;
    const bool folderEntered = enterConfiguredWorkingFolder(&folderProblem);
    QMainWindow startWindow;
    Ui_Base startScreen;
    startScreen.workingFolder = QDir::currentPath();
    startScreen.restart = restartProgram;
    startScreen.setupUi(&startWindow);
    startWindow.show();
    if (!folderEntered)
        QMessageBox::warning(&startWindow, startWindow.windowTitle(), folderProblem);
    return app.exec();
}

void Ui_Base::setupUi(QMainWindow* MainWindow)
{
    window = MainWindow;
    std::tie(centralwidget, gridLayout) =
        buildScreenFrame(MainWindow, "color:black;font:12px;font-weight:bold");
    MainWindow->resize(500, 300);

    verticalSpacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    gridLayout->addItem(verticalSpacer, 0, 1);
    horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    gridLayout->addItem(horizontalSpacer, 1, 0);

    newOperation = new QPushButton(centralwidget);
    newOperation->setObjectName("novaOperace");
    newOperation->setMinimumSize(100, 25);
    newOperation->setEnabled(true);
    newOperation->setContextMenuPolicy(Qt::NoContextMenu);
    gridLayout->addWidget(newOperation, 1, 1);

    horizontalSpacer_2 = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    gridLayout->addItem(horizontalSpacer_2, 1, 2);

    History = new QPushButton(centralwidget);
    History->setObjectName("History");
    History->setMinimumSize(100, 25);
    gridLayout->addWidget(History, 2, 1);

    verticalSpacer_2 = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    gridLayout->addItem(verticalSpacer_2, 3, 1);
    error = new QLabel(centralwidget);
    error->setObjectName("error");
    gridLayout->addWidget(error, 3, 1);

    retranslateUi(MainWindow);

    askForRecordFile = [MainWindow] { return QFileDialog::getOpenFileName(MainWindow); };
    QObject::connect(newOperation, &QPushButton::clicked, MainWindow,
                     [this] { newOperation_clicked(); });
    QObject::connect(History, &QPushButton::clicked, MainWindow, [this] { History_clicked(); });
    offerRecovery();
}

void Ui_Base::retranslateUi(QMainWindow* MainWindow)
{
    MainWindow->setWindowTitle(QCoreApplication::translate("MainWindow", "Velmora"));
    newOperation->setText(QCoreApplication::translate("MainWindow", "Nová Operace"));
    History->setText(QCoreApplication::translate("MainWindow", "Historie"));
}

void Ui_Base::newOperation_clicked()
{
    handOff<Ui_Table>(*this, window, MainWindow, ui);
}

void Ui_Base::History_clicked()
{
    const QString path = askForRecordFile();
    if (path.isEmpty() || !path.endsWith("csv")) {
        error->setText("Není CSV soubor");
        return;
    }
    QString reason;
    std::optional<Record> record = readRecordAt(path, &reason);
    if (!record) {
        error->setText("Soubor není platný záznam operace" +
                       (reason.isEmpty() ? "" : '\n' + reason));
        return;
    }
    handOff<Ui_History>(*this, window, MainWindow, ui, path, std::move(*record));
}
