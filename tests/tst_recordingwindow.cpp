// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "charts/recordmarks.h"
#include "record/fluidbalance.h"
#include "record/recordclock.h"
#include "record/recordsupplement.h"
#include "record/recordwriter.h"
#include "record/timelabels.h"
#include "recordingfixture.h"
#include "recovery/recoverycopy.h"
#include "session/clock.h"
#include "shell/base.h"

#include <QCheckBox>
#include <QDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <qcustomplot.h>

#include <cmath>

namespace {

// A new export starts with a byte-order mark; a header written again later has none.
const QByteArray header = "Time,HR,SYS,DIA,PR,SpO2,ETCO2,AWRR\r\n";
const QByteArray newExport = "\xEF\xBB\xBF" + header;

// One monitor line in the header's column order. The time, PR (90) and AWRR (12) are the same in
// every line, as the tests compare neither the monitor's own time nor these two columns.
// sampleLine(72, 120, 80, 98, 35) gives "15.12.2026 14:00:00,72,120,80,90,98,35,12", so the SpO2
// argument lands after the fixed 90.
QByteArray sampleLine(int hr, int sys, int dia, int spo2, int etco2)
{
    return QString("15.12.2026 14:00:00,%1,%2,%3,90,%4,%5,12\r\n")
        .arg(hr)
        .arg(sys)
        .arg(dia)
        .arg(spo2)
        .arg(etco2)
        .toUtf8();
}

} // namespace

// Drives the recording window as a user would, through its buttons, menus, shortcuts and table
// cells, and checks what it records, draws and exports. A test writes the monitor's file, presses
// Start and then calls update_plot_data() itself in place of waiting for the timer. A tick first
// records the reading held since the tick before and then reads the file anew, so a line written
// now shows up in the series one tick later. Most expected values below follow from that order.
class RecordingWindowTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and every data row, so each begins with a newly opened
    // window that has recorded nothing. A test needing another sampling period calls open() again,
    // which replaces window and ui.
    void init()
    {
        fixture = std::make_unique<RecordingFixture>();
        // The launcher stands in for starting another process: it counts the request and reports
        // success. That keeps the test program itself running when New is pressed.
        setRestartLauncher([this](const ProgramLaunch&) {
            ++restarts;
            return true;
        });
        // One test object serves all the functions, so the member's initializer counts for the
        // first of them alone. Without this line a restart counted in one test would carry over
        // into the next.
        restarts = 0;
        open("5");
    }
    void cleanup()
    {
        // A test's own clock reads a local variable of that test, which has ended by now. The
        // clock is therefore put back before the fixture goes, so that nothing asked for the time
        // during the teardown reaches the dead variable.
        setClock({});
        fixture.reset();
    }

    // One row for each button of the top row's first four columns; the name is the object name the
    // button is found by, apart from the text it shows. They differ for "New", whose text is
    // "Nový".
    void buildsTheLayout_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("styleSheet");
        QTest::addColumn<int>("column");
        QTest::newRow("Start") << "Start"
                               << "Start"
                               << "background-color:green" << 0;
        QTest::newRow("Stop") << "Stop"
                              << "Stop"
                              << "background-color:red" << 1;
        QTest::newRow("New") << "New"
                             << "Nový"
                             << "background-color:blue" << 2;
        QTest::newRow("Export") << "Export"
                                << "Export"
                                << "background-color:yellow" << 3;
    }
    void buildsTheLayout()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, styleSheet);
        QFETCH(int, column);
        auto* button = window->findChild<QPushButton*>(name);
        QVERIFY(button);
        QCOMPARE(button->text(), text);
        QCOMPARE(button->styleSheet(), styleSheet);
        QCOMPARE(button->minimumHeight(), 40);
        // Positions are row, column, row span and column span, as position() returns them.
        QCOMPARE(position(button), QVector<int>({0, column, 1, 1}));

        // From here on the checks don't depend on the data row; they are repeated for each of the
        // four buttons.
        QCOMPARE(window->objectName(), QString("MainWindow"));
        QCOMPARE(window->windowTitle(), QString("Velmora"));
        QCOMPARE(window->size(), QSize(1300, 600));
        QCOMPARE(window->minimumSize(), QSize(1300, 600));
        QCOMPARE(window->maximumSize(), QSize(1300, 600));
        QCOMPARE(window->styleSheet(), QString("background-color:white"));
        QCOMPARE(window->centralWidget()->objectName(), QString("centralwidget"));
        QCOMPARE(window->centralWidget()->styleSheet(), QString("color:black;font-weight:bold"));
        auto* time = window->findChild<QLabel*>("Time");
        // The clock as the window opened, a moment ago: the minute before this one, at a turn.
        const QTime now = QTime::currentTime();
        QVERIFY2(QStringList({now.toString("HH:mm"), now.addSecs(-60).toString("HH:mm")})
                     .contains(time->text()),
                 qPrintable(time->text()));
        QCOMPARE(time->styleSheet(), QString("font-weight:bold;font:46px"));
        QCOMPARE(time->alignment(), Qt::AlignCenter);
        QCOMPARE(position(time), QVector<int>({0, 5, 1, 1}));
        // The charts span columns 0 to 4, under the four buttons and the signing button. Column 5
        // is left for the clock with the two tables below it, so each table stands beside the
        // chart of its row. A column added to the button row has to be reflected in these spans.
        QCOMPARE(position(window->findChild<QCustomPlot*>("Graph_1")), QVector<int>({1, 0, 1, 5}));
        QCOMPARE(position(window->findChild<QCustomPlot*>("Graph_2")), QVector<int>({2, 0, 1, 5}));
        QCOMPARE(position(window->findChild<QTableWidget*>("Table_1")), QVector<int>({1, 5, 1, 1}));
        QCOMPARE(position(window->findChild<QTableWidget*>("Table_2")), QVector<int>({2, 5, 1, 1}));
    }

    // "Podepsat záznam" signs what an Export wrote, so it waits for one.
    void signingWaitsForAnExport()
    {
        auto* sign = window->findChild<QPushButton*>("Sign");
        QVERIFY(sign);
        QCOMPARE(sign->text(), QString("Podepsat záznam"));
        QCOMPARE(position(sign), QVector<int>({0, 4, 1, 1}));
        QVERIFY(!sign->isEnabled());
        writeMonitor(newExport + sampleLine(72, 120, 80, 98, 35));
        click("Start");
        // One tick, so that the export has a sample besides the zero at the start.
        ui->update_plot_data();
        click("Stop");
        // Having samples and being stopped is not enough; the button waits for the export itself.
        // The path checked below has to name a file that exists, not just be set.
        QVERIFY(!sign->isEnabled());
        click("Export");
        QVERIFY(sign->isEnabled());
        QVERIFY(QFile::exists(ui->exportedPath));
        // Without signing settings it says what is missing and signs nothing.
        QString told;
        // The report is caught here, so the test can read its message. Its first argument is left
        // out of the check, which goes by the text and by the absence of a PDF.
        ui->reportSigning = [&told](bool, const QString& message) { told = message; };
        click("Sign");
        QVERIFY2(told.contains("Podepisování není nastaveno"), qPrintable(told));
        QCOMPARE(QDir("Export").entryList({"*.pdf"}, QDir::Files), QStringList());
    }

    // Stop and Export have to bear being pressed before there is a recording. The timer pointer is
    // still null then and the charts have no curves, so neither handler may count on them.
    void stopBeforeStartDoesNothing()
    {
        click("Stop");
        click("Export");
        QVERIFY(!ui->started);
        QVERIFY(!ui->timer);
        // The label of the first sample is there before any Start; the first tick adds the second
        // label.
        QCOMPARE(ui->time_short, QStringList{"00:00"});
        QCOMPARE(ui->Graph_1->graphCount(), 0);
    }

    void firstStartShowsZeroAtStartAndHoldsTheReading()
    {
        writeMonitor(newExport + sampleLine(72, 120, 80, 98, 35));
        click("Start");
        QVERIFY(ui->started);
        QVERIFY(ui->timer->isActive());
        // The period is given in seconds and the timer runs in milliseconds: "5" becomes 5000.
        QCOMPARE(ui->timer->interval(), 5000);
        QCOMPARE(ui->stringaxis->range(), QCPRange(0, 15));
        QCOMPARE(ui->stringaxis_2->range(), QCPRange(0, 15));
        // The axis has no tick labels yet although the first sample exists. They arrive with the
        // first tick, after which there is one for every sample, the first included.
        QVERIFY(ui->xdict->ticks().isEmpty());
        QCOMPARE(legendNames(ui->Graph_1), QStringList({"HR", "SYS", "DIA"}));
        // The legend text "Sp02" has a digit zero where "ETCO2" has the letter O. The comparison
        // is exact, so the spelling must be kept here as long as the chart uses it.
        QCOMPARE(legendNames(ui->Graph_2), QStringList({"Sp02", "ETCO2"}));
        QCOMPARE(ui->HR_line->name(), QString("HR"));
        QCOMPARE(ui->SpO2_line->parentPlot(), ui->Graph_2);
        // Each of the five series starts with a 0 at 00:00. The file's reading is only held so far
        // and becomes sample 1 at the first tick.
        QCOMPARE(series(), QVector<QVector<int>>(5, {0}));
        QCOMPARE(curveValues(ui->HR_line), QVector<int>{0});
        QCOMPARE(held(), QVector<int>({72, 120, 80, 98, 35}));
    }

    // The rows cover the edges of the visible range, which is 15 samples wide. Up to 15 labels it
    // starts at 0; from the 16th it moves along by one per tick, its lower end being the number of
    // labels less 15.
    void ticksExtendLabelsTicksAndRange_data()
    {
        QTest::addColumn<QString>("period");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<QString>("lastLabel");
        QTest::addColumn<double>("rangeLower");
        QTest::newRow("5 s, 3 ticks") << "5" << 3 << "00:15" << 0.0;
        QTest::newRow("7 s, 9th tick") << "7" << 9 << "01:03" << 0.0;
        QTest::newRow("14 labels") << "5" << 13 << "01:05" << 0.0;
        QTest::newRow("15 labels") << "5" << 14 << "01:10" << 0.0;
        QTest::newRow("16 labels") << "5" << 15 << "01:15" << 1.0;
        // 720 ticks of 5 s are 3600 s, where the label, minutes and seconds within the hour,
        // starts again at "00:00". With 721 labels the range begins at 721 - 15 = 706. The spaces
        // around the 5 check that the period is accepted untrimmed.
        QTest::newRow("720 ticks of 5 s wrap") << " 5 " << 720 << "00:00" << 706.0;
    }
    void ticksExtendLabelsTicksAndRange()
    {
        QFETCH(QString, period);
        QFETCH(int, ticks);
        QFETCH(QString, lastLabel);
        QFETCH(double, rangeLower);
        // Replaces the window opened by init(), whose period is 5 s.
        open(period);
        writeMonitor(newExport + sampleLine(72, 120, 80, 98, 35));
        click("Start");
        for (int i = 0; i < ticks; ++i)
            ui->update_plot_data();

        // The zero sample at the start comes on top of the ticks, so 15 ticks make 16 samples and
        // the last has index 15.
        const int n = ticks + 1;
        const int seconds = period.trimmed().toInt();
        QCOMPARE(ui->time_short.size(), n);
        // The long time counts on in seconds past the hour, while the label beside it wraps. For
        // the 720 ticks it is 3600 with a label of "00:00".
        QCOMPARE(ui->time_long.last(), qint64(ticks) * seconds);
        QCOMPARE(ui->time_short.last(), lastLabel);
        // The pattern fits periods of a single digit only; a row with a longer period would need
        // its label built differently.
        QCOMPARE(ui->time_short[1], QString("00:0%1").arg(seconds));
        QCOMPARE(ui->xdict->ticks().size(), n);
        // The ticks are keyed by sample index and not by seconds. The index is also the curves'
        // key, which is why labels that repeat after an hour don't collide.
        QCOMPARE(ui->xdict->ticks().value(n - 1), lastLabel);
        QCOMPARE(ui->xdict->ticks().value(0), QString("00:00"));
        // Both axes have to hold the very same ticker object, so that one set of labels serves the
        // two charts and they can't drift apart.
        QCOMPARE(ui->stringaxis->ticker(), ui->stringaxis_2->ticker());
        QCOMPARE(ui->stringaxis->range(), QCPRange(rangeLower, rangeLower + 15));
        QCOMPARE(ui->stringaxis_2->range(), QCPRange(rangeLower, rangeLower + 15));
        for (const QVector<int>& values : series())
            QCOMPARE(values.size(), n);
        QCOMPARE(ui->ETCO2_line->dataCount(), n);
        QVERIFY(ui->timer->isActive());
    }

    // Start holds 72. The first tick records 72 and reads 73, the second records 73 and reads 74,
    // so the series is 0, 72, 73 while 74 is still held. Reading before recording would give 0,
    // 73, 74 and fail here.
    void eachSampleHoldsTheReadingOfTheTickBefore()
    {
        writeMonitor(newExport + sampleLine(72, 120, 80, 98, 35));
        click("Start");
        writeMonitor(newExport + sampleLine(73, 121, 81, 97, 36));
        ui->update_plot_data();
        // The line is appended, so the file now holds two samples; the last line is the one that
        // counts.
        appendMonitor(sampleLine(74, 122, 82, 96, 37));
        ui->update_plot_data();

        QCOMPARE(ui->HR_data, QVector<int>({0, 72, 73}));
        QCOMPARE(ui->SYS_data, QVector<int>({0, 120, 121}));
        QCOMPARE(ui->DIA_data, QVector<int>({0, 80, 81}));
        QCOMPARE(ui->SPo2_data, QVector<int>({0, 98, 97}));
        QCOMPARE(ui->ETCO2_data, QVector<int>({0, 35, 36}));
        QCOMPARE(curveValues(ui->HR_line), ui->HR_data);
        QCOMPARE(curveValues(ui->SpO2_line), ui->SPo2_data);
        QCOMPARE(curveValues(ui->ETCO2_line), ui->ETCO2_data);
        QCOMPARE(curveValues(ui->SYS_line), ui->SYS_data);
        QCOMPARE(curveValues(ui->DIA_line), ui->DIA_data);
        QCOMPARE(held(), QVector<int>({74, 122, 82, 96, 37}));
        // The first sample's zeros are missing values, which the range does not reach down to.
        QCOMPARE(ui->Graph_1->yAxis->range(), QCPRange(69.55, 123.45));
        // The range leaves 5 % of the values' span free at either end. Here the lowest value is 35
        // and the highest 98, a span of 63 and a margin of 3.15, which gives 31.85 to 101.15. The
        // top chart has 72 to 121, a span of 49 and a margin of 2.45.
        QCOMPARE(ui->Graph_2->yAxis->range(), QCPRange(31.85, 101.15));
        // The lowest and the highest values' symbols stand whole inside the plotting area, on
        // neither its frame nor an axis line; the grab shows the symbol's colour there.
        for (QCustomPlot* chart : {ui->Graph_1, ui->Graph_2}) {
            const QImage grab = chart->grab().toImage();
            const QRect area = chart->axisRect()->rect();
            for (int curve = 0; curve < chart->graphCount(); ++curve) {
                const QCPGraph* graph = chart->graph(curve);
                const double radius = graph->scatterStyle().size() / 2;
                for (auto point = graph->data()->constBegin(); point != graph->data()->constEnd();
                     ++point) {
                    // A gap has no symbol to look for, and a NaN has no pixel position.
                    if (std::isnan(point->value))
                        continue;
                    const QPointF at(chart->xAxis->coordToPixel(point->key),
                                     chart->yAxis->coordToPixel(point->value));
                    // Pixel rows count downwards, so the symbol's upper edge is its centre less
                    // the radius and has to lie below the area's top. The comparisons are strict,
                    // as touching the frame is not allowed either.
                    QVERIFY(at.y() - radius > area.top() && at.y() + radius < area.bottom());
                    QCOMPARE(grab.pixelColor(at.toPoint()).rgb(),
                             graph->scatterStyle().brush().color().rgb());
                }
            }
        }
    }

    // A file with a header and no samples doesn't keep the first Start from running. The first
    // tick still records its sample and then, finding the header alone, pauses. Another Start once
    // a line has arrived goes on from there.
    void headerOnlyAtFirstStartStillStarts()
    {
        writeMonitor(newExport);
        click("Start");
        QVERIFY(ui->started);
        QVERIFY(ui->timer->isActive());
        QCOMPARE(held(), QVector<int>(5, 0));

        ui->update_plot_data();
        // The second zero is the held value of a Start that found no reading. It is recorded
        // before the tick looks at the file again, so a pausing tick still adds its sample.
        QCOMPARE(ui->HR_data, QVector<int>({0, 0}));
        QCOMPARE(ui->HR_line->dataCount(), 2);
        QVERIFY(!ui->timer->isActive());

        appendMonitor(sampleLine(72, 120, 80, 98, 35));
        click("Start");
        QVERIFY(ui->timer->isActive());
        ui->update_plot_data();
        QCOMPARE(ui->HR_data, QVector<int>({0, 0, 72}));
        // The pause leaves no trace in the times: the sample after it comes 5 s after the last
        // one, as it would have without a pause.
        QCOMPARE(ui->time_short, QStringList({"00:00", "00:05", "00:10"}));
    }

    void tickFindingOnlyAHeaderDrawsItsSampleThenPauses()
    {
        writeMonitor(newExport + sampleLine(72, 120, 80, 98, 35));
        click("Start");
        // The header comes after a sample and is now the last line, so the file counts as holding
        // no current reading, although the older line is still in it.
        appendMonitor(header);
        ui->update_plot_data();
        // The 72 held from Start is recorded in full before the pause. What is held afterwards is
        // zeros, so the old reading can't be recorded a second time on resuming.
        QCOMPARE(ui->HR_data, QVector<int>({0, 72}));
        QCOMPARE(curveValues(ui->DIA_line), QVector<int>({0, 80}));
        QVERIFY(!ui->timer->isActive());
        QCOMPARE(held(), QVector<int>(5, 0));
    }

    void pauseAndResumeLeaveNoGap()
    {
        writeMonitor(newExport + sampleLine(72, 120, 80, 98, 35));
        click("Start");
        ui->update_plot_data();
        click("Stop");
        QVERIFY(!ui->timer->isActive());
        // A second Stop must leave the recording paused; the button doesn't toggle.
        click("Stop");
        QVERIFY(!ui->timer->isActive());

        writeMonitor(newExport + sampleLine(60, 110, 70, 95, 30));
        click("Start");
        QVERIFY(ui->timer->isActive());
        // Resuming reads the file at once and drops the reading held before the pause. Without
        // that the next sample would be the old 72 and not 60.
        QCOMPARE(held(), QVector<int>({60, 110, 70, 95, 30}));
        ui->update_plot_data();
        QCOMPARE(ui->time_short, QStringList({"00:00", "00:05", "00:10"}));
        QCOMPARE(ui->HR_data, QVector<int>({0, 72, 60}));
    }

    // Differs from the first Start, which runs on a file with a header alone. A resumed recording
    // stays paused there, and no sample is added by the attempt.
    void resumeOnAHeaderOnlyFileStaysPaused()
    {
        writeMonitor(newExport + sampleLine(72, 120, 80, 98, 35));
        click("Start");
        ui->update_plot_data();
        click("Stop");
        writeMonitor(newExport);
        click("Start");
        QVERIFY(!ui->timer->isActive());
        QCOMPARE(held(), QVector<int>(5, 0));
        QCOMPARE(ui->time_short.size(), 2);
    }

    // Pressing Start again only refreshes the held reading. The counts stay at 2, and the legend
    // check makes sure that no second set of curves is added to the chart.
    void startWhileRunningAddsNoSample()
    {
        writeMonitor(newExport + sampleLine(72, 120, 80, 98, 35));
        click("Start");
        ui->update_plot_data();
        appendMonitor(sampleLine(61, 111, 71, 94, 31));
        click("Start");
        QVERIFY(ui->timer->isActive());
        QCOMPARE(ui->time_short.size(), 2);
        QCOMPARE(ui->HR_data.size(), 2);
        QCOMPARE(ui->HR_line->dataCount(), 2);
        QCOMPARE(held(), QVector<int>({61, 111, 71, 94, 31}));
        QCOMPARE(legendNames(ui->Graph_1), QStringList({"HR", "SYS", "DIA"}));
    }

    // States of the file that give no reading but, unlike a header standing alone, must not pause
    // the recording.
    void missingOrBrokenMonitorFileKeepsRecordingZeros_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("missing") << false << QByteArray();
        QTest::newRow("empty") << true << QByteArray();
        // The line breaks off inside SYS and has no line end, as when the monitor is still
        // writing. Neither the cut "1" nor the complete 72 before it may be recorded.
        QTest::newRow("half-written line") << true << header + "15.12.2026 14:00:00,72,1";
        QTest::newRow("garbage") << true << QByteArray("\x01\x02,x,y,z,,,\n");
    }
    void missingOrBrokenMonitorFileKeepsRecordingZeros()
    {
        QFETCH(bool, exists);
        QFETCH(QByteArray, contents);
        if (exists)
            writeMonitor(contents);
        click("Start");
        ui->update_plot_data();
        ui->update_plot_data();
        // The recording goes on and keeps adding zeros, so the times stay right and the readings
        // come back by themselves once the file can be read again.
        QVERIFY(ui->timer->isActive());
        QCOMPARE(series(), QVector<QVector<int>>(5, {0, 0, 0}));
        QCOMPARE(ui->time_short.size(), 3);
    }

    // A value of 0 in the record means that it is missing. On the curve it becomes a NaN point:
    // the series and the curve keep the same number of points, the line is broken there, and the
    // range is fitted to the other values.
    void missingValuesAreGapsTheRangeFitPassesOver()
    {
        writeMonitor(newExport + sampleLine(72, 120, 80, 98, 35));
        click("Start");
        ui->update_plot_data();
        // The monitor sends "-" for DIA: the record holds 0.
        appendMonitor("15.12.2026 14:00:05,75,125,-,90,97,36,12\r\n");
        ui->update_plot_data();
        ui->update_plot_data();
        // The "-" is read at the second tick and recorded at the third. The second 80 comes from
        // the first tick, which read the unchanged file again.
        QCOMPARE(ui->DIA_data, QVector<int>({0, 80, 80, 0}));
        QCOMPARE(ui->DIA_line->dataCount(), 4);
        QVERIFY(std::isnan(ui->DIA_line->data()->at(0)->value));
        QCOMPARE(ui->DIA_line->data()->at(2)->value, 80.0);
        QVERIFY(std::isnan(ui->DIA_line->data()->at(3)->value));
        QVERIFY(std::isnan(ui->HR_line->data()->at(0)->value));
        // The lowest value is 72 and the highest 125, so the margin is 5 % of 53, or 2.65. Had the
        // missing DIA counted as 0, the range would reach below zero.
        QCOMPARE(ui->Graph_1->yAxis->range(), QCPRange(69.35, 127.65));
        QCOMPARE(ui->Graph_2->yAxis->range(), QCPRange(31.85, 101.15));
    }

    void samplesOfAFailedFeedAreBandedWithTheirState()
    {
        // No monitor file has been written at this point, so Start and the two ticks after it find
        // none. The third tick reads the new file but still records the zeros held from before,
        // which makes sample 3 the last of the band.
        click("Start");
        ui->update_plot_data();
        ui->update_plot_data();
        writeMonitor(newExport + sampleLine(72, 120, 80, 98, 35));
        ui->update_plot_data();
        ui->update_plot_data();
        for (QCustomPlot* chart : {ui->Graph_1, ui->Graph_2}) {
            auto* bands = chart->findChild<FeedFailureBands*>();
            QVERIFY(bands);
            // The bands lie on a layer under the curves, so that they don't cover them.
            QVERIFY(bands->layer()->index() < chart->layer("main")->index());
            // The range is set to show all five samples, 0 to 4. The bands' places are worked out
            // while drawing, so the replot has to come before placed() is read.
            chart->xAxis->setRange(0, 4);
            chart->replot();
            // Samples 1 to 3 hold readings of the missing file.
            QCOMPARE(bands->placed().size(), 1);
            QCOMPARE(bands->placed()[0].left(), chart->xAxis->coordToPixel(0.5));
            QCOMPARE(bands->placed()[0].right(), chart->xAxis->coordToPixel(3.5));
            QCOMPARE(bands->placed()[0].height(), double(chart->axisRect()->height()));

            const QPoint inside(int(chart->xAxis->coordToPixel(2)),
                                chart->axisRect()->center().y());
            // The tooltip event is sent directly, so the test depends neither on the mouse pointer
            // nor on the hover delay.
            QHelpEvent help(QEvent::ToolTip, inside, chart->mapToGlobal(inside));
            QApplication::sendEvent(chart, &help);
            QCOMPARE(QToolTip::text(), QString("Soubor monitoru chyběl – zaznamenány nuly"));
            // Without this the text from the first chart could still be showing and satisfy the
            // check for the second.
            QToolTip::hideText();
        }
    }

    void eventButtonSitsOverTheTopChartsPlottingArea()
    {
        auto* button = window->findChild<QPushButton*>("Event");
        QVERIFY(button);
        QCOMPARE(button->text(), QString("Událost"));
        QCOMPARE(button->parentWidget(), ui->Graph_1);
        QVERIFY(button->isVisible());
        // The button lies over the chart widget but ends above the plotting area, so it hides no
        // curve.
        QVERIFY(button->geometry().bottom() < ui->Graph_1->axisRect()->top());
        QVERIFY(button->geometry().left() >= 0);
        QStringList moments;
        for (QAction* action : button->menu()->actions())
            moments << action->text();
        QCOMPARE(moments, QStringList({"Indukce", "Intubace", "Začátek výkonu", "Konec výkonu",
                                       "Extubace", "Předání pacienta", "Jiná…", "",
                                       "Krevní ztráta…", "Diuréza…", "Jiná ztráta…"}));
    }

    void eventsAreMarkedByShortcutOnBothChartsAndRemovedFromTheirMarker()
    {
        writeMonitor(newExport + sampleLine(72, 120, 80, 98, 35));
        // Shortcuts work in an active window only, so the keys wait until it is one.
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_1, Qt::ControlModifier);
        // An event needs a running or paused recording to be placed in; before the first Start the
        // shortcut is ignored.
        QVERIFY(ui->session.events().isEmpty());

        click("Start");
        ui->update_plot_data();
        ui->update_plot_data();
        // The shortcut has to work while a table has the focus, as it does after a drug was
        // entered. The digit is the moment's place in the menu: 2 is "Intubace", 6 is "Předání
        // pacienta".
        ui->Table_1->setFocus();
        QTest::keyClick(ui->Table_1, Qt::Key_2, Qt::ControlModifier);
        click("Stop");
        // The recording is paused here, and the event is still taken. Both events belong to sample
        // 2, at 10 s.
        QTest::keyClick(ui->Table_1, Qt::Key_6, Qt::ControlModifier);
        QCOMPARE(ui->session.events().size(), 2);
        QCOMPARE(ui->session.events()[0].name, QString("Intubace"));
        QCOMPARE(ui->session.events()[0].stamp.elapsedSeconds, 10);
        QCOMPARE(ui->session.events()[1].name, QString("Předání pacienta"));
        for (QCustomPlot* chart : {ui->Graph_1, ui->Graph_2})
            QCOMPARE(labels(chart), QStringList({"Intubace", "Předání pacienta"}));

        // The bottom chart's marker offers its removal, with its time.
        QMenu* menu = markerMenu(ui->Graph_2, 2);
        QVERIFY(menu);
        QAction* title = menu->findChild<QAction*>("eventMenuTitle");
        // The title is a disabled action that only tells which event the menu belongs to. The
        // trailing part of its text is the clock time, which depends on when the test runs.
        QVERIFY(title->text().startsWith("Předání pacienta (0:00:10, "));
        QVERIFY(!title->isEnabled());
        // It asks first, naming the event and its clock time; kept when the answer is no.
        const QString clock =
            clockText(ui->session.events()[1].stamp.clockTime, ui->session.utcOffsetSeconds());
        // The first round answers No, with the menu opened above, and both events stay. The second
        // round opens the menu afresh, answers Yes, and one is left.
        for (const bool removed : {false, true}) {
            if (removed)
                QVERIFY((menu = markerMenu(ui->Graph_2, 2)));
            menu->findChild<QAction*>("removeEvent")->trigger();
            QMessageBox* question = nullptr;
            // The question appears without blocking trigger(), so the test waits for it, and
            // further down for its disappearance, before it looks at the events.
            QTRY_VERIFY((question = ui->centralwidget->window()->findChild<QMessageBox*>(
                             "confirmRemoveEvent")));
            QCOMPARE(question->text(), "Opravdu odstranit událost Předání pacienta " + clock + "?");
            question->button(removed ? QMessageBox::Yes : QMessageBox::No)->click();
            QTRY_VERIFY(
                !ui->centralwidget->window()->findChild<QMessageBox*>("confirmRemoveEvent"));
            QCOMPARE(ui->session.events().size(), removed ? 1 : 2);
        }
        // A removed event is moved to a list of its own and not dropped, so the session can still
        // account for it.
        QCOMPARE(ui->session.removedEvents().size(), 1);
        for (QCustomPlot* chart : {ui->Graph_1, ui->Graph_2})
            QCOMPARE(labels(chart), QStringList({"Intubace"}));

        // Elsewhere the chart's menu offers the moments.
        emit ui->Graph_1->customContextMenuRequested(ui->Graph_1->axisRect()->topRight() +
                                                     QPoint(-5, 40));
        QMenu* moments = nullptr;
        // Menus shown earlier may still be children of the chart under the same name. The visible
        // one is taken, as its actions belong to this request.
        for (QMenu* shown : ui->Graph_1->findChildren<QMenu*>("chartMenu"))
            moments = shown->isVisible() ? shown : moments;
        QVERIFY(moments);
        moments->findChild<QAction*>("moment5")->trigger();
        QCOMPARE(ui->session.events().last().name, QString("Extubace"));
    }

    // The charts' menu marks samples as artefacts through its dialog: their values leave the curve
    // for hollow points, which the range fit passes over, and the menu over them withdraws the
    // mark, kept with its withdrawal.
    void theChartMenuMarksAndWithdrawsArtefacts()
    {
        writeMonitor(newExport + sampleLine(72, 120, 80, 98, 35));
        click("Start");
        writeMonitor(newExport + sampleLine(73, 300, 81, 97, 36));
        ui->update_plot_data();
        appendMonitor(sampleLine(74, 122, 82, 96, 37));
        ui->update_plot_data();
        ui->update_plot_data();
        // The 300 is read at the first tick and recorded at the second, hence sample 2. It
        // stretches the range, which is how the test later sees whether the fit counts it.
        QCOMPARE(ui->SYS_line->data()->at(2)->value, 300.0);
        QVERIFY(ui->Graph_1->yAxis->range().upper > 300);

        QMenu* menu = chartMenuAt(ui->Graph_1, 2);
        QVERIFY(menu);
        // Nothing is marked yet, so the menu has nothing to withdraw.
        QVERIFY(!menu->findChild<QAction*>("withdrawArtefact"));
        menu->findChild<QAction*>("markArtefact")->trigger();
        // Triggering an action from code doesn't close its menu. It is closed by hand, as
        // chartMenuAt() looks for the visible one.
        menu->close();
        QDialog* dialog = RecordingFixture::shownDialog(window, "artefactDialog");
        QVERIFY(dialog);
        dialog->findChild<QCheckBox*>("artefactSign_SYS")->setChecked(true);
        QTest::mouseClick(dialog->findChild<QPushButton*>("markArtefact"), Qt::LeftButton);
        QCOMPARE(ui->session.artefacts().size(), 1);
        // The test picks no reason, so this is the one the dialog starts with.
        QCOMPARE(ui->session.artefacts()[0].reason, QString("pohyb"));
        // The value moves from the curve to the hollow points of the same sign, index 1 being SYS.
        // The highest value left is 122, so the range falls back below 300.
        QVERIFY(std::isnan(ui->SYS_line->data()->at(2)->value));
        QCOMPARE(ui->artefactPoints[1]->data()->at(2)->value, 300.0);
        QVERIFY(ui->Graph_1->yAxis->range().upper < 300);

        // The menu is opened over the bottom chart although SYS is drawn in the top one: a mark
        // belongs to the sample, and either chart's menu reaches it.
        menu = chartMenuAt(ui->Graph_2, 2);
        menu->findChild<QAction*>("withdrawArtefact")->trigger();
        menu->close();
        // The mark stays in the list with its withdrawal noted, and the 300 goes back to the curve
        // and into the range.
        QVERIFY(ui->session.artefacts()[0].withdrawn);
        QCOMPARE(ui->SYS_line->data()->at(2)->value, 300.0);
        QVERIFY(ui->Graph_1->yAxis->range().upper > 300);
    }

    // "Jiná…" from the Událost button asks for its text; the marker's menu corrects its time.
    void otherEventAndItsCorrectedTimeReachTheSupplement()
    {
        const QDateTime began(QDate(2026, 12, 16), QTime(10, 0));
        QDateTime now = began;
        // The clock reads the local variable by reference, so advancing it moves the program's
        // time. It is moved by 5 s before each tick, which keeps clock time and elapsed time in
        // step: 10:00:20 at 20 s.
        setClock([&now] { return now; });
        writeMonitor(newExport + sampleLine(72, 120, 80, 98, 35));
        click("Start");
        for (int sample = 1; sample <= 4; ++sample) {
            now = now.addSecs(5);
            ui->update_plot_data();
        }
        auto* button = window->findChild<QPushButton*>("Event");
        // The button's menu runs a loop of its own until an action is picked.
        QTimer::singleShot(0, button->menu(), [menu = button->menu()] {
            RecordingFixture::pickAction(menu, "momentOther");
        });
        QTest::mouseClick(button, Qt::LeftButton);
        QDialog* asked = RecordingFixture::shownDialog(window, "otherEvent");
        QVERIFY(asked);
        QTest::keyClicks(asked->findChild<QLineEdit*>(), "Bolus tekutin");
        QTest::keyClick(asked->findChild<QLineEdit*>(), Qt::Key_Return);
        QCOMPARE(labels(ui->Graph_1), QStringList({"Bolus tekutin"}));

        QMenu* menu = markerMenu(ui->Graph_1, 4);
        QVERIFY(menu);
        QCOMPARE(menu->findChild<QAction*>("correctEventTime")->text(), QString("Opravit čas…"));
        RecordingFixture::pickAction(menu, "correctEventTime");
        QDialog* dialog = RecordingFixture::shownDialog(window, "stampTimeDialog");
        QVERIFY(dialog);
        QTest::keyClicks(dialog->findChild<QLineEdit*>("stampTime"), "0:05");
        QTest::mouseClick(dialog->findChild<QPushButton*>("correct"), Qt::LeftButton);
        QTRY_VERIFY(!window->findChild<QDialog*>("stampTimeDialog"));
        for (QCustomPlot* chart : {ui->Graph_1, ui->Graph_2}) {
            const QVector<EventMarkers::Placed>& placed =
                chart->findChild<EventMarkers*>()->placed();
            QCOMPARE(placed.size(), 1);
            // The corrected time of 0:05 is sample 1 at a 5 s period, so both charts' markers move
            // there from sample 4.
            QCOMPARE(placed.last().box.left(), chart->xAxis->coordToPixel(1.0));
        }

        click("Export");
        const QStringList files = QDir("Export").entryList({"*.json"}, QDir::Files);
        QCOMPARE(files.size(), 1);
        // The record and its supplement share a base name and differ in the suffix.
        QFile record("Export/" + QFileInfo(files[0]).completeBaseName() + ".csv");
        QVERIFY(record.open(QIODevice::ReadOnly));
        QString reason;
        // The 5 is the record's number of samples: the zero at the start and four ticks.
        const std::optional<RecordSupplement> supplement =
            readSupplementFor(record.fileName(), record.readAll(), 5, &reason);
        QVERIFY2(supplement, qPrintable(reason));
        QCOMPARE(supplement->events.size(), 1);
        const RecordEvent& event = supplement->events[0];
        // The name stays that of the menu entry, while the typed words are kept in the text. The
        // chart's label shows the words.
        QCOMPARE(event.name, QString("Jiná…"));
        QCOMPARE(event.text, QString("Bolus tekutin"));
        QCOMPARE(event.stamp.elapsedSeconds, 5);
        // The correction shifts elapsed time and clock time together, and the stamp from before
        // it, 20 s and 10:00:20, is kept as the original.
        QCOMPARE(event.stamp.clockTime, began.addSecs(5));
        QVERIFY(event.original);
        QCOMPARE(event.original->elapsedSeconds, 20);
        QCOMPARE(event.original->clockTime, began.addSecs(20));
    }

    void dosesAreMarkedAlongTheTopChartAsTheyAreLogged()
    {
        writeMonitor(newExport + sampleLine(72, 120, 80, 98, 35));
        click("Start");
        ui->update_plot_data();
        ui->update_plot_data();
        fixture->pick(0, 0, 1); // mg, stamped at 0:10
        fixture->pick(0, 1, 4); // Propofol
        // The dose is stamped when its row was begun, at 0:10, and typing the amount doesn't move
        // the stamp.
        RecordingFixture::typeIntoCell(ui->Table_2, 0, 2, "150");
        ui->update_plot_data();
        RecordingFixture::typeIntoCell(ui->Table_1, 0, 0, "Ringer"); // stamped at 0:15
        auto* marks = ui->Graph_1->findChild<DrugMarkers*>();
        QVERIFY(marks);
        QCOMPARE(ui->Graph_2->findChild<DrugMarkers*>(), nullptr);
        // An infusion without an amount is not given yet.
        QTRY_COMPARE(marks->marks(), QVector<DrugMark>({{DrugMark::Drug, "Propofol 150 mg", 10}}));

        // The amount completes the infusion, whose mark stands at 0:15, the time the name was
        // typed.
        RecordingFixture::typeIntoCell(ui->Table_1, 0, 1, "500 ml");
        RecordingFixture::typeIntoCell(ui->Table_2, 0, 2, "200");
        QTRY_COMPARE(marks->marks(),
                     QVector<DrugMark>({{DrugMark::Drug, "Propofol 200 mg", 10},
                                        {DrugMark::Infusion, "Ringer 500 ml", 15}}));
        // A dose taken back leaves no mark.
        RecordingFixture::typeIntoCell(ui->Table_2, 0, 2, " ");
        QTRY_COMPARE(marks->marks(),
                     QVector<DrugMark>({{DrugMark::Infusion, "Ringer 500 ml", 15}}));

        // Drawn at its sample, along the top of the plotting area under the events' row.
        ui->Graph_1->replot();
        QCOMPARE(marks->placed().size(), 1);
        const QRectF box = marks->placed()[0].box;
        // 15 s at a 5 s period is sample 3.
        QCOMPARE(box.left(), ui->Graph_1->xAxis->coordToPixel(3));
        const QRect plotArea = ui->Graph_1->axisRect()->rect();
        QVERIFY(box.top() > plotArea.top() && box.bottom() < plotArea.center().y());
    }

    // Every action on the log tables is one change of the log book: the recovery copy gets one
    // new state file for it, whatever the action shows besides (a stamp, a mark, a tooltip).
    void eachLogActionWritesTheCopyOnce_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("first stamp") << "first stamp";
        QTest::newRow("typed amount") << "typed amount";
        QTest::newRow("selector choice") << "selector choice";
        QTest::newRow("stamp correction") << "stamp correction";
    }
    void eachLogActionWritesTheCopyOnce()
    {
        QFETCH(QString, action);
        writeMonitor(newExport + sampleLine(72, 120, 80, 98, 35));
        click("Start");
        ui->update_plot_data();
        ui->update_plot_data();
        // The other actions need a row that already has its stamp. It is made before the state
        // number is read; otherwise the stamp would count as a change of its own.
        if (action != "first stamp")
            RecordingFixture::clickCell(ui->Table_2, 3, 2);
        QCOMPARE(ui->Table_2->item(3, 3) != nullptr, action != "first stamp");
        const QString copy = ui->recovery.copy()->folder();
        // The number is read from the copy on disk, so the test sees what was written and not what
        // the program holds in memory.
        const qint64 before = readRecoveryCopy(copy).stateNumber;

        if (action == "first stamp") {
            RecordingFixture::clickCell(ui->Table_2, 3, 2);
            QCOMPARE(ui->Table_2->item(3, 3)->text(), QString("00:10"));
        } else if (action == "typed amount") {
            RecordingFixture::typeIntoCell(ui->Table_2, 3, 2, "abc");
            // An implausible dose: its cell turns amber with a tooltip.
            QTRY_VERIFY(ui->Table_2->item(3, 2) && !ui->Table_2->item(3, 2)->toolTip().isEmpty());
        } else if (action == "selector choice") {
            fixture->pick(3, 1, 4);
        } else {
            QDialog* dialog = RecordingFixture::askToCorrectStamp(window, ui->Table_2, 3);
            QVERIFY(dialog);
            QTest::keyClicks(dialog->findChild<QLineEdit*>("stampTime"), "0:05");
            QTest::mouseClick(dialog->findChild<QPushButton*>("correct"), Qt::LeftButton);
            QTRY_VERIFY(!window->findChild<QDialog*>("stampTimeDialog"));
            QCOMPARE(ui->Table_2->item(3, 3)->text(), QString("00:05"));
        }
        // Exactly one more: a higher number would mean that a side effect such as the tooltip or
        // the mark was taken for a change of the log, the same number that the action didn't reach
        // the copy.
        QCOMPARE(readRecoveryCopy(copy).stateNumber, before + 1);
    }

    // One record logged as the user logs it: a drug whose selectors nobody chose, an infusion
    // whose stamp is corrected, one stamped past the first hour, and an amount taken back after an
    // export. Each export's record file holds what the tables show, and its supplement's entries
    // keep their ids from one export to the next, with the tables' texts and times.
    void theExportsHoldWhatTheTablesShow()
    {
        const QDateTime began(QDate(2026, 12, 16), QTime(10, 0));
        QDateTime now = began;
        setClock([&now] { return now; });
        // A 30 s period gets past the first hour in 125 ticks.
        open("30");
        writeMonitor(newExport + sampleLine(72, 120, 80, 98, 35));
        click("Start");
        // Ticks until the given elapsed time is reached, moving the clock by one period ahead of
        // each tick. The target should be a multiple of 30, or the loop ends at the next one.
        const auto tickTo = [&](qint64 seconds) {
            while (ui->time_long.last() < seconds) {
                now = now.addSecs(30);
                ui->update_plot_data();
            }
        };
        tickTo(60);
        RecordingFixture::typeIntoCell(ui->Table_2, 0, 2, "150");
        RecordingFixture::typeIntoCell(ui->Table_1, 0, 0, "Ringer");
        RecordingFixture::typeIntoCell(ui->Table_1, 0, 1, "500 ml");
        tickTo(3750);
        RecordingFixture::typeIntoCell(ui->Table_1, 1, 0, "NaCl");
        RecordingFixture::typeIntoCell(ui->Table_1, 1, 1, "250 ml");
        // 3750 s are 62 min 30 s; the table's label drops the full hour and shows "02:30". The
        // supplement keeps the full 3750, which is checked further down.
        QCOMPARE(ui->Table_1->item(1, 2)->text(), QString("02:30"));
        QDialog* dialog = RecordingFixture::askToCorrectStamp(window, ui->Table_1, 0);
        QVERIFY(dialog);
        QTest::keyClicks(dialog->findChild<QLineEdit*>("stampTime"), "0:30");
        QTest::mouseClick(dialog->findChild<QPushButton*>("correct"), Qt::LeftButton);
        QTRY_VERIFY(!window->findChild<QDialog*>("stampTimeDialog"));

        const auto [firstRecord, firstEntries] = exported();
        RecordingFixture::typeIntoCell(ui->Table_2, 0, 2, "");
        QTRY_COMPARE(ui->Table_2->item(0, 2)->text(), QString());
        const auto [secondRecord, secondEntries] = exported();
        // The row stays in the record with an empty amount and its stamp. "%" and "Ephedrin" are
        // what the selectors show when nobody has chosen, which the supplement marks as never
        // chosen.
        QCOMPARE(secondRecord.drugs, (QVector<QStringList>{{"%", "Ephedrin", "", "01:00"}}));
        QCOMPARE(firstRecord.infusions, (QVector<QStringList>{{"Ringer", "500 ml", "00:30"},
                                                              {"NaCl", "250 ml", "02:30"}}));

        for (const QVector<LogEntry>& entries : {firstEntries, secondEntries}) {
            QCOMPARE(entries.size(), 3);
            // Numbered as they were begun, whatever their table and row.
            QCOMPARE(entries[0].id, 1);
            QCOMPARE(entries[0].table, LogEntry::Drugs);
            QVERIFY(entries[0].unitNeverChosen && entries[0].drugNeverChosen);
            QCOMPARE(entries[0].stamp.clockTime, began.addSecs(60));
            QCOMPARE(entries[1].id, 2);
            QCOMPARE(entries[1].stamp.elapsedSeconds, 30);
            QCOMPARE(entries[1].stamp.clockTime, began.addSecs(30));
            // If there were no original, the empty stamp would be compared and the check would
            // fail, with no access to a missing value.
            QCOMPARE(entries[1].original.value_or(SupplementStamp()),
                     (SupplementStamp{60, began.addSecs(60)}));
            QCOMPARE(entries[2].id, 3);
            QCOMPARE(entries[2].stamp, (SupplementStamp{3750, began.addSecs(3750)}));
            for (const LogEntry& entry : entries) {
                QTableWidget* table =
                    entry.table == LogEntry::Infusions ? ui->Table_1 : ui->Table_2;
                // Both tables keep the stamp in their last column, column 2 for infusions and 3
                // for drugs.
                QCOMPARE(timeLabel(entry.stamp.elapsedSeconds),
                         table->item(entry.row, table->columnCount() - 1)->text());
                QCOMPARE(entry.inRecord, true);
            }
        }
        QCOMPARE(firstEntries[0].fields, (QStringList{"%", "Ephedrin", "150"}));
        QCOMPARE(secondEntries[0].fields, (QStringList{"%", "Ephedrin", ""}));
        // Taking back the drug's amount must leave the two infusion entries exactly as they were,
        // ids and originals included.
        QCOMPARE(secondEntries.mid(1), firstEntries.mid(1));
    }

    void clockChangesOnlyOnTicks()
    {
        writeMonitor(newExport + sampleLine(72, 120, 80, 98, 35));
        auto* time = window->findChild<QLabel*>("Time");
        // A text set by hand makes it visible whether something rewrites the label: Start must
        // leave it, the tick must replace it.
        time->setText("00:00");
        click("Start");
        QCOMPARE(time->text(), QString("00:00"));
        // The time is taken before and after the tick, as the minute may turn in between; the
        // label may match either.
        const QString before = QTime::currentTime().toString("HH:mm");
        ui->update_plot_data();
        const QString after = QTime::currentTime().toString("HH:mm");
        QVERIFY2(time->text() == before || time->text() == after, qPrintable(time->text()));
    }

    void newRestartsTheProgram()
    {
        click("New");
        QCOMPARE(restarts, 1);
    }

private:
    // Presses Export; the record file written, read back byte for byte as the tables show it, and
    // its supplement's entries.
    std::pair<OperationRecord, QVector<LogEntry>> exported()
    {
        // The folder is emptied first, so the one CSV file found afterwards is surely from this
        // export.
        QDir("Export").removeRecursively();
        click("Export");
        const QStringList files = QDir("Export").entryList({"*.csv"}, QDir::Files);
        // On failure an empty pair is returned, and the caller's comparisons fail on it. QVERIFY
        // can't be used here, as it returns without a value.
        if (files.size() != 1)
            return {};
        QFile file("Export/" + files[0]);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = file.readAll();
        // The expected record is put together from the session's samples and the tables' cells,
        // independently of the exporter.
        OperationRecord shown = ui->session.samples();
        for (int row = 0; row < ui->Table_1->rowCount(); ++row) {
            const QTableWidgetItem* name = ui->Table_1->item(row, 0);
            const QTableWidgetItem* amount = ui->Table_1->item(row, 1);
            const QTableWidgetItem* time = ui->Table_1->item(row, 2);
            // An infusion row counts once it has both a name and an amount cell. For a drug the
            // amount cell alone decides, even with its text taken back, since the selectors always
            // show something. A missing stamp becomes an empty text.
            if (name && amount)
                shown.infusions.append({name->text(), amount->text(), time ? time->text() : ""});
        }
        for (int row = 0; row < ui->Table_2->rowCount(); ++row) {
            const QTableWidgetItem* amount = ui->Table_2->item(row, 2);
            const QTableWidgetItem* time = ui->Table_2->item(row, 3);
            if (amount)
                shown.drugs.append(
                    {qobject_cast<QComboBox*>(ui->Table_2->cellWidget(row, 0))->currentText(),
                     qobject_cast<QComboBox*>(ui->Table_2->cellWidget(row, 1))->currentText(),
                     amount->text(), time ? time->text() : ""});
        }
        // Comparing the whole file covers line ends and encoding as well, and allows the record
        // returned here to stand for the file's contents.
        if (bytes != writeRecord(shown))
            return {};
        QString reason;
        const std::optional<RecordSupplement> supplement =
            readSupplementFor(file.fileName(), bytes, sampleCount(shown), &reason);
        if (!supplement)
            return {shown, {}};
        return {shown, supplement->logEntries};
    }
    // Replaces the whole file, as a new export does. A failed QVERIFY in a helper marks the test
    // as failed but returns from the helper only.
    void writeMonitor(const QByteArray& contents)
    {
        QFile file(fixture->monitorFile());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
    }
    // Adds to the end and keeps the earlier lines, as the monitor does while an export is running.
    void appendMonitor(const QByteArray& contents)
    {
        QFile file(fixture->monitorFile());
        QVERIFY(file.open(QIODevice::Append));
        file.write(contents);
    }
    // Opens a window with the sampling period, given as the text a user would type. Pointers to
    // widgets of the window before are no longer valid after this call, so tests look their
    // widgets up afterwards.
    void open(const QString& period)
    {
        QVERIFY(fixture->open(period));
        window = fixture->window.get();
        ui = fixture->ui.get();
    }
    // The chart's context menu shown over the sample.
    static QMenu* chartMenuAt(QCustomPlot* chart, int sample)
    {
        emit chart->customContextMenuRequested(
            QPoint(int(chart->xAxis->coordToPixel(sample)), chart->axisRect()->center().y()));
        // Earlier menus may still hang on the chart, hidden. Null is returned if none is visible.
        QMenu* shownMenu = nullptr;
        for (QMenu* menu : chart->findChildren<QMenu*>("chartMenu"))
            shownMenu = menu->isVisible() ? menu : shownMenu;
        return shownMenu;
    }
    // Presses the button with this object name, which must exist in the window; the text it shows
    // may differ from it.
    void click(const char* name)
    {
        QTest::mouseClick(window->findChild<QPushButton*>(name), Qt::LeftButton);
    }
    QVector<int> position(QWidget* widget) const
    {
        // A widget that isn't in the grid leaves the values at -1, so a comparison fails with a
        // result that can be told from any real place.
        int row = -1, column = -1, rowSpan = -1, columnSpan = -1;
        ui->gridLayout->getItemPosition(ui->gridLayout->indexOf(widget), &row, &column, &rowSpan,
                                        &columnSpan);
        return {row, column, rowSpan, columnSpan};
    }
    // The readings waiting for the next tick, in the same order as series() and the arguments of
    // sampleLine().
    QVector<int> held() const { return {ui->HR, ui->SYS, ui->DIA, ui->SpO2, ui->ETCO2}; }
    QVector<QVector<int>> series() const
    {
        return {ui->HR_data, ui->SYS_data, ui->DIA_data, ui->SPo2_data, ui->ETCO2_data};
    }
    // The curve's points as the record's values: a gap (NaN) stands for the record's 0, so a
    // point drawn at 0 is a fault and spoils the result.
    static QVector<int> curveValues(QCPGraph* curve)
    {
        QVector<int> values;
        for (auto point = curve->data()->constBegin(); point != curve->data()->constEnd();
             ++point) {
            // Keys have to run 0, 1, 2 without a hole, as a point's key is its sample's index.
            // Points NaN, 72, 73 give 0, 72, 73; a wrong key or a drawn 0 gives -1 alone, which
            // matches no series.
            if (point->key != values.size() || point->value == 0)
                return {-1};
            values << (std::isnan(point->value) ? 0 : int(point->value));
        }
        return values;
    }
    // The context menu of the event marker at the sample, with the chart showing the first ones.
    static QMenu* markerMenu(QCustomPlot* chart, int sample)
    {
        // The sample has to be inside the visible range to have a marker to click on; one more
        // sample leaves room to its right. The replot places the markers before the request is
        // sent.
        chart->xAxis->setRange(0, sample + 1);
        chart->replot();
        const QPoint onMarker(int(chart->xAxis->coordToPixel(sample)),
                              chart->axisRect()->center().y());
        emit chart->customContextMenuRequested(onMarker);
        return chart->findChild<QMenu*>("chartMenu");
    }
    // The labels of the events' markers, in the order they were made.
    static QStringList labels(QCustomPlot* chart)
    {
        QStringList texts;
        for (const RecordEvent& event : chart->findChild<EventMarkers*>()->events())
            texts << eventLabel(event);
        return texts;
    }
    static QStringList legendNames(QCustomPlot* chart)
    {
        QStringList names;
        // The cast holds as long as the legend contains plottables' items only, which is the case
        // for the charts here.
        for (int i = 0; i < chart->legend->itemCount(); ++i)
            names << static_cast<QCPPlottableLegendItem*>(chart->legend->item(i))
                         ->plottable()
                         ->name();
        return names;
    }

    // Owns the window and its ui; the plain pointers below only refer to them and are renewed by
    // open().
    std::unique_ptr<RecordingFixture> fixture;
    int restarts = 0;
    QMainWindow* window = nullptr;
    Ui_MainWindow* ui = nullptr;
};

// Creates the application object the widgets need and runs the private slots. The .moc file has to
// be included after it because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(RecordingWindowTest)
#include "tst_recordingwindow.moc"
