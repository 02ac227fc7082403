// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "charts/cornerlabel.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <qcustomplot.h>

#include <algorithm>

namespace {

// The chart's border is one pixel wide; the label sits just inside it.
constexpr int border = 1;

class CornerLabel : public QLabel
{
public:
    CornerLabel(QCustomPlot* chart, int lines) : QLabel(chart), chart(chart)
    {
        setContentsMargins(4, 0, 4, 0);
        // The chart's style sheet would draw a border around the label too.
        setStyleSheet("border:none");
        // It paints every pixel itself, so a new text repaints the label alone, not the chart.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setProperty("kind", "neutral");
        ensurePolished();
        bandHeight = lines * fontMetrics().height();
        QCPAxisRect* area = chart->axisRect();
        QMargins minimum = area->minimumMargins();
        minimum.setTop(std::max(minimum.top(), bandHeight + 2 * border));
        area->setMinimumMargins(minimum);
        chart->installEventFilter(this);
        QObject::connect(chart, &QCustomPlot::afterLayout, this, [this] { place(); });
        place();
    }

    // In the top-right corner, as wide as its text but not reaching over the vertical axis nor
    // under a button the chart holds in its band (the recording window's "Událost" and "Pacient a
    // výkon"), and within the band the chart keeps for it.
    void place()
    {
        int left = std::max(chart->axisRect()->left(), border);
        for (const QPushButton* button :
             chart->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly))
            left = std::max(left, button->geometry().right() + 1);
        const int room = chart->width() - 2 * border - left;
        const int width = std::max(0, std::min(sizeHint().width(), room));
        setGeometry(chart->width() - border - width, border, width, bandHeight);
    }

    void showKind(bool warning)
    {
        if (warning == showsWarning)
            return;
        showsWarning = warning;
        setProperty("kind", warning ? "warning" : "neutral");
        update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == chart && event->type() == QEvent::Resize)
            place();
        return false;
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // White as the chart behind it, or white on red for a warning.
        painter.fillRect(rect(), showsWarning ? QColor(192, 0, 0) : QColor(Qt::white));
        painter.setPen(showsWarning ? QColor(Qt::white) : palette().color(foregroundRole()));
        const QRect area = contentsRect();
        QRect line(area.topLeft(), QSize(area.width(), fontMetrics().height()));
        for (const QString& text : text().split('\n')) {
            painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter,
                             fontMetrics().elidedText(text, Qt::ElideMiddle, line.width()));
            line.translate(0, line.height());
        }
    }

private:
    QCustomPlot* chart;
    int bandHeight = 0;
    bool showsWarning = false;
};

} // namespace

QLabel* addCornerLabel(QCustomPlot* chart, const char* objectName, int lines)
{
    auto* label = new CornerLabel(chart, lines);
    label->setObjectName(objectName);
    label->show();
    return label;
}

void setCornerText(QLabel* label, const QString& text, bool warning)
{
    auto* corner = static_cast<CornerLabel*>(label);
    corner->showKind(warning);
    if (label->text() == text)
        return;
    label->setText(text);
    label->setToolTip(text);
    corner->place();
}
