// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "shell/base.h"

int main(int argc, char** argv)
{
    return runProgram(argc, argv);
}
