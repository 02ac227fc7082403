// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "recording/logtablestate.h"

#include "recording/selectorguard.h"

#include <QComboBox>
#include <QTableWidget>

namespace {

QComboBox* selectorAt(const QTableWidget* drugs, int row, int column)
{
    return qobject_cast<QComboBox*>(drugs->cellWidget(row, column));
}

} // namespace

LogTables logTablesOf(const QTableWidget* infusions, const QTableWidget* drugs)
{
    LogTables tables;
    for (const auto& [table, widget] :
         {std::pair{LogTables::Infusions, infusions}, std::pair{LogTables::Drugs, drugs}}) {
        for (int row = 0; row < widget->rowCount(); ++row) {
            for (int column = 0; column < widget->columnCount(); ++column) {
                if (const QTableWidgetItem* item = widget->item(row, column))
                    tables.cells.append({table, row, column, item->text()});
            }
        }
    }
    for (int row = 0; row < drugs->rowCount(); ++row) {
        for (int column = 0; column < 2; ++column) {
            const QComboBox* selector = selectorAt(drugs, row, column);
            if (!selector)
                continue;
            const bool chosen = selectorChosen(selector);
            if (selector->currentIndex() > 0 || chosen)
                tables.selectors.append({row, column, selector->currentIndex(), chosen});
        }
    }
    return tables;
}

void restoreLogTables(QTableWidget* infusions, QTableWidget* drugs, const LogTables& tables)
{
    // Selectors first: a row's marks are worked out as its amount comes back.
    for (const LogTables::Selector& selector : tables.selectors) {
        if (selector.row >= drugs->rowCount())
            continue;
        QComboBox* combo = selectorAt(drugs, selector.row, selector.column);
        if (combo && selector.index < combo->count()) {
            combo->setCurrentIndex(selector.index);
            setSelectorChosen(combo, selector.chosen);
        }
    }
    for (const LogTables::Cell& cell : tables.cells) {
        QTableWidget* table = cell.table == LogTables::Infusions ? infusions : drugs;
        if (cell.row >= table->rowCount() || cell.column >= table->columnCount() ||
            table->cellWidget(cell.row, cell.column))
            continue;
        auto* item = new QTableWidgetItem(cell.text);
        // A stamp can be neither selected nor edited.
        if (cell.column == table->columnCount() - 1)
            item->setFlags(Qt::ItemIsEnabled);
        table->setItem(cell.row, cell.column, item);
    }
}

void watchLogTables(QTableWidget* infusions, QTableWidget* drugs, QObject* context,
                    const std::function<void()>& changed)
{
    for (QTableWidget* table : {infusions, drugs})
        QObject::connect(table, &QTableWidget::itemChanged, context, changed);
    for (int row = 0; row < drugs->rowCount(); ++row) {
        for (int column = 0; column < 2; ++column) {
            if (QComboBox* selector = selectorAt(drugs, row, column)) {
                QObject::connect(selector, qOverload<int>(&QComboBox::currentIndexChanged), context,
                                 changed);
                // Choosing the entry shown changes no index, but the selector counts as chosen.
                QObject::connect(selector, qOverload<int>(&QComboBox::activated), context, changed);
            }
        }
    }
}
