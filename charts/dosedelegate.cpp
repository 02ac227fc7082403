// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "charts/dosedelegate.h"

#include "record/recordsummary.h"

#include <QApplication>
#include <QComboBox>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <algorithm>

namespace {

constexpr int amountColumn = 2;

// A dose is drawn down to this share of the table's font size before it is cut.
constexpr double smallestFontShare = 0.7;

// Shrinks the font in small steps until the text fits the room with a pixel to spare for rounding,
// but not below the smallest share; what is still too wide there the view cuts as any other cell.
void fitFont(QStyleOptionViewItem* option, int room)
{
    QFont font = option->font;
    const bool inPoints = font.pointSizeF() > 0;
    const double full = inPoints ? font.pointSizeF() : font.pixelSize();
    const double smallest = full * smallestFontShare;
    for (double size = full;
         size > smallest && QFontMetricsF(font).horizontalAdvance(option->text) > room - 1;) {
        size = std::max(size - full / 20, smallest);
        if (inPoints)
            font.setPointSizeF(size);
        else
            font.setPixelSize(int(size));
    }
    option->font = font;
    option->fontMetrics = QFontMetrics(font);
}

class DoseDelegate : public QStyledItemDelegate
{
public:
    DoseDelegate(QObject* parent, std::function<QString(int row)> unitOf)
        : QStyledItemDelegate(parent), unitOf(std::move(unitOf))
    {}

    QString shown(const QModelIndex& index) const
    {
        QStyleOptionViewItem option;
        initStyleOption(&option, index);
        return option.text;
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->text = doseText(option->text, unitOf(index.row()));
        // The column keeps its width; a dose too wide for it is drawn smaller rather than cut, so
        // its unit stays in sight.
        const QStyle* style = option->widget ? option->widget->style() : QApplication::style();
        const int textMargin =
            style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option->widget) + 1;
        const int room = option->rect.width() - 2 * textMargin;
        if (room > 0)
            fitFont(option, room);
    }

private:
    std::function<QString(int row)> unitOf;
};

} // namespace

void showDosesWithUnits(QTableWidget* drugTable, std::function<QString(int row)> unitOf)
{
    drugTable->setItemDelegateForColumn(amountColumn, new DoseDelegate(drugTable, unitOf));
    auto redrawDose = [drugTable](int row) {
        drugTable->viewport()->update(
            drugTable->visualRect(drugTable->model()->index(row, amountColumn)));
    };
    // A unit typed into a cell of the history window's table changes the dose shown beside it.
    QObject::connect(drugTable->model(), &QAbstractItemModel::dataChanged, drugTable,
                     [redrawDose](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                         for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
                             redrawDose(row);
                     });
    for (int row = 0; row < drugTable->rowCount(); ++row) {
        for (int column = 0; column < drugTable->columnCount(); ++column) {
            auto* selector = qobject_cast<QComboBox*>(drugTable->cellWidget(row, column));
            if (!selector)
                continue;
            selector->setToolTip(selector->currentText());
            QObject::connect(selector, &QComboBox::currentTextChanged, drugTable,
                             [selector, redrawDose, row](const QString& text) {
                                 selector->setToolTip(text);
                                 redrawDose(row);
                             });
        }
    }
}

QString shownDose(const QTableWidget* drugTable, int row)
{
    const auto* delegate =
        dynamic_cast<const DoseDelegate*>(drugTable->itemDelegateForColumn(amountColumn));
    const QModelIndex index = drugTable->model()->index(row, amountColumn);
    return delegate ? delegate->shown(index) : index.data().toString();
}
