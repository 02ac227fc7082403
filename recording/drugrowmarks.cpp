// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "recording/drugrowmarks.h"

#include "charts/entrymark.h"
#include "recording/selectorguard.h"
#include "session/dosecheck.h"

#include <QComboBox>
#include <QTableWidget>

namespace {

constexpr int amountColumn = 2;
const char* const unchosenWarning = "Lék / jednotka nebyly vybrány – zkontrolujte";

// Touches the item only when the value differs: every change of an item is a change of the table,
// which the recovery copy and these marks listen to.
void setItemData(QTableWidgetItem* item, int role, const QVariant& value)
{
    if (item->data(role) != value)
        item->setData(role, value);
}

void showRowMarks(const QTableWidget* table, int row)
{
    QTableWidgetItem* amount = table->item(row, amountColumn);
    const bool typed = amount && !amount->text().trimmed().isEmpty();
    for (const int column : {0, 1}) {
        auto* selector = qobject_cast<QComboBox*>(table->cellWidget(row, column));
        if (!selector)
            continue;
        const bool marked = typed && !selectorChosen(selector);
        showEntryMark(selector, marked);
        // The narrow selectors show their whole text as a tooltip; the warning goes under it.
        selector->setToolTip(marked ? selector->currentText() + '\n' + unchosenWarning
                                    : selector->currentText());
    }
    if (!amount)
        return;
    QString reason;
    const bool plausible = plausibleDose(amount->text(), &reason);
    setItemData(amount, Qt::BackgroundRole,
                plausible ? QVariant() : QVariant(QBrush(entryMarkColour())));
    setItemData(amount, Qt::ToolTipRole, plausible ? QVariant() : QVariant(reason));
}

} // namespace

void markDrugRows(QTableWidget* drugTable)
{
    QObject::connect(drugTable, &QTableWidget::itemChanged, drugTable,
                     [drugTable](const QTableWidgetItem* item) {
                         if (item->column() == amountColumn)
                             showRowMarks(drugTable, item->row());
                     });
    for (int row = 0; row < drugTable->rowCount(); ++row) {
        for (const int column : {0, 1}) {
            auto* selector = qobject_cast<QComboBox*>(drugTable->cellWidget(row, column));
            if (!selector)
                continue;
            auto showMarks = [drugTable, row] { showRowMarks(drugTable, row); };
            QObject::connect(selector, &QComboBox::currentTextChanged, drugTable, showMarks);
            QObject::connect(selector, qOverload<int>(&QComboBox::activated), drugTable, showMarks);
        }
    }
}
