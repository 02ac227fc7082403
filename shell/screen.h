// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include <QMainWindow>
#include <QString>

#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

// A screen that another screen has opened and keeps until the program ends. Screens are plain
// classes that build their widgets into a main window the opener provides.
//
// What a screen needs of the program it runs in comes from its opener, not from the program's
// start-up: the folder it works in (where the monitor export is read, and Export/ and the recovery
// copy are written; an empty one is the current directory) and how to start the program afresh
// ("Nový"; true when the new run started, so this one ends).
class Screen
{
public:
    virtual ~Screen() = default;

    QString workingFolder;
    std::function<bool()> restart;
};

// The screen hand-off: a new main window, the next screen built into it, the current window
// hidden (not destroyed), the new one shown. The opener keeps both in `window` and `ui`, and hands
// the next screen its working folder and restart.
//
// A screen whose setupUi returns bool may refuse (a history file that is no record): then the new
// window is dropped, the current one stays visible and nullptr is returned.
template <typename Next, typename Held, typename... Args>
Next* handOff(const Screen& opener, QMainWindow* current, std::unique_ptr<QMainWindow>& window,
              std::unique_ptr<Held>& ui, Args&&... args)
{
    auto nextWindow = std::make_unique<QMainWindow>();
    auto next = std::make_unique<Next>();
    next->workingFolder = opener.workingFolder;
    next->restart = opener.restart;
    if constexpr (std::is_same_v<decltype(next->setupUi(nextWindow.get(),
                                                        std::forward<Args>(args)...)),
                                 bool>) {
        if (!next->setupUi(nextWindow.get(), std::forward<Args>(args)...))
            return nullptr;
    } else {
        next->setupUi(nextWindow.get(), std::forward<Args>(args)...);
    }
    current->hide();
    nextWindow->show();
    // The screen goes before its window, since it points at the window's widgets.
    ui.reset();
    window = std::move(nextWindow);
    ui = std::move(next);
    return static_cast<Next*>(ui.get());
}

class QGridLayout;
class QWidget;

// The frame every screen is built in: the main window named "MainWindow", white and accepting no
// drops, and its central widget, which does not fill its own background, holding one grid.
// Screens take the pair apart with std::tie.
std::pair<QWidget*, QGridLayout*> buildScreenFrame(QMainWindow* window, const char* centralStyle);
