// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "recording/logtableview.h"

#include "recording/selectorguard.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QScopedValueRollback>
#include <QSet>
#include <QTableWidget>
#include <QTimer>

namespace {

QComboBox* selectorAt(const QTableWidget* drugs, int row, int column)
{
    return qobject_cast<QComboBox*>(drugs->cellWidget(row, column));
}

// Sets `operating` while a person's key, wheel or click reaches a selector or its open list. The
// selector moves to the new entry before it says that it was activated, so the move itself is to
// know who made it; the flag goes with the activation, or with the next turn of the event loop
// when none follows. The list is watched from the first press on its selector, which opens it;
// made for all selectors at once, the lists would slow the window's start.
class OperatingWatch : public QObject
{
public:
    OperatingWatch(QObject* parent, bool& operating) : QObject(parent), operating(operating) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
            if (auto* selector = qobject_cast<QComboBox*>(watched);
                selector && !lists.contains(selector)) {
                lists.insert(selector);
                selector->view()->installEventFilter(this);
                selector->view()->viewport()->installEventFilter(this);
            }
            if (event->type() == QEvent::MouseButtonPress)
                break;
            Q_FALLTHROUGH();
        case QEvent::Wheel:
        case QEvent::MouseButtonRelease:
            operating = true;
            QTimer::singleShot(0, this, [this] { operating = false; });
            break;
        default:
            break;
        }
        return false;
    }

private:
    bool& operating;
    QSet<const QComboBox*> lists;
};

// Sets the cell's item to text, made when missing, changed only when it differs.
void showCell(QTableWidget* table, int row, int column, const QString& text, bool readOnly)
{
    QTableWidgetItem* item = table->item(row, column);
    if (!item) {
        item = new QTableWidgetItem(text);
        // A stamp can be neither selected nor edited.
        if (readOnly)
            item->setFlags(Qt::ItemIsEnabled);
        table->setItem(row, column, item);
    } else if (item->text() != text) {
        item->setText(text);
    }
}

} // namespace

LogTableView::LogTableView(QTableWidget* infusions, QTableWidget* drugs, QObject* context,
                           const LogBook& log, Send send)
    : infusions(infusions), drugs(drugs), log(log), send(std::move(send))
{
    for (QTableWidget* table : {infusions, drugs}) {
        const LogEntry::Table kind = table == infusions ? LogEntry::Infusions : LogEntry::Drugs;
        QObject::connect(
            table, &QTableWidget::itemChanged, context, [this, kind](const QTableWidgetItem* item) {
                // The time cell shows the stamp, which only the log book changes.
                if (!showing && item->column() != LogBookEntry::timeColumn(kind))
                    sendOrUndo(LogChange::type(kind, item->row(), item->column(), item->text()));
            });
    }
    watchSelectors(context);
}

void LogTableView::watchSelectors(QObject* context)
{
    auto* watch = new OperatingWatch(context, operating);
    for (int row = 0; row < drugs->rowCount(); ++row) {
        for (int column = 0; column < 2; ++column) {
            QComboBox* selector = selectorAt(drugs, row, column);
            if (!selector)
                continue;
            selector->installEventFilter(watch);
            QObject::connect(selector, qOverload<int>(&QComboBox::currentIndexChanged), context,
                             [this, row, column](int index) {
                                 if (!showing)
                                     sendOrUndo(LogChange::choose(row, column, index, operating));
                             });
            // Choosing the entry shown changes no index, but the selector counts as chosen. A
            // choice undone as its index changed is not made again.
            QObject::connect(selector, qOverload<int>(&QComboBox::activated), context,
                             [this, row, column, selector](int index) {
                                 operating = false;
                                 if (!showing && selector->currentIndex() == index)
                                     sendOrUndo(LogChange::choose(row, column, index, true));
                             });
        }
    }
}

void LogTableView::sendOrUndo(const LogChange& change)
{
    if (!send(change))
        showLogged(change.table, change.row);
}

void LogTableView::showLogged(LogEntry::Table table, int row)
{
    const LogBookEntry* entry = log.entryAt(table, row);
    if (entry)
        show(*entry);
    const QScopedValueRollback<bool> quiet(showing, true);
    QTableWidget* shown = table == LogEntry::Infusions ? infusions : drugs;
    for (int column = 0; column < shown->columnCount(); ++column) {
        QTableWidgetItem* item = shown->item(row, column);
        if (item && column != LogBookEntry::timeColumn(table) &&
            !(entry && entry->cells.contains(column)) && !item->text().isEmpty())
            item->setText(QString());
    }
}

void LogTableView::show(const LogBookEntry& entry)
{
    const QScopedValueRollback<bool> quiet(showing, true);
    QTableWidget* table = entry.table == LogEntry::Infusions ? infusions : drugs;
    if (entry.row >= table->rowCount())
        return;
    // Selectors first: a row's marks are worked out as its amount is shown.
    for (int column = 0; column < 2 && entry.table == LogEntry::Drugs; ++column) {
        QComboBox* selector = selectorAt(drugs, entry.row, column);
        const LogSelector& shown = entry.selectors[column];
        if (!selector || shown.index >= selector->count())
            continue;
        if (selectorChosen(selector) != shown.chosen)
            setSelectorChosen(selector, shown.chosen);
        if (selector->currentIndex() != shown.index)
            selector->setCurrentIndex(shown.index);
    }
    for (auto cell = entry.cells.cbegin(); cell != entry.cells.cend(); ++cell)
        showCell(table, entry.row, cell.key(), cell.value(), false);
    if (entry.stamp)
        showCell(table, entry.row, LogBookEntry::timeColumn(entry.table), entry.timeText(), true);
}
