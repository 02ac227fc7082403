# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Velmora developers
# Release builds get the hardening Debian builds its packages with (dpkg-buildflags with
# hardening=+all): position independent executables, relocations resolved at start and then made
# read-only (bindnow, relro), fortified C library calls and stack protection. For ELF toolchains;
# other platforms keep their own defaults.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT WIN32 AND NOT APPLE)
    include(CheckPIESupported)
    check_pie_supported()
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    # Some compilers define _FORTIFY_SOURCE themselves; undefining it first avoids a redefinition
    # warning, which CI treats as an error.
    add_compile_options(
        "$<$<CONFIG:Release>:-fstack-protector-strong;-Wformat;-Werror=format-security>"
        "$<$<CONFIG:Release>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
    add_link_options("$<$<CONFIG:Release>:-Wl,-z,relro;-Wl,-z,now>")
endif()
