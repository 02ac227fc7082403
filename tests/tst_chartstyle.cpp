// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "charts/chartstyle.h"
#include "charts/recordmarks.h"
#include "record/timelabels.h"

#include <QtTest>

// Checks the look of the vital sign chart and how it thins out when many samples are shown. Each
// test adds curves, a ticker or marks to a fresh chart, sets the range, calls replot and then
// reads back what the chart worked out. The replot has to come before the reading, because
// positions, tick labels and symbol spacing are settled there. Colours of the failure bands are
// read from a rendered image, since their true width is far below a pixel.
Q_DECLARE_METATYPE(VitalSign)

class ChartStyleTest : public QObject
{
    Q_OBJECT

private slots:
    // A new chart for each test keeps curves, tickers and ranges from leaking into the next. The
    // fixed size and the wait until the window is exposed give the pixel checks a settled layout.
    void init()
    {
        chart = std::make_unique<QCustomPlot>();
        chart->resize(1000, 250);
        styleChart(chart.get());
        chart->show();
        QVERIFY(QTest::qWaitForWindowExposed(chart.get()));
    }
    void cleanup() { chart.reset(); }

    // DIA is the one row whose symbol outline differs from its fill; its line takes the colour of
    // the fill.
    void curvesHaveTheirStyle_data()
    {
        QTest::addColumn<VitalSign>("sign");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("outline");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("line");
        QTest::newRow("HR") << VitalSign::HR << "HR" << QColor(0, 0, 255) << QColor(0, 0, 255)
                            << QColor(0, 0, 255);
        QTest::newRow("SYS") << VitalSign::SYS << "SYS" << QColor(255, 0, 0) << QColor(255, 0, 0)
                             << QColor(255, 0, 0);
        QTest::newRow("DIA") << VitalSign::DIA << "DIA" << QColor(54, 55, 55)
                             << QColor(128, 128, 128) << QColor(128, 128, 128);
        QTest::newRow("SpO2") << VitalSign::SpO2 << "Sp02" << QColor(0, 255, 0) << QColor(0, 255, 0)
                              << QColor(0, 255, 0);
        QTest::newRow("ETCO2") << VitalSign::ETCO2 << "ETCO2" << QColor(255, 255, 0)
                               << QColor(255, 255, 0) << QColor(255, 255, 0);
    }
    void curvesHaveTheirStyle()
    {
        QFETCH(VitalSign, sign);
        QFETCH(QString, name);
        QFETCH(QColor, outline);
        QFETCH(QColor, fill);
        QFETCH(QColor, line);
        const QCPGraph* curve = addVitalCurve(chart.get(), sign);
        QCOMPARE(curve->name(), name);
        QCOMPARE(curve->pen().color(), line);
        QCOMPARE(curve->scatterStyle().shape(), QCPScatterStyle::ssCircle);
        // The diameter of 6 pixels is also the least spacing that symbolsStaySparseAtEveryZoom
        // asks for, so the two change together.
        QCOMPARE(curve->scatterStyle().size(), 6.0);
        QCOMPARE(curve->scatterStyle().pen().color(), outline);
        QCOMPARE(curve->scatterStyle().brush().color(), fill);
        QCOMPARE(curve->lineStyle(), QCPGraph::lsLine);
    }

    void legendSitsAtItsOffsetAndListsCurvesInOrder()
    {
        addLegend(chart.get());
        chart->replot();
        // An empty legend has exactly its minimum size. Once the curves are in it may grow, but
        // its top left corner must stay at the same offset, as checked again below.
        QCOMPARE(chart->legend->outerRect(),
                 QRect(chart->axisRect()->topLeft() + QPoint(20, 25), QSize(75, 30)));
        addVitalCurve(chart.get(), VitalSign::HR);
        addVitalCurve(chart.get(), VitalSign::SYS);
        addVitalCurve(chart.get(), VitalSign::DIA);
        chart->replot();
        QCOMPARE(chart->toPixmap(10, 10).toImage().pixelColor(1, 1), QColor(Qt::white));
        QCOMPARE(chart->styleSheet(), QString("border:1px solid"));
        QVERIFY(chart->xAxis->grid()->visible() && chart->yAxis->grid()->visible());
        QVERIFY(chart->legend->visible());
        const QRect legend = chart->legend->outerRect();
        QCOMPARE(legend.topLeft(), chart->axisRect()->topLeft() + QPoint(20, 25));
        QVERIFY(legend.width() >= 75 && legend.height() >= 30);
        for (int i = 0; i < chart->legend->itemCount(); ++i)
            QVERIFY(legend.contains(chart->legend->item(i)->outerRect()));
        QStringList names;
        // The cast relies on the legend holding nothing but plottable items, which is so here
        // because its entries come from the curves. Their order is the order of adding.
        for (int i = 0; i < chart->legend->itemCount(); ++i)
            names << static_cast<QCPPlottableLegendItem*>(chart->legend->item(i))
                         ->plottable()
                         ->name();
        QCOMPARE(names, QStringList({"HR", "SYS", "DIA"}));
    }

    // Ticks are 5 s apart, so the hour is 1720 - 1000 = 720 ticks, 720 * 5 = 3600 s. The late
    // range checks that labels far from the start are treated like the first ones.
    void tickerDrawsOnlyTheLabelsThatFit_data()
    {
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("upper");
        QTest::addColumn<bool>("allDrawn");
        QTest::newRow("15 samples") << 0.0 << 15.0 << true;
        QTest::newRow("late 15 samples") << 86385.0 << 86400.0 << true;
        QTest::newRow("an hour") << 1000.0 << 1720.0 << false;
        QTest::newRow("a whole day") << 0.0 << 86400.0 << false;
    }
    void tickerDrawsOnlyTheLabelsThatFit()
    {
        QFETCH(double, lower);
        QFETCH(double, upper);
        QFETCH(bool, allDrawn);
        auto ticker = QSharedPointer<FittingTextTicker>::create(chart->xAxis);
        for (int i = 0; i < 86400; ++i)
            ticker->addTick(i, timeLabel(i * 5));
        chart->xAxis->setTicker(ticker);
        chart->xAxis->setRange(lower, upper);
        chart->replot();

        // Thinning touches what is drawn, not what is stored: the ticker still holds all its ticks
        // after the replot.
        QCOMPARE(ticker->ticks().size(), 86400);
        const QVector<double> drawn = chart->xAxis->tickVector();
        const QVector<QString> labels = chart->xAxis->tickVectorLabels();
        QVERIFY(!drawn.isEmpty());
        // When ticks are left out, each remaining label must still belong to its own tick and not
        // slide to a neighbour.
        for (int i = 0; i < drawn.size(); ++i)
            QCOMPARE(labels[i], timeLabel(qint64(drawn[i]) * 5));
        // The last tick is 86399, so the upper end is capped there. For 86385 to 86400 that gives
        // 86399 - 86385 + 1 = 15, and for 0 to 15 it gives 16.
        const int inRange = int(std::min(std::floor(upper), 86399.0) - std::ceil(lower)) + 1;
        if (allDrawn) {
            QCOMPARE(drawn.size(), inRange);
            return;
        }
        const double labelWidth =
            QFontMetricsF(chart->xAxis->tickLabelFont()).horizontalAdvance("00:00");
        // The labels side by side must fit the width of the axis. The check for at least five
        // keeps thinning from passing by drawing next to nothing.
        QVERIFY2(drawn.size() * labelWidth < chart->axisRect()->width(),
                 qPrintable(QString::number(drawn.size())));
        QVERIFY(drawn.size() >= 5);
    }

    void symbolsStaySparseAtEveryZoom_data()
    {
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("upper");
        QTest::addColumn<bool>("everySample");
        QTest::newRow("the usual 15 samples") << 86385.0 << 86400.0 << true;
        QTest::newRow("a few minutes") << 0.0 << 150.0 << true;
        QTest::newRow("an hour") << 1000.0 << 4600.0 << false;
        QTest::newRow("a whole day") << -0.5 << 86399.5 << false;
    }
    void symbolsStaySparseAtEveryZoom()
    {
        QFETCH(double, lower);
        QFETCH(double, upper);
        QFETCH(bool, everySample);
        QVector<QCPGraphData> day;
        for (int i = 0; i < 86400; ++i)
            day.append(QCPGraphData(i, 60 + i % 40));
        // Two curves, so that the spacing is shown to be set on each graph and not just on the
        // first.
        for (const VitalSign sign : {VitalSign::HR, VitalSign::SYS}) {
            QCPGraph* curve = addVitalCurve(chart.get(), sign);
            // The true says that the points are already sorted by key, which the loop above
            // guarantees.
            curve->data()->set(day, true);
            QVERIFY(curve->adaptiveSampling());
        }
        chart->xAxis->setRange(lower, upper);
        chart->replot();

        const double samplesPerPixel = (upper - lower) / chart->axisRect()->width();
        for (int i = 0; i < chart->graphCount(); ++i) {
            const int skip = chart->graph(i)->scatterSkip();
            if (everySample) {
                QCOMPARE(skip, 0);
                continue;
            }
            // Marked samples stand at least a symbol's width, 6 pixels, apart, and not much more.
            const double pixelsApart = (skip + 1) / samplesPerPixel;
            QVERIFY2(pixelsApart >= 6 && pixelsApart < 7, qPrintable(QString::number(pixelsApart)));
        }
    }

    void valueRangeFollowsAllValues()
    {
        ValueRangeFit fit;
        fit.apply(chart->yAxis);
        // With no value yet the axis still gets a usable range. A single value has no span either,
        // so 80 is centred in a range of 5.
        QCOMPARE(chart->yAxis->range(), QCPRange(0, 5));
        fit.include(80);
        fit.apply(chart->yAxis);
        QCOMPARE(chart->yAxis->range(), QCPRange(77.5, 82.5));
        // Values add up across calls of apply, so the earlier 80 still counts. Zero is a value
        // like others: the span is 0 to 120, and 6 on each side, a twentieth of it, gives -6 to
        // 126.
        for (double value : {120.0, 0.0, 95.0})
            fit.include(value);
        fit.apply(chart->yAxis);
        QCOMPARE(chart->yAxis->range(), QCPRange(-6, 126));
    }

    // A whole day at 1 s puts about a hundred samples on a pixel: a single failed sample is still
    // marked, and spells that meet are drawn as one band in the same grey.
    void failedFeedBandsStayVisibleWhenADayIsShownWhole()
    {
        auto* bands = new FeedFailureBands(chart.get(), 1);
        bands->show({{100, 100, FeedState::Stale},
                     {50000, 50001, FeedState::Missing},
                     {50002, 50002, FeedState::Stale}});
        chart->xAxis->setRange(0, 86400);
        chart->replot();
        // Three spells become two bands, as 50002 follows straight on 50001 although the states
        // differ.
        QCOMPARE(bands->placed().size(), 2);
        // A band reaches half a sample beyond its first and last one. These are the true edges,
        // about 0.03 pixels apart at this zoom, so whatever makes the band visible must happen in
        // the drawing and leave placed() exact.
        QCOMPARE(bands->placed()[1].left(), chart->xAxis->coordToPixel(49999.5));
        QCOMPARE(bands->placed()[1].right(), chart->xAxis->coordToPixel(50002.5));

        const QImage drawn = chart->grab().toImage();
        const int middle = chart->axisRect()->center().y();
        const auto shade = [&](double sample) {
            return drawn.pixelColor(int(std::round(chart->xAxis->coordToPixel(sample))), middle);
        };
        // A sample with no failure stays white, which shows that widening the narrow bands does
        // not spread grey over the chart.
        QCOMPARE(shade(30000), QColor(Qt::white));
        for (const double sample : {100.0, 50001.0}) {
            QVERIFY2(shade(sample).red() < 240 && shade(sample).red() == shade(sample).blue(),
                     qPrintable(shade(sample).name()));
        }
        // Sample 50001 is Missing and 100 is Stale, and both must give the same grey.
        QCOMPARE(shade(50001), shade(100));
    }

private:
    std::unique_ptr<QCustomPlot> chart;
};

QTEST_MAIN(ChartStyleTest)
#include "tst_chartstyle.moc"
