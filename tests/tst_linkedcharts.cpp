// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "charts/chartlink.h"
#include "history/history.h"
#include "record/recordwriter.h"
#include "recordingfixture.h"
#include "tests/recordsamples.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <qcustomplot.h>

namespace {

// Both kinds of window hold this many samples once open() returns, and the expected ranges are
// worked out from it: with 40, the usual view is 25 to 40 while recording and 25 to 38 in the
// history window, and the whole recording is -0.5 to 39.5.
constexpr int samples = 40;

// Builds a monitor file of one header and one row with CRLF line ends. Only the SpO2 value varies,
// so a test can change the second chart's scale while the other readings stay as they are.
QByteArray monitorExport(int spo2)
{
    return "Time,HR,SYS,DIA,PR,SpO2,ETCO2\r\n" +
           QString("15.12.2026 14:00:00,72,120,80,90,%1,35\r\n").arg(spo2).toUtf8();
}

// The plotting area's left and right edges in the window.
QPair<int, int> plotEdges(QCustomPlot* chart)
{
    // The rectangle is in the chart's own coordinates; mapping it to the shared window makes the
    // edges of two charts comparable.
    const QRect area = chart->axisRect()->rect();
    return {chart->mapTo(chart->window(), area.topLeft()).x(),
            chart->mapTo(chart->window(), area.topRight()).x()};
}

// A positive delta zooms in and a negative one zooms out; 120 is one notch. sendEvent delivers the
// event before it returns, so the range can be read right after the call.
void sendWheel(QCustomPlot* chart, int delta)
{
    const QPointF at = chart->axisRect()->center();
    QWheelEvent wheel(at, chart->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(chart, &wheel);
}

// Plays a whole drag from the centre of the plotting area. A negative dx pulls the curve to the
// left, so the axis moves on to later samples.
void drag(QCustomPlot* chart, int dx)
{
    const QPoint from = chart->axisRect()->center();
    const QPoint to = from + QPoint(dx, 0);
    QMouseEvent press(QEvent::MouseButtonPress, from, chart->mapToGlobal(from), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(chart, &press);
    // A move names no button of its own but lists the left one as held; without that the chart
    // would see a plain hover and not a drag.
    QMouseEvent move(QEvent::MouseMove, to, chart->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(chart, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, chart->mapToGlobal(to), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(chart, &release);
}

} // namespace

// Both charts of the recording and of the history window read as one time axis.
class LinkedChartsTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each data row. The history object goes before the window it was set up in, and
    // first and second point to nothing usable until the next open().
    void cleanup()
    {
        history.reset();
        historyWindow.reset();
        recording.reset();
    }

    void plotAreasAreAligned_data() { windows(); }
    void plotAreasAreAligned()
    {
        QFETCH(bool, inHistory);
        open(inHistory);
        // The first chart's labels reach 120, the second's stop below 100: on their own their
        // plotting areas would start at different places.
        QVERIFY(first->yAxis->range().upper >= 100 && second->yAxis->range().upper < 100);
        QTRY_COMPARE(plotEdges(first), plotEdges(second));
        // Two collapsed areas would have equal edges too, so the comparison counts only with a
        // real width.
        QVERIFY(first->axisRect()->width() > 800);

        // The rest feeds a new reading through the monitor file, which the history window does not
        // have.
        if (inHistory)
            return;
        // A new sample widens the second chart's labels; both areas move together.
        QFile file(recording->monitorFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(monitorExport(1000));
        file.close();
        recording->ui->update_plot_data();
        recording->ui->update_plot_data();
        // Shows that the wide value has reached the scale; otherwise the next comparison could
        // pass with the old labels.
        QVERIFY(second->yAxis->range().upper >= 1000);
        QTRY_COMPARE(plotEdges(first), plotEdges(second));
    }

    void draggingOrZoomingEitherMovesBoth_data() { windows(); }
    void draggingOrZoomingEitherMovesBoth()
    {
        QFETCH(bool, inHistory);
        open(inHistory);
        const QCPRange before = first->xAxis->range();
        // Equal ranges do not prove that the other chart was painted again, so its replots are
        // counted, from before the drag on. The check retries because a replot may be queued.
        QSignalSpy secondRedrawn(second, &QCustomPlot::afterReplot);
        drag(first, -200);
        QVERIFY(first->xAxis->range().lower > before.lower);
        QCOMPARE(second->xAxis->range(), first->xAxis->range());
        QTRY_VERIFY(!secondRedrawn.isEmpty());

        QSignalSpy firstRedrawn(first, &QCustomPlot::afterReplot);
        // The other direction: the second chart is turned and the first must follow.
        sendWheel(second, -120);
        QVERIFY(second->xAxis->range().size() > before.size());
        QCOMPARE(first->xAxis->range(), second->xAxis->range());
        QTRY_VERIFY(!firstRedrawn.isEmpty());
    }

    void doubleClickShowsTheWholeRecordingAndBack_data() { windows(); }
    void doubleClickShowsTheWholeRecordingAndBack()
    {
        QFETCH(bool, inHistory);
        open(inHistory);
        const QCPRange usual = first->xAxis->range();
        // For 40 samples this is -0.5 to 39.5, half a step beyond the indices 0 and 39.
        const QCPRange whole(-0.5, samples - 0.5);
        QCOMPARE(wholeRecordingRange(samples), whole);

        // The first double-click goes to one chart and the next to the other, so the switch
        // between the two views has to be shared by both.
        QTest::mouseDClick(second, Qt::LeftButton, {}, second->axisRect()->center());
        QCOMPARE(first->xAxis->range(), whole);
        QCOMPARE(second->xAxis->range(), whole);
        QTest::mouseDClick(first, Qt::LeftButton, {}, first->axisRect()->center());
        QCOMPARE(first->xAxis->range(), usual);
        QCOMPARE(second->xAxis->range(), usual);

        // Zoomed in, a double-click shows the whole recording again, not the usual view.
        sendWheel(first, 120);
        QTest::mouseDClick(first, Qt::LeftButton, {}, first->axisRect()->center());
        QCOMPARE(second->xAxis->range(), whole);
        if (inHistory)
            return;
        // The next tick slides the range as always: the newest fifteen samples.
        recording->ui->update_plot_data();
        // With the 41st sample the range is 26 to 41, although the whole recording was shown just
        // before.
        QCOMPARE(first->xAxis->range(), QCPRange(samples + 1 - 15, samples + 1));
        QCOMPARE(second->xAxis->range(), first->xAxis->range());
    }

private:
    static void windows()
    {
        QTest::addColumn<bool>("inHistory");
        QTest::newRow("recording") << false;
        QTest::newRow("history") << true;
    }

    // Fills first and second from either window and leaves both charts on their usual view, which
    // the tests take as their starting point.
    void open(bool inHistory)
    {
        if (inHistory) {
            QVERIFY(dir.isValid());
            const QString path = dir.filePath("20261216-013302.csv");
            OperationRecord record = longRecord(samples, 0);
            // A constant 120 gives the first chart labels of three digits.
            record.HR.fill(120);
            // The second chart's labels, with the range's margin, stay below 100.
            record.SpO2.fill(90);
            QVERIFY(writeFile(path, writeRecord(record)));
            historyWindow = std::make_unique<QMainWindow>();
            history = std::make_unique<Ui_History>();
            QVERIFY(history->setupUi(historyWindow.get(), path));
            historyWindow->show();
            QVERIFY(QTest::qWaitForWindowExposed(historyWindow.get()));
            first = history->Graph_1;
            second = history->Graph_2;
            // This view ends two before the sample count, at 38, while the recording's ends at the
            // count itself.
            QCOMPARE(first->xAxis->range(), QCPRange(samples - 15, samples - 2));
            return;
        }
        recording = std::make_unique<RecordingFixture>();
        QVERIFY(recording->open("5"));
        QFile file(recording->monitorFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(monitorExport(90));
        file.close();
        QTest::mouseClick(recording->window->findChild<QPushButton*>("Start"), Qt::LeftButton);
        // Ticks are called directly instead of waiting for the timer. The loop looks at the
        // samples stored and not at the calls made, so one taken by the start itself would count
        // too.
        while (recording->ui->time_short.size() < samples)
            recording->ui->update_plot_data();
        first = recording->ui->Graph_1;
        second = recording->ui->Graph_2;
        QCOMPARE(first->xAxis->range(), QCPRange(samples - 15, samples));
    }

    QTemporaryDir dir;
    std::unique_ptr<QMainWindow> historyWindow;
    std::unique_ptr<Ui_History> history;
    std::unique_ptr<RecordingFixture> recording;
    // Borrowed from the window that is open; never deleted here.
    QCustomPlot* first = nullptr;
    QCustomPlot* second = nullptr;
};

QTEST_MAIN(LinkedChartsTest)
#include "tst_linkedcharts.moc"
