# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Velmora developers
# The one place that knows which Qt the project builds with. VELMORA_QT chooses: 5 (Qt 5.15),
# 6 (Qt 6.4 or newer) or auto, which takes Qt 5.15 where it is installed (Debian 12's Qt for the
# packages) and Qt 6 otherwise. Everything else links the versionless targets both provide
# (Qt::Core, Qt::Widgets, Qt::Test, ...), velmora::QCustomPlot, the QCustomPlot built for the
# chosen Qt, and velmora::PopplerQt, poppler's library for it (poppler-qt5 or poppler-qt6); VELMORA_QT_MAJOR holds the major version for what must name it (package names).
set(VELMORA_QT auto CACHE STRING "Qt to build with: 5, 6, or auto (Qt 5.15 when installed, else Qt 6)")
set_property(CACHE VELMORA_QT PROPERTY STRINGS auto 5 6)

set(velmora_qt_components Core Network Gui Widgets PrintSupport Test)
if(VELMORA_QT STREQUAL "auto")
    find_package(Qt5 5.15 QUIET COMPONENTS ${velmora_qt_components})
    if(Qt5_FOUND)
        set(VELMORA_QT_MAJOR 5)
    else()
        set(VELMORA_QT_MAJOR 6)
    endif()
elseif(VELMORA_QT MATCHES "^[56]$")
    set(VELMORA_QT_MAJOR ${VELMORA_QT})
else()
    message(FATAL_ERROR "VELMORA_QT is 5, 6 or auto, not '${VELMORA_QT}'")
endif()

if(VELMORA_QT_MAJOR EQUAL 5)
    find_package(Qt5 5.15 REQUIRED COMPONENTS ${velmora_qt_components})
    find_package(QCustomPlot REQUIRED)
    set(velmora_qcustomplot QCustomPlot::QCustomPlot)
else()
    find_package(Qt6 6.4 REQUIRED COMPONENTS ${velmora_qt_components})
    # Debian's libqcustomplot-dev builds the same qcustomplot.h for both; the Qt 6 library has a
    # package of its own.
    find_package(QCustomPlotQt6 REQUIRED)
    set(velmora_qcustomplot QCustomPlotQt6::QCustomPlotQt6)
endif()
add_library(velmora::QCustomPlot INTERFACE IMPORTED)
target_link_libraries(velmora::QCustomPlot INTERFACE ${velmora_qcustomplot})
# 22.02 and newer sign with a visible field and a reason (Debian 12 has 22.12).
find_package(PkgConfig REQUIRED)
pkg_check_modules(POPPLER_QT REQUIRED IMPORTED_TARGET poppler-qt${VELMORA_QT_MAJOR}>=22.02)
add_library(velmora::PopplerQt INTERFACE IMPORTED)
target_link_libraries(velmora::PopplerQt INTERFACE PkgConfig::POPPLER_QT)
message(STATUS "Building with Qt ${Qt${VELMORA_QT_MAJOR}Core_VERSION}")
