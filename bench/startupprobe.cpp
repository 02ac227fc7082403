// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

// The program as installed, plus one observer: it prints "shown" and ends the run the moment the
// start screen's window is first exposed and painted. The benchmark times it from process start.
#include "shell/base.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWindow>

#include <cstdio>

namespace {

class ShownProbe : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = qobject_cast<QWindow*>(watched);
        if (!reported && event->type() == QEvent::Expose && window && window->isExposed()) {
            reported = true;
            // The expose event paints the window; report once that has run.
            QTimer::singleShot(0, [] {
                std::fputs("shown\n", stdout);
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    bool reported = false;
};

void installProbe()
{
    // Owned by the application, so the sanitized suite sees no leak.
    auto* probe = new ShownProbe;
    probe->setParent(qApp);
    qApp->installEventFilter(probe);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)

int main(int argc, char** argv)
{
    return runProgram(argc, argv);
}
