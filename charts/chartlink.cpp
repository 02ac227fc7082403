// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "charts/chartlink.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <array>
#include <climits>

namespace {

class ChartLink : public QObject
{
public:
    ChartLink(QCustomPlot* first, QCustomPlot* second, std::function<QCPRange()> wholeRange,
              std::function<QCPRange()> usualRange)
        : QObject(first), charts{first, second}, wholeRange(std::move(wholeRange)),
          usualRange(std::move(usualRange))
    {
        // One margin group gives both plotting areas the left margin the wider axis labels need.
        auto* leftEdges = new QCPMarginGroup(first);
        for (int i = 0; i < 2; ++i) {
            QCustomPlot* chart = charts[i];
            ownRightMargin[i] = chart->axisRect()->minimumMargins().right();
            chart->axisRect()->setMarginGroup(QCP::msLeft, leftEdges);
            connect(chart->xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
                    [this, i](const QCPRange& range) { follow(1 - i, range); });
            connect(chart, &QCustomPlot::beforeReplot, this, [this, i] { alignRightEdge(i); });
            connect(chart, &QCustomPlot::afterReplot, this, [this, i] { drawn(i); });
            connect(chart, &QCustomPlot::mouseDoubleClick, this, [this] { toggleView(); });
        }
    }

private:
    void follow(int i, const QCPRange& range)
    {
        if (!charts[i] || charts[i]->xAxis->range() == range)
            return;
        charts[i]->xAxis->setRange(range);
        redrawLater(i);
    }

    void toggleView()
    {
        const QCPRange whole = wholeRange();
        const QCPRange shown = charts[0]->xAxis->range();
        const bool showsWhole = std::abs(shown.lower - whole.lower) < 1e-9 &&
                                std::abs(shown.upper - whole.upper) < 1e-9;
        charts[0]->xAxis->setRange(showsWhole ? usualRange() : whole);
        redrawLater(0);
    }

    static int rightInWindow(const QCustomPlot* chart)
    {
        return chart->mapTo(chart->window(), QPoint(chart->width(), 0)).x();
    }

    // Both plotting areas end where the chart whose right edge lies further left lets its own end,
    // with the right margin it had before the link.
    void alignRightEdge(int i)
    {
        if (!charts[0] || !charts[1])
            return;
        int sharedRight = INT_MAX;
        for (int c = 0; c < 2; ++c)
            sharedRight = std::min(sharedRight, rightInWindow(charts[c]) - ownRightMargin[c]);
        QCPAxisRect* area = charts[i]->axisRect();
        QMargins minimum = area->minimumMargins();
        minimum.setRight(rightInWindow(charts[i]) - sharedRight);
        area->setMinimumMargins(minimum);
    }

    // The plotting area's left margin and its right edge in the window: what the link evens out.
    static std::pair<int, int> edges(const QCustomPlot* chart)
    {
        const QCPAxisRect* area = chart->axisRect();
        return {area->margins().left(), rightInWindow(chart) - area->margins().right()};
    }

    // A chart drawn with other edges than its partner's: the partner catches up. Left margins
    // rather than left edges are compared, so charts that do not start in one column cannot make
    // the two redraw each other for ever.
    void drawn(int i)
    {
        dirty[i] = false;
        const int other = 1 - i;
        if (charts[0] && charts[1] && edges(charts[i]) != edges(charts[other]))
            redrawLater(other);
    }

    // Redraws once the event loop runs, unless the window redraws the chart before.
    void redrawLater(int i)
    {
        dirty[i] = true;
        if (pending[i])
            return;
        pending[i] = true;
        QTimer::singleShot(0, this, [this, i] {
            pending[i] = false;
            if (dirty[i] && charts[i])
                charts[i]->replot();
        });
    }

    std::array<QPointer<QCustomPlot>, 2> charts;
    std::function<QCPRange()> wholeRange;
    std::function<QCPRange()> usualRange;
    std::array<int, 2> ownRightMargin{};
    std::array<bool, 2> dirty{};
    std::array<bool, 2> pending{};
};

} // namespace

void linkCharts(QCustomPlot* first, QCustomPlot* second, std::function<QCPRange()> wholeRange,
                std::function<QCPRange()> usualRange)
{
    new ChartLink(first, second, std::move(wholeRange), std::move(usualRange));
}

QCPRange wholeRecordingRange(int samples)
{
    return QCPRange(-0.5, std::max(samples, 1) - 0.5);
}
