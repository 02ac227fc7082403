// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "startup/commandline.h"

#include <cstdio>

namespace {

const char* const helpText =
    "Usage: velmora [QT-OPTION]...\n"
    "       velmora --help | --version\n"
    "\n"
    "Velmora keeps the record of one anaesthesia. Every refresh period it reads the\n"
    "newest line of the patient monitor's export AS3DataExport.csv in the working\n"
    "directory and plots the vital signs live; infusions and drugs are logged beside\n"
    "the charts, and Export writes the whole record into the folder Export in the\n"
    "working directory. The interface is in Czech. Start it in the folder where the\n"
    "monitor's export writes.\n"
    "\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n"
    "\n"
    "Each is answered only as the sole argument. All other arguments go to Qt, for\n"
    "example -platform offscreen. See velmora(1).\n";

const char* const versionText =
    "velmora " VELMORA_VERSION "\n"
    "Copyright 2026 The Velmora developers\n"
    "License GPL-3.0-or-later: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

} // namespace

QStringList commandLineArguments(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

std::optional<QString> commandLineAnswer(const QStringList& arguments)
{
    if (arguments == QStringList{"--help"})
        return QString::fromLatin1(helpText);
    if (arguments == QStringList{"--version"})
        return QString::fromLatin1(versionText);
    return std::nullopt;
}

bool answerCommandLine(int argc, char** argv)
{
    const std::optional<QString> answer = commandLineAnswer(commandLineArguments(argc, argv));
    if (answer)
        std::fputs(answer->toLocal8Bit().constData(), stdout);
    return answer.has_value();
}
