// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "shell/screen.h"

#include <QGridLayout>

std::pair<QWidget*, QGridLayout*> buildScreenFrame(QMainWindow* window, const char* centralStyle)
{
    window->setObjectName("MainWindow");
    window->setAcceptDrops(false);
    window->setStyleSheet("background-color:white");

    auto* centralwidget = new QWidget(window);
    centralwidget->setObjectName("centralwidget");
    centralwidget->setAutoFillBackground(false);
    centralwidget->setStyleSheet(centralStyle);
    auto* gridLayout = new QGridLayout(centralwidget);
    gridLayout->setObjectName("gridLayout");
    window->setCentralWidget(centralwidget);
    return {centralwidget, gridLayout};
}
