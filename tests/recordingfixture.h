#pragma once

#include "recording/mainBase.h"

#include <QDir>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// A recording window shown on screen, run in an empty working directory of its own so each test
// writes the monitor export it needs.
class RecordingFixture
{
public:
    RecordingFixture() : previousDir(QDir::currentPath()) {}
    ~RecordingFixture() { QDir::setCurrent(previousDir); }

    // Opens a fresh window with the given refresh period; false if it could not be shown.
    bool open(const QString& period)
    {
        ui.reset();
        window = std::make_unique<QMainWindow>();
        ui = std::make_unique<Ui_MainWindow>();
        ui->setupUi(window.get(), period, {"SIMV", "25", "450", "12", "1:2", "5", period});
        window->show();
        return workDir.isValid() && QDir::setCurrent(workDir.path()) &&
               QTest::qWaitForWindowExposed(window.get());
    }

    QString monitorFile() const { return workDir.filePath("AS3DataExport.csv"); }

    QTemporaryDir workDir;
    std::unique_ptr<QMainWindow> window;
    std::unique_ptr<Ui_MainWindow> ui;

private:
    QString previousDir;
};
