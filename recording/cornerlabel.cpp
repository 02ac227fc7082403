// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "recording/cornerlabel.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>

#include <qcustomplot.h>

#include <algorithm>

namespace {

// The chart's style sheet draws a border around every child; the label has none of its own. Its
// background is opaque, white as the chart's, so a new text repaints the label alone and not the
// chart under it.
const char* const neutralStyle = "border:none;background-color:white";
const char* const warningStyle = "border:none;color:white;background-color:rgb(192,0,0)";

// The chart's border is one pixel wide; the label sits just inside it.
constexpr int border = 1;

class CornerLabel : public QLabel
{
public:
    CornerLabel(QCustomPlot* chart, int lines) : QLabel(chart), chart(chart)
    {
        setContentsMargins(4, 0, 4, 0);
        setAutoFillBackground(true);
        setStyleSheet(neutralStyle);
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

    // In the top-right corner, as wide as its text but not reaching over the vertical axis, and
    // within the band the chart keeps for it.
    void place()
    {
        const int room = chart->width() - 2 * border - std::max(chart->axisRect()->left(), border);
        const int width = std::max(0, std::min(sizeHint().width(), room));
        setGeometry(chart->width() - border - width, border, width, bandHeight);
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
    const char* const kind = warning ? "warning" : "neutral";
    if (label->property("kind").toString() != kind) {
        label->setProperty("kind", kind);
        label->setStyleSheet(warning ? warningStyle : neutralStyle);
    }
    if (label->text() != text) {
        label->setText(text);
        label->setToolTip(text);
    }
    if (auto* corner = dynamic_cast<CornerLabel*>(label))
        corner->place();
}
