// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "charts/chartstyle.h"
#include "charts/dosedelegate.h"
#include "charts/recordmarks.h"
#include "history/history.h"
#include "record/fluidbalance.h"
#include "record/recordclock.h"
#include "record/recordinfo.h"
#include "record/recordsupplement.h"
#include "record/recordwriter.h"
#include "record/timelabels.h"
#include "session/recordingsession.h"
#include "settings/workstationuser.h"
#include "shell/base.h"
#include "tests/filesizelimit.h"
#include "tests/pdftext.h"
#include "tests/recordsamples.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <qcustomplot.h>

#include <cmath>

class HistoryTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { QVERIFY(dir.isValid()); }
    void cleanup()
    {
        history.reset();
        window.reset();
        setRestartLauncher({});
    }

    void showsTheWindowOfARecord()
    {
        QVERIFY(open(exampleRecord()));
        QCOMPARE(window->objectName(), QString("MainWindow"));
        QCOMPARE(window->windowTitle(), QString("Velmora"));
        QCOMPARE(window->minimumSize(), QSize(1300, 600));
        QCOMPARE(window->maximumSize(), QSize(1300, 600));
        QCOMPARE(window->findChild<QPushButton*>("New")->text(), QString("Nový"));
        QCOMPARE(chart("Graph_2")->maximumWidth(), 976);

        QTableWidget* infusions = table("Table_1");
        QCOMPARE(infusions->rowCount(), 50);
        QCOMPARE(headers(infusions), QStringList({"Infuze", "Množsví", "Čas"}));
        QTableWidget* drugs = table("Table_2");
        QCOMPARE(drugs->rowCount(), 50);
        QCOMPARE(headers(drugs), QStringList({"", "Léky", "Množsví", "Čas"}));
        QCOMPARE(drugs->columnWidth(0), 15);
        QCOMPARE(drugs->columnWidth(1), 100);
        QCOMPARE(drugs->columnWidth(2), 70);
        QCOMPARE(drugs->horizontalHeader()->sectionResizeMode(3), QHeaderView::Stretch);
    }

    void headerDescribesTheRecord_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QStringList>("ventilation");
        QTest::addColumn<QString>("text");
        const QStringList settings = exampleRecord().ventilation;
        QTest::newRow("exported")
            << "20261216-013302.csv" << settings
            << "20261216-013302.csv · exportováno 16. 12. 2026 01:33 · "
               "délka 15 min (180 × 5 s) · bez doplňku: časy hodin nejsou známy\n"
               "Režim SIMV, PIP 25, V1 450, rr 12, I:E 1:2, PEEP 5";
        QTest::newRow("renamed")
            << "zaznam.csv" << settings
            << "zaznam.csv · délka 15 min (180 × 5 s) · bez doplňku: časy hodin "
               "nejsou známy\n"
               "Režim SIMV, PIP 25, V1 450, rr 12, I:E 1:2, PEEP 5";
        QTest::newRow("no refresh period")
            << "20261216-013302.csv" << QStringList({"PCV", "20", "", "14", "1:2", "5", "?"})
            << "20261216-013302.csv · exportováno 16. 12. 2026 01:33 · vzorků: 180 · bez "
               "doplňku: časy hodin nejsou známy\n"
               "Režim PCV, PIP 20, V1, rr 14, I:E 1:2, PEEP 5";
    }
    void headerDescribesTheRecord()
    {
        QFETCH(QString, fileName);
        QFETCH(QStringList, ventilation);
        QFETCH(QString, text);
        OperationRecord record = longRecord(180, 0);
        record.ventilation = ventilation;
        QVERIFY(writeFile(dir.filePath(fileName), writeRecord(record)));
        QVERIFY(openFile(dir.filePath(fileName)));
        auto* info = window->findChild<QLabel*>("recordInfo");
        QVERIFY(info);
        QCOMPARE(info->text(), text);
        QCOMPARE(info->property("kind").toString(), QString("neutral"));
    }

    void aMatchingSupplementShowsBandsAndEventsAnyOtherOnlyTheNote_data()
    {
        QTest::addColumn<QString>("supplementKind");
        QTest::addColumn<bool>("used");
        QTest::newRow("matching") << "matching" << true;
        QTest::newRow("missing") << "missing" << false;
        QTest::newRow("garbage") << "garbage" << false;
        QTest::newRow("newer") << "newer" << false;
        QTest::newRow("other record") << "other record" << false;
    }
    void aMatchingSupplementShowsBandsAndEventsAnyOtherOnlyTheNote()
    {
        QFETCH(QString, supplementKind);
        QFETCH(bool, used);
        const OperationRecord record = longRecord(30, 0);
        const QByteArray bytes = writeRecord(record);
        const QString path = dir.filePath("20261216-013302.csv");
        QVERIFY(writeFile(path, bytes));
        RecordSupplement supplement;
        supplement.recordFileName = "20261216-013302.csv";
        supplement.recordSha256 = recordSha256Of(supplementKind == "other record" ? "x" : bytes);
        supplement.refreshPeriodSeconds = 5;
        supplement.runs = {{0, QDateTime(QDate(2026, 12, 16), QTime(1, 0), Qt::UTC)}};
        supplement.feedFailures = {{3, 6, FeedState::Stale}};
        supplement.events = {
            {"Indukce", "", {20, supplement.runs[0].firstSampleTime.addSecs(20)}, {}}};
        QByteArray json = writeSupplement(supplement);
        if (supplementKind == "garbage")
            json = "{\"format\": 1";
        if (supplementKind == "newer")
            json.replace("\"version\":2", "\"version\":99");
        QFile::remove(supplementPathFor(path));
        if (supplementKind != "missing")
            QVERIFY(writeFile(supplementPathFor(path), json));

        QVERIFY(openFile(path));
        // A refused supplement's note says why (everySupplementRefusalSaysWhy in the report tool's
        // test); every note says that the clock times are not known.
        const QString note = "časy hodin nejsou známy";
        QCOMPARE(window->findChild<QLabel*>("recordInfo")->text().contains(note), !used);
        for (const char* name : {"Graph_1", "Graph_2"}) {
            QCustomPlot* plot = chart(name);
            auto* bands = plot->findChild<FeedFailureBands*>();
            auto* events = plot->findChild<EventMarkers*>();
            QCOMPARE(bool(bands), used);
            QCOMPARE(bool(events), used);
            if (!used)
                continue;
            plot->xAxis->setRange(0, 10);
            plot->replot();
            QCOMPARE(bands->placed().size(), 1);
            QCOMPARE(bands->placed()[0].left(), plot->xAxis->coordToPixel(2.5));
            QCOMPARE(bands->placed()[0].right(), plot->xAxis->coordToPixel(6.5));
            QCOMPARE(events->events().size(), 1);
            QCOMPARE(eventLabel(events->events()[0]), QString("Indukce"));
            QCOMPARE(events->placed().size(), 1);
            QCOMPARE(events->placed()[0].box.left(), plot->xAxis->coordToPixel(4.0));
        }
    }

    // With the supplement the logs show every committed row, each stamp with hours and clock
    // time, and the doses are marked on the top chart at their full stamps.
    void aSupplementGivesFullStampsLeftOutRowsClockSpanAndDoseMarks()
    {
        const QString path = writeLoggedRecord();
        const QDateTime start(QDate(2026, 12, 16), QTime(9, 0));
        RecordSupplement supplement;
        supplement.recordFileName = "20261216-013302.csv";
        supplement.recordSha256 = recordSha256Of(readBytes(path));
        supplement.refreshPeriodSeconds = 5;
        supplement.utcOffsetSeconds = start.offsetFromUtc();
        supplement.runs = {{0, start}};
        qint64 lastId = 0;
        const auto row = [&](LogEntry::Table table, int row, const QStringList& fields,
                             qint64 seconds) {
            LogEntry entry;
            entry.id = ++lastId;
            entry.table = table;
            entry.row = row;
            entry.fields = fields;
            entry.inRecord = !fields.last().isEmpty();
            entry.stamp = {seconds, start.addSecs(seconds)};
            return entry;
        };
        supplement.logEntries = {
            row(LogEntry::Drugs, 2, {"mg", "Propofol", "150"}, 3725),
            row(LogEntry::Infusions, 0, {"Ringer", "500 ml"}, 3700),
            row(LogEntry::Infusions, 1, {"Plasmalyte", ""}, 3720),
            row(LogEntry::Drugs, 0, {"mg", "Ephedrin", "10"}, 3700),
            row(LogEntry::Drugs, 1, {"mg", "Ephedrin", ""}, 3710),
        };
        QVERIFY(writeFile(supplementPathFor(path), writeSupplement(supplement)));
        QVERIFY(openFile(path));

        QVERIFY(window->findChild<QLabel*>("recordInfo")
                    ->text()
                    .endsWith("PEEP 5 · 16. 12. 2026 09:00–10:06"));
        QTableWidget* infusions = table("Table_1");
        QCOMPARE(cells(infusions, 3),
                 QVector<QStringList>(
                     {{"Ringer", "500 ml", "10:01"}, {"Plasmalyte", "bez množství", "10:02"}, {}}));
        QCOMPARE(infusions->item(0, 2)->toolTip(),
                 QString("Od začátku záznamu 1:01:40, 10:01; v souboru záznamu 01:40"));
        QVERIFY(infusions->item(1, 1)->font().italic());
        QVERIFY(!infusions->item(0, 1)->font().italic());
        QTableWidget* drugs = table("Table_2");
        QCOMPARE(cells(drugs, 3), QVector<QStringList>({{"mg", "Ephedrin", "10", "10:01"},
                                                        {"mg", "Ephedrin", "bez množství", "10:01"},
                                                        {"mg", "Propofol", "150", "10:02"}}));
        QCOMPARE(shownDose(drugs, 0), QString("10 mg"));
        QCOMPARE(shownDose(drugs, 1), QString("bez množství"));

        QCustomPlot* top = chart("Graph_1");
        auto* marks = top->findChild<DrugMarkers*>();
        QVERIFY(marks);
        QCOMPARE(marks->marks(), QVector<DrugMark>({{DrugMark::Infusion, "Ringer 500 ml", 3700},
                                                    {DrugMark::Drug, "Ephedrin 10 mg", 3700},
                                                    {DrugMark::Drug, "Propofol 150 mg", 3725}}));
        // Shown, so that the chart has its width and the marks room beside their stamps.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        top->xAxis->setRange(730, 760);
        top->replot();
        const auto placed = marks->placed();
        QCOMPARE(placed.size(), 3);
        QCOMPARE(placed[0].box.left(), top->xAxis->coordToPixel(740));
        // Given at the same time: stacked, none hidden.
        QCOMPARE(placed[1].box.left(), placed[0].box.left());
        QVERIFY(placed[0].level != placed[1].level);
        for (int a = 0; a < placed.size(); ++a) {
            for (int b = a + 1; b < placed.size(); ++b)
                QVERIFY(!placed[a].box.intersects(placed[b].box));
        }
    }

    // Events and doses crowded at the start, where the legend stands: the legend stays in sight,
    // no label or mark lies over it or over another, and every event's label is whole.
    void marksKeepClearOfTheLegendAndOfEachOther()
    {
        OperationRecord record = longRecord(60, 0);
        record.ventilation[6] = "5";
        for (int row = 0; row < 5; ++row)
            record.drugs << QStringList{"mg", QString("Lék %1").arg(row), "10", timeLabel(row * 5)};
        const QByteArray bytes = writeRecord(record);
        const QString path = dir.filePath("20261216-013302.csv");
        QVERIFY(writeFile(path, bytes));
        const QDateTime start(QDate(2026, 12, 16), QTime(9, 0));
        RecordSupplement supplement;
        supplement.recordFileName = "20261216-013302.csv";
        supplement.recordSha256 = recordSha256Of(bytes);
        supplement.refreshPeriodSeconds = 5;
        supplement.utcOffsetSeconds = start.offsetFromUtc();
        supplement.runs = {{0, start}};
        int seconds = 0;
        for (const char* name : {"Indukce", "Intubace", "Začátek výkonu", "Konec výkonu"}) {
            supplement.events.append({name, "", {seconds, start.addSecs(seconds)}, {}});
            seconds += 5;
        }
        for (int row = 0; row < 5; ++row) {
            LogEntry entry;
            entry.id = row + 1;
            entry.table = LogEntry::Drugs;
            entry.row = row;
            entry.fields = QStringList{"mg", QString("Lék %1").arg(row), "10"};
            entry.inRecord = true;
            entry.stamp = {row * 5, start.addSecs(row * 5)};
            supplement.logEntries.append(entry);
        }
        QVERIFY(writeFile(supplementPathFor(path), writeSupplement(supplement)));
        QVERIFY(openFile(path));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));

        for (const char* name : {"Graph_1", "Graph_2"}) {
            QCustomPlot* plot = chart(name);
            // The first minute: samples 0 to 11, 5 s apart.
            plot->xAxis->setRange(-0.5, 11.5);
            plot->replot();
            const QRectF legend = plot->legend->outerRect();
            QVERIFY(plot->axisRect()->rect().intersects(legend.toRect()));
            QVector<QRectF> boxes;
            for (const EventMarkers::Placed& placed : plot->findChild<EventMarkers*>()->placed()) {
                QCOMPARE(placed.label, eventLabel(supplement.events[placed.event]));
                boxes << placed.box;
            }
            if (auto* marks = plot->findChild<DrugMarkers*>()) {
                for (const DrugMarkers::Placed& placed : marks->placed())
                    boxes << placed.box;
            }
            QCOMPARE(boxes.size(), QByteArray(name) == "Graph_1" ? 9 : 4);
            for (int a = 0; a < boxes.size(); ++a) {
                QVERIFY2(!boxes[a].intersects(legend), qPrintable(QString::number(a)));
                for (int b = a + 1; b < boxes.size(); ++b)
                    QVERIFY(!boxes[a].intersects(boxes[b]));
            }
        }
    }

    // A dose whose unit or drug nobody chose says so in its cell or tooltip and on its mark.
    void aDoseNobodyChoseTheUnitOfSaysSo()
    {
        Record record;
        record.file = longRecord(30, 0);
        record.file.drugs = {{"%", "Propofol", "150", "00:10"}, {"mg", "Ephedrin", "10", "00:20"}};
        record.facts.refreshPeriodSeconds = 5;
        record.timesKnown = true;
        for (int row = 0; row < 2; ++row) {
            LogEntry entry;
            entry.id = row + 1;
            entry.table = LogEntry::Drugs;
            entry.row = row;
            entry.fields = record.file.drugs[row].mid(0, 3);
            entry.inRecord = true;
            entry.stamp.elapsedSeconds = 10 * (row + 1);
            entry.unitNeverChosen = row == 0;
            entry.drugNeverChosen = row == 1;
            record.facts.logEntries.append(entry);
        }
        window = std::make_unique<QMainWindow>();
        history = std::make_unique<Ui_History>();
        history->setupUi(window.get(), dir.filePath("zaznam.csv"), record);
        QTableWidget* drugs = table("Table_2");
        QCOMPARE(shownDose(drugs, 0), QString("150 (jednotka nevybrána)"));
        QCOMPARE(drugs->item(0, 2)->toolTip(), QString("150 (jednotka nevybrána)"));
        QCOMPARE(shownDose(drugs, 1), QString("10 mg"));
        QCOMPARE(drugs->item(1, 2)->toolTip(), QString("10 mg (lék nevybrán)"));
        QCOMPARE(history->drugMarkers->marks(),
                 QVector<DrugMark>({{DrugMark::Drug, "Propofol 150 (jednotka nevybrána)", 10},
                                    {DrugMark::Drug, "Ephedrin 10 mg (lék nevybrán)", 20}}));
    }

    void clockSpanNamesTheDateOnceOrTwice_data()
    {
        QTest::addColumn<QTime>("start");
        QTest::addColumn<QString>("text");
        QTest::newRow("same day") << QTime(9, 0) << "16. 12. 2026 09:00–10:06";
        QTest::newRow("past midnight")
            << QTime(23, 30) << "16. 12. 2026 23:30 – 17. 12. 2026 00:36";
    }
    void clockSpanNamesTheDateOnceOrTwice()
    {
        QFETCH(QTime, start);
        QFETCH(QString, text);
        RecordSupplement supplement;
        supplement.refreshPeriodSeconds = 5;
        supplement.utcOffsetSeconds = 3600;
        supplement.runs = {{0, QDateTime(QDate(2026, 12, 16), start, Qt::OffsetFromUTC, 3600)}};
        QCOMPARE(clockRangeText(supplement, 800, "–"), text);
        QCOMPARE(clockRangeText(RecordSupplement(), 800, "–"), QString());
    }

    // Without it, a stamp that repeats every hour is taken for the first sample reading so, and
    // the time shown says that it was inferred.
    void withoutSupplementDosesAreMarkedAtTheirTimeLabels()
    {
        QVERIFY(openFile(writeLoggedRecord()));
        QTableWidget* infusions = table("Table_1");
        // Samples 5 s apart, labelled a second apart: "01:40" is sample 100.
        QCOMPARE(cells(infusions, 1), QVector<QStringList>({{"Ringer", "500 ml", "≈0:08:20"}}));
        QCOMPARE(infusions->item(0, 2)->toolTip(),
                 "Od začátku záznamu ≈0:08:20; v souboru záznamu 01:40; " + inferredTimesNote());
        auto* marks = chart("Graph_1")->findChild<DrugMarkers*>();
        QVERIFY(marks);
        QCOMPARE(marks->marks(),
                 QVector<DrugMark>({{DrugMark::Infusion, "Ringer 500 ml", 500, true},
                                    {DrugMark::Drug, "Ephedrin 10 mg", 500, true},
                                    {DrugMark::Drug, "Propofol 150 mg", 625, true}}));
    }

    void headerSitsOverTheFirstChartsTopRightCorner()
    {
        QVERIFY(open(longRecord(180, 2)));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto* info = window->findChild<QLabel*>("recordInfo");
        QCustomPlot* graph = chart("Graph_1");
        QCOMPARE(info->parentWidget(), graph);
        QCOMPARE(history->gridLayout->indexOf(info), -1);
        for (const QSize size : {graph->size(), QSize(600, 260)}) {
            graph->resize(size);
            graph->replot();
            const QRect label = info->geometry();
            QCOMPARE(label.top(), 1);
            QCOMPARE(label.right(), graph->width() - 2);
            QVERIFY(label.left() >= graph->axisRect()->left());
            QVERIFY(!label.intersects(graph->legend->outerRect()));
            QVERIFY(label.bottom() < graph->axisRect()->top());
        }
    }

    void setsTheVisibleRangeByTheSampleCount_data()
    {
        QTest::addColumn<int>("samples");
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("upper");
        QTest::newRow("3, fitted") << 3 << 0.0 << 2.0;
        QTest::newRow("15, fitted") << 15 << 0.0 << 14.0;
        QTest::newRow("16") << 16 << 1.0 << 14.0;
        QTest::newRow("20, newest beyond") << 20 << 5.0 << 18.0;
    }
    void setsTheVisibleRangeByTheSampleCount()
    {
        QFETCH(int, samples);
        QFETCH(double, lower);
        QFETCH(double, upper);
        QVERIFY(open(longRecord(samples, 0)));
        for (const char* name : {"Graph_1", "Graph_2"}) {
            QCOMPARE(chart(name)->xAxis->range().lower, lower);
            QCOMPARE(chart(name)->xAxis->range().upper, upper);
        }
    }

    void ticksEverySampleWithItsLabel()
    {
        const OperationRecord record = longRecord(70, 0);
        QVERIFY(open(record));
        for (const char* name : {"Graph_1", "Graph_2"}) {
            auto ticker = chart(name)->xAxis->ticker().dynamicCast<QCPAxisTickerText>();
            QVERIFY(ticker);
            QCOMPARE(ticker->ticks().size(), 70);
            QCOMPARE(ticker->ticks().value(0), QString("00:00"));
            QCOMPARE(ticker->ticks().value(69), QString("01:09"));
            QCOMPARE(ticker->ticks().values(), record.timeLabels);
        }
    }

    // A 6-h record's time axis: with the supplement each label gives the clock time in the
    // record's offset above the recording time, without it the recording time with its hours.
    // Whole, zoomed in across an hour's turn (where the file's labels repeat) and around the
    // pause, no text stands at two places.
    void aSixHourRecordsAxisLabelsNeverRepeat_data()
    {
        QTest::addColumn<bool>("timesKnown");
        QTest::newRow("with supplement") << true;
        QTest::newRow("without supplement") << false;
    }
    void aSixHourRecordsAxisLabelsNeverRepeat()
    {
        QFETCH(bool, timesKnown);
        const int samples = 6 * 3600 / 5;
        const int secondRun = 3 * 3600 / 5;
        Record record;
        record.file = longRecord(samples, 0);
        record.facts.refreshPeriodSeconds = 5;
        record.timesKnown = timesKnown;
        if (timesKnown) {
            // Begun at 08:10 UTC in Prague's winter offset; after three hours a 17-minute pause.
            const QDateTime begun(QDate(2026, 12, 16), QTime(8, 10), Qt::UTC);
            record.facts.utcOffsetSeconds = 3600;
            record.facts.runs = {{0, begun}, {secondRun, begun.addSecs(3 * 3600 + 17 * 60)}};
        }
        window = std::make_unique<QMainWindow>();
        history = std::make_unique<Ui_History>();
        history->setupUi(window.get(), dir.filePath("zaznam.csv"), record);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));

        const QVector<QCPRange> views{{0, samples - 1.0},
                                      {3600 / 5 - 6, 3600 / 5 + 6},
                                      {secondRun - 40.0, secondRun + 40.0},
                                      history->stringaxis->range()};
        for (const char* name : {"Graph_1", "Graph_2"}) {
            QCustomPlot* plot = chart(name);
            QHash<QString, double> placeOf;
            for (const QCPRange& view : views) {
                plot->xAxis->setRange(view);
                plot->replot();
                const QVector<double> ticks = plot->xAxis->tickVector();
                const QVector<QString> labels = plot->xAxis->tickVectorLabels();
                QVERIFY(ticks.size() >= 3);
                for (int i = 0; i < ticks.size(); ++i) {
                    QVERIFY2(placeOf.value(labels[i], ticks[i]) == ticks[i], qPrintable(labels[i]));
                    placeOf.insert(labels[i], ticks[i]);
                }
            }
            const QString atHour = timesKnown ? "10:10\n1:00:00" : "1:00:00";
            const QString afterPause = timesKnown ? "12:27\n3:00:00" : "3:00:00";
            QCOMPARE(placeOf.value(atHour, -1), 3600 / 5.0);
            QCOMPARE(placeOf.value(afterPause, -1), double(secondRun));
            QStringList pauses;
            for (QCPItemText* text : plot->findChildren<QCPItemText*>())
                pauses << text->text();
            QCOMPARE(pauses, timesKnown ? QStringList{"pauza 17 min"} : QStringList());
        }
    }

    void drawsTheCurvesInOrderWithTheRecordingStyles_data()
    {
        QTest::addColumn<QString>("chartName");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("sign");
        QTest::addColumn<QString>("legendName");
        QTest::addColumn<QColor>("line");
        QTest::addColumn<QColor>("outline");
        QTest::addColumn<QColor>("fill");
        const QColor blue(0, 0, 255), red(255, 0, 0), grey(128, 128, 128), green(0, 255, 0),
            yellow(255, 255, 0);
        QTest::newRow("HR") << "Graph_1" << 0 << int(VitalSign::HR) << "HR" << blue << blue << blue;
        QTest::newRow("SYS") << "Graph_1" << 1 << int(VitalSign::SYS) << "SYS" << red << red << red;
        QTest::newRow("DIA") << "Graph_1" << 2 << int(VitalSign::DIA) << "DIA" << grey
                             << QColor(54, 55, 55) << grey;
        QTest::newRow("SpO2") << "Graph_2" << 0 << int(VitalSign::SpO2) << "Sp02" << green << green
                              << green;
        QTest::newRow("ETCO2") << "Graph_2" << 1 << int(VitalSign::ETCO2) << "ETCO2" << yellow
                               << yellow << yellow;
    }
    void drawsTheCurvesInOrderWithTheRecordingStyles()
    {
        QFETCH(QString, chartName);
        QFETCH(int, index);
        QFETCH(int, sign);
        QFETCH(QString, legendName);
        QFETCH(QColor, line);
        QFETCH(QColor, outline);
        QFETCH(QColor, fill);
        const OperationRecord record = longRecord(30, 0);
        QVERIFY(open(record));

        QCustomPlot* plot = chart(qPrintable(chartName));
        QCOMPARE(plot->graphCount(), chartName == "Graph_1" ? 3 : 2);
        QCPGraph* curve = plot->graph(index);
        QCOMPARE(curve->name(), legendName);
        QCOMPARE(curve->pen().color(), line);
        QCOMPARE(curve->scatterStyle().shape(), QCPScatterStyle::ssCircle);
        QCOMPARE(curve->scatterStyle().size(), 6.0);
        QCOMPARE(curve->scatterStyle().pen().color(), outline);
        QCOMPARE(curve->scatterStyle().brush().color(), fill);

        auto legendItem = qobject_cast<QCPPlottableLegendItem*>(plot->legend->item(index));
        QVERIFY(legendItem);
        QCOMPARE(legendItem->plottable(), curve);
        QVERIFY(plot->legend->visible());

        const QVector<int>* series[] = {&record.HR, &record.SYS, &record.DIA, &record.SpO2,
                                        &record.ETCO2};
        const QVector<int>& values = *series[sign];
        QCOMPARE(curve->data()->size(), values.size());
        for (int i = 0; i < values.size(); ++i) {
            QCOMPARE(curve->data()->at(i)->key, double(i));
            QCOMPARE(curve->data()->at(i)->value, double(values[i]));
        }
    }

    void missingValuesAreGapsTheRangeFitPassesOver()
    {
        OperationRecord record = longRecord(5, 0);
        record.HR = {0, 70, 0, 90, 80};
        record.SYS = {0, 120, 110, 0, 130};
        record.DIA = {0, 75, 65, 60, 0};
        QVERIFY(open(record));
        QCustomPlot* plot = chart("Graph_1");
        const QVector<int>* series[] = {&record.HR, &record.SYS, &record.DIA};
        for (int curve = 0; curve < 3; ++curve) {
            const auto data = plot->graph(curve)->data();
            QCOMPARE(data->size(), 5);
            for (int i = 0; i < 5; ++i) {
                const int recorded = (*series[curve])[i];
                QCOMPARE(std::isnan(data->at(i)->value), recorded == 0);
                if (recorded != 0)
                    QCOMPARE(data->at(i)->value, double(recorded));
            }
        }
        QCOMPARE(plot->yAxis->range(), QCPRange(56.5, 133.5));
    }

    void showsExportedTextsAsTyped()
    {
        OperationRecord record = exampleRecord();
        record.infusions = {{"Ringer, 1/1", "0,5", "00:05"},
                            {"Mannitol \"20 %\"", "", "00:10"},
                            {"Žluťoučký\r\nkůň", "100 ml", ""},
                            {"jen název"}};
        record.drugs = {{"μg", "Fentanyl", "0,05", "00:05"},
                        {"ng", "Isofluran", "2", "00:10"},
                        {"%", "Vzduch", "1", "00:10", "navíc"}};
        QString reason;
        const std::optional<QString> saved =
            saveRecord(record, dir.path(), QDateTime::currentDateTime(), &reason);
        QVERIFY2(saved, qPrintable(reason));
        QVERIFY(openFile(*saved));

        // Without a supplement the stamps are shown as the times they are taken for, marked as
        // inferred; a stamp no sample carries stays as typed.
        QVector<QStringList> shownInfusions = record.infusions;
        shownInfusions[0][2] = "≈0:00:05";
        shownInfusions[1][2] = "≈0:00:10";
        QCOMPARE(cells(table("Table_1"), 4), shownInfusions);
        QVector<QStringList> shownDrugs = record.drugs;
        shownDrugs[2].removeLast();
        shownDrugs[0][3] = "≈0:00:05";
        shownDrugs[1][3] = shownDrugs[2][3] = "≈0:00:10";
        QCOMPARE(cells(table("Table_2"), 3), shownDrugs);
        QVERIFY(!table("Table_1")->item(3, 1));
        QVERIFY(!table("Table_1")->item(4, 0));
        QVERIFY(!table("Table_2")->cellWidget(0, 0));
        QCOMPARE(history->time_short, record.timeLabels);
        QCOMPARE(history->HR_SYS, record.SYS);
        QCOMPARE(history->count, 3);
    }

    void dosesShowTheUnitOfTheirRow()
    {
        OperationRecord record = exampleRecord();
        record.drugs = {{"μg", "Fentanyl", "0,05", "00:05"},
                        {"ng", "Isofluran", "2", "00:10"},
                        {"%", "Vzduch", "", "00:10"},
                        {"mg", "Propofol", "100 mg", "00:10"},
                        {"", "Novalgin", "1000", "00:10"}};
        QVERIFY(open(record));
        QTableWidget* drugs = table("Table_2");
        const QStringList shown{"0,05 μg", "2 ng", "", "100 mg", "1000"};
        for (int row = 0; row < shown.size(); ++row) {
            QCOMPARE(shownDose(drugs, row), shown[row]);
            QCOMPARE(drugs->item(row, 2)->text(), record.drugs[row][2]);
        }
        // A unit cell edited on screen changes the dose beside it.
        drugs->item(1, 0)->setText("mg");
        QCOMPARE(shownDose(drugs, 1), QString("2 mg"));
        QCOMPARE(drugs->columnWidth(2), 70);
    }

    void showsTheFirst50RowsOfEachLog()
    {
        QVERIFY(open(longRecord(5, 60)));
        for (const char* name : {"Table_1", "Table_2"})
            QCOMPARE(table(name)->rowCount(), 50);
        QCOMPARE(table("Table_1")->item(49, 0)->text(), QString("Infuze 49"));
        QCOMPARE(table("Table_2")->item(49, 2)->text(), QString("49"));
    }

    void opensARecordWithoutSamples()
    {
        QVERIFY(open(longRecord(0, 2)));
        QCOMPARE(chart("Graph_1")->graphCount(), 3);
        QCOMPARE(chart("Graph_1")->graph(0)->data()->size(), 0);
        QCOMPARE(table("Table_1")->item(1, 0)->text(), QString("Infuze 1"));
    }

    void movingTheCurrentCellStampsNothing()
    {
        QVERIFY(open(exampleRecord()));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        for (const char* name : {"Table_1", "Table_2"}) {
            QTableWidget* log = table(name);
            const QRect cell = log->visualRect(log->model()->index(2, 1));
            QTest::mouseClick(log->viewport(), Qt::LeftButton, {}, cell.center());
            QCOMPARE(log->currentRow(), 2);
            QTest::keyClick(log, Qt::Key_Down);
            QCOMPARE(log->currentRow(), 3);
            for (int row = 1; row < log->rowCount(); ++row) {
                for (int column = 0; column < log->columnCount(); ++column)
                    QVERIFY(!log->item(row, column));
            }
        }
    }

    void refusesAFileThatIsNoRecord()
    {
        const QString path = dir.filePath("vadny.csv");
        QVERIFY(writeFile(path, QByteArray(exampleBytes).replace(",72,", ",7x,")));
        window = std::make_unique<QMainWindow>();
        history = std::make_unique<Ui_History>();
        QVERIFY(!history->setupUi(window.get(), path));
    }

    void newRestartsTheProgram()
    {
        QVERIFY(open(exampleRecord()));
        int restarts = 0;
        setRestartLauncher([&restarts](const ProgramLaunch&) {
            ++restarts;
            return false;
        });
        QTest::mouseClick(window->findChild<QPushButton*>("New"), Qt::LeftButton);
        QCOMPARE(restarts, 1);
    }

    void printSitsBesideNew()
    {
        QVERIFY(open(exampleRecord()));
        auto* print = window->findChild<QPushButton*>("Print");
        QVERIFY(print);
        QCOMPARE(print->text(), QString("Tisk"));
        int row = -1, column = -1, rows = 0, columns = 0;
        history->gridLayout->getItemPosition(history->gridLayout->indexOf(print), &row, &column,
                                             &rows, &columns);
        QCOMPARE(QList<int>({row, column, rows, columns}), QList<int>({0, 1, 1, 1}));
    }

    void printPrintsTheRecordShownThroughThePrintDialog()
    {
        QVERIFY(open(exampleRecord()));
        // What the window shows is printed, even once the file has changed.
        QVERIFY(writeFile(dir.filePath("zaznam.csv"), "changed"));
        const QString pdf = dir.filePath("tisk.pdf");
        QCOMPARE(clickPrint(pdf, true), QStringList());

        QCOMPARE(offered.pageSize().id(), QPageSize::A4);
        QCOMPARE(offered.orientation(), QPageLayout::Landscape);
        const std::optional<QStringList> pages = pdfPages(pdf);
        QVERIFY2(pages, "pdftotext (poppler-utils) could not read the printout");
        QCOMPARE(pages->size(), 3); // charts, summary, logs
        QVERIFY(hasLine(pages->first(), R"(Soubor:\s+zaznam\.csv)"));
        QVERIFY(hasLine(pages->first(), R"(SIMV\s+25\s+450\s+12\s+1:2\s+5)"));
        QVERIFY(hasLine(pages->last(), R"(Ringer\s+500 ml\s+≈0:00:05\s+mg\s+Propofol\s+100 mg)"));
    }

    // A recording with the case filled in, infusions and losses, exported and opened again: the
    // header names the patient and the procedure and gives the balance, and every printed page
    // names the patient where the blank lines stood.
    void aFilledCaseIsNamedInTheHeaderAndOnEveryPrintedPage()
    {
        RecordingSession session(dir.path(), 5, {"SIMV", "25", "450", "12", "1:2", "5", "5"});
        CaseFacts known;
        known.patientName = "Nováková Jana";
        known.birthNumber = "755210/0006";
        known.procedure = "Cholecystektomie";
        known.anaesthetist = "MUDr. Dvořák";
        known.weight = "64";
        QVERIFY(session.changeCase(known));
        session.start();
        for (int i = 0; i < 3; ++i)
            session.tick();
        for (const LogChange& change :
             {LogChange::begin(LogEntry::Infusions, 0),
              LogChange::type(LogEntry::Infusions, 0, LogBookEntry::InfusionName, "Ringer"),
              LogChange::type(LogEntry::Infusions, 0, LogBookEntry::InfusionAmount, "0,5 l"),
              LogChange::begin(LogEntry::Infusions, 1),
              LogChange::type(LogEntry::Infusions, 1, LogBookEntry::InfusionName, "Plasmalyte"),
              LogChange::type(LogEntry::Infusions, 1, LogBookEntry::InfusionAmount, "bolus")})
            QVERIFY(session.changeLog(change));
        QVERIFY(session.addEvent("Krevní ztráta", QString(), 350));
        QVERIFY(session.addEvent("Diuréza", QString(), 200));
        QString reason;
        const std::optional<QString> path = session.exportRecord(&reason);
        QVERIFY2(path, qPrintable(reason));

        QVERIFY(openFile(*path));
        const QString info = window->findChild<QLabel*>("recordInfo")->text();
        QVERIFY2(info.startsWith("Nováková Jana, RČ 755210/0006 · Cholecystektomie · "),
                 qPrintable(info));
        QVERIFY2(info.section('\n', 0, 0)
                     .endsWith(" · bilance: příjem 500 ml, výdej 550 ml, "
                               "rozdíl −50 ml; nesečteno: Plasmalyte: bolus"),
                 qPrintable(info));

        const QString pdf = dir.filePath("pripad.pdf");
        QCOMPARE(clickPrint(pdf, true), QStringList());
        const std::optional<QStringList> pages = pdfPages(pdf);
        QVERIFY2(pages, "pdftotext (poppler-utils) could not read the printout");
        QCOMPARE(pages->size(), 3);
        for (const QString& page : *pages) {
            QVERIFY(hasLine(page, R"(Pacient:\s+Nováková Jana\s*$)"));
            QVERIFY(hasLine(page, R"(Rodné číslo:\s+755210/0006\s*$)"));
        }
        QVERIFY(hasLine(pages->first(), R"(Výkon:\s+Cholecystektomie\s*$)"));
        QVERIFY(hasLine(pages->first(), R"(Anesteziolog:\s+MUDr\. Dvořák\s*$)"));
        const QString& summary = (*pages)[1];
        QVERIFY(hasLine(summary, R"(Hmotnost\s+64 kg)"));
        QVERIFY(hasLine(summary, R"(Příjem \(infuze\)\s+500 ml)"));
        QVERIFY(hasLine(summary, R"(Výdej \(ztráty\)\s+550 ml)"));
        QVERIFY(hasLine(summary, R"(Rozdíl\s+−50 ml)"));
        QVERIFY(summary.contains("Nesečteno: Plasmalyte: bolus"));
        QVERIFY(hasLine(pages->last(), R"(Krevní ztráta\s+350 ml)"));
        QVERIFY(hasLine(pages->last(), R"(^Anesteziolog:\s+MUDr\. Dvořák\s+Podpis:\s+Datum:\s*$)"));
    }

    // The audit trail as the window and the printout show it: a corrected time with its original,
    // a removed event struck through, and every change in clock order with who made it.
    void theAuditTrailIsListedAndPrinted()
    {
        RecordingSession session(dir.path(), 5, {"SIMV", "25", "450", "12", "1:2", "5", "5"});
        session.start();
        for (int i = 0; i < 6; ++i)
            session.tick();
        QVERIFY(session.addEvent("Intubace"));
        QVERIFY(session.addEvent("Extubace"));
        for (const LogChange& change :
             {LogChange::begin(LogEntry::Infusions, 0),
              LogChange::type(LogEntry::Infusions, 0, LogBookEntry::InfusionName, "Ringer"),
              LogChange::type(LogEntry::Infusions, 0, LogBookEntry::InfusionAmount, "500 ml")})
            QVERIFY(session.changeLog(change));
        QVERIFY(session.correctEventTime(0, 15));
        QVERIFY(session.changeLog(LogChange::correctStamp(LogEntry::Infusions, 0, 10)));
        session.removeEvent(1);
        QString reason;
        QVERIFY2(session.exportRecord(&reason), qPrintable(reason));
        QVERIFY(session.changeLog(
            LogChange::type(LogEntry::Infusions, 0, LogBookEntry::InfusionAmount, QString())));
        const std::optional<QString> path = session.exportRecord(&reason);
        QVERIFY2(path, qPrintable(reason));

        QVERIFY(openFile(*path));
        auto* changes = window->findChild<QPushButton*>("Changes");
        QCOMPARE(changes->text(), QString("Změny záznamu (4)"));
        QVERIFY(changes->isEnabled());
        const QStringList tip = changes->toolTip().split('\n');
        QCOMPARE(tip.size(), 4);
        for (const QString& line : tip)
            QVERIFY2(line.contains(", " + workstationUser() + ": "), qPrintable(line));
        QVERIFY(tip[0].contains("Oprava času události – Intubace: 0:00:30, "));
        QVERIFY(tip[2].contains("Odstranění události – Extubace: 0:00:30, "));
        QVERIFY(tip[3].contains("Změna zápisu – Infuze, řádek 1: množství: 500 ml → –"));
        QTest::mouseClick(changes, Qt::LeftButton);
        QListWidget* list = nullptr;
        QTRY_VERIFY((list = window->findChild<QListWidget*>("ChangeList")));
        QCOMPARE(list->count(), 4);
        for (int i = 0; i < list->count(); ++i)
            QCOMPARE(list->item(i)->text(), tip[i]);

        const QString pdf = dir.filePath("zmeny.pdf");
        QCOMPARE(clickPrint(pdf, true), QStringList());
        const std::optional<QStringList> pages = pdfPages(pdf);
        QVERIFY2(pages, "pdftotext (poppler-utils) could not read the printout");
        const QString all = pages->join('\n');
        QVERIFY(hasLine(all, R"(0:00:15\s+\S+\s+Intubace\s+opraveno \(původně 0:00:30\))"));
        QVERIFY(hasLine(all, R"(0:00:30\s+\S+\s+Extubace\s+odstraněno)"));
        QVERIFY(QString(all).simplified().contains("opraveno (původně 0:00:30)"));
        QVERIFY(hasLine(all, R"(Změny záznamu)"));
        QVERIFY(hasLine(all, R"(Oprava času záznamu: Infuze, řádek 1: čas)"));
        QVERIFY(hasLine(all, R"(Změna zápisu: Infuze, řádek 1: množství\s+500 ml)"));
    }

    void cancellingThePrintDialogPrintsNothing()
    {
        QVERIFY(open(exampleRecord()));
        const QString pdf = dir.filePath("zruseno.pdf");
        QCOMPARE(clickPrint(pdf, false), QStringList());
        QVERIFY(!QFile::exists(pdf));
    }

    void printingToAFileOffersThePdfBesideTheRecord()
    {
        QVERIFY(open(exampleRecord()));
        QString offered;
        history->askForPrinter = [&offered](QPrinter* printer) {
            const QPrintDialog dialog(printer);
            offered = dialog.findChild<QLineEdit*>("filename")->text();
            return false;
        };
        QTest::mouseClick(window->findChild<QPushButton*>("Print"), Qt::LeftButton);
        QCOMPARE(offered, dir.filePath("zaznam.pdf"));
    }

#ifdef Q_OS_UNIX
    // Printing to a PDF file that does not fit leaves the earlier file and says why.
    void aPrintoutToAFullDiskKeepsTheEarlierPdf()
    {
        QVERIFY(open(exampleRecord()));
        const QString pdf = dir.filePath("tisk.pdf");
        QVERIFY(writeFile(pdf, "earlier"));
        QStringList failures;
        {
            FileSizeLimit full(2000);
            failures = clickPrint(pdf, true);
        }
        QCOMPARE(failures.size(), 1);
        QVERIFY2(failures[0].contains("větší, než systém dovoluje"), qPrintable(failures[0]));
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("earlier"));
    }
#endif

    void showsWhyAPrintoutFailed()
    {
        QVERIFY(open(exampleRecord()));
        QVERIFY(writeFile(dir.filePath("soubor"), "not a folder"));
        const QString pdf = dir.filePath("soubor/tisk.pdf");
        const QStringList failures = clickPrint(pdf, true);
        QCOMPARE(failures.size(), 1);
        QVERIFY2(failures[0].startsWith("Soubor " + QDir::toNativeSeparators(pdf) + " nelze "),
                 qPrintable(failures[0]));
        QVERIFY(!QFile::exists(pdf));
    }

private:
    // Clicks "Tisk" with the print dialog answered: printing to the PDF file, or cancelled. Keeps
    // the page layout the dialog was offered; returns the failures the window showed.
    QStringList clickPrint(const QString& pdf, bool accept)
    {
        history->askForPrinter = [this, pdf, accept](QPrinter* printer) {
            offered = printer->pageLayout();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            return accept;
        };
        QStringList failures;
        history->reportPrintFailure = [&failures](const QString& reason) { failures << reason; };
        QTest::mouseClick(window->findChild<QPushButton*>("Print"), Qt::LeftButton);
        return failures;
    }

    // A record of 800 samples with an infusion and two drugs logged.
    QString writeLoggedRecord()
    {
        OperationRecord record = longRecord(800, 0);
        record.infusions = {{"Ringer", "500 ml", "01:40"}};
        record.drugs = {{"mg", "Ephedrin", "10", "01:40"}, {"mg", "Propofol", "150", "02:05"}};
        const QString path = dir.filePath("20261216-013302.csv");
        QFile::remove(supplementPathFor(path));
        return writeFile(path, writeRecord(record)) ? path : QString();
    }
    static QByteArray readBytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    bool open(const OperationRecord& record)
    {
        const QString path = dir.filePath("zaznam.csv");
        return writeFile(path, writeRecord(record)) && openFile(path);
    }
    bool openFile(const QString& path)
    {
        window = std::make_unique<QMainWindow>();
        history = std::make_unique<Ui_History>();
        // As the start screen hands it on.
        history->restart = restartProgram;
        return history->setupUi(window.get(), path);
    }
    QCustomPlot* chart(const char* name)
    {
        return window->findChild<QCustomPlot*>(name);
    }
    QTableWidget* table(const char* name)
    {
        return window->findChild<QTableWidget*>(name);
    }
    static QStringList headers(QTableWidget* table)
    {
        QStringList texts;
        for (int column = 0; column < table->columnCount(); ++column)
            texts << table->horizontalHeaderItem(column)->text();
        return texts;
    }
    // The texts of the first rows, each up to its last cell holding an item.
    static QVector<QStringList> cells(QTableWidget* table, int rows)
    {
        QVector<QStringList> texts(rows);
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < table->columnCount() && table->item(row, column);
                 ++column)
                texts[row] << table->item(row, column)->text();
        }
        return texts;
    }

    QTemporaryDir dir;
    std::unique_ptr<QMainWindow> window;
    std::unique_ptr<Ui_History> history;
    QPageLayout offered;
};

QTEST_MAIN(HistoryTest)
#include "tst_history.moc"
