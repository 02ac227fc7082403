// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "charts/logtablestyle.h"

#include <QHeaderView>
#include <QTableWidget>

namespace {

QTableWidget* createLogTable(QWidget* parent, const char* name, int rows,
                             const QStringList& headers)
{
    auto* table = new QTableWidget(rows, headers.size(), parent);
    table->setObjectName(name);
    table->setHorizontalHeaderLabels(headers);
    table->setMaximumWidth(300);
    return table;
}

} // namespace

QTableWidget* createInfusionTable(QWidget* parent, int rows)
{
    return createLogTable(parent, "Table_1", rows, {"Infuze", "Množsví", "Čas"});
}

QTableWidget* createDrugTable(QWidget* parent, int rows)
{
    QTableWidget* table = createLogTable(parent, "Table_2", rows, {"", "Léky", "Množsví", "Čas"});
    table->setStyleSheet("QComboBox::drop-down { image: none; }");
    // The header's own minimum would widen the unit column and squeeze the stamps out of sight.
    table->horizontalHeader()->setMinimumSectionSize(15);
    table->setColumnWidth(0, 15);
    table->setColumnWidth(1, 100);
    table->setColumnWidth(2, 70);
    table->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    return table;
}
