// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The program's own options, --help and --version, are answered only when one of them is the sole
// argument, and before the toolkit starts, so neither needs a display. Every other command line,
// these words among other arguments included, goes to the toolkit unchanged.

// The arguments after the program's name, as the toolkit and a restart get them.
QStringList commandLineArguments(int argc, char** argv);

// The text to print for the arguments after the program's name, or nothing when they are the
// toolkit's.
std::optional<QString> commandLineAnswer(const QStringList& arguments);

// Prints the answer to the process's command line on standard output; true when it did, and the
// program is then done.
bool answerCommandLine(int argc, char** argv);
