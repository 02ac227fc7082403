// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "files/filewriting.h"
#include "shell/base.h"

int main(int argc, char** argv)
{
    ignoreFileSizeSignal();
    return runProgram(argc, argv);
}
