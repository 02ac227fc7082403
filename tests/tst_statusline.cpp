// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "recordingfixture.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <qcustomplot.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

const QByteArray header = "Time,HR,SYS,DIA,PR,SpO2,ETCO2,AWRR\r\n";
// What the monitor writes when it begins a file: a byte order mark and the column names, with no
// sample yet. It must stay below header, because objects in one file are initialised in the order
// they are defined.
const QByteArray newExport = "\xEF\xBB\xBF" + header;

// Only the heart rate varies; the time in the line is fixed. The ages in the tests therefore come
// from the clock and the file's modification time, not from this text.
QByteArray sampleLine(int hr)
{
    return QString("15.12.2026 14:00:00,%1,120,80,90,98,35,12\r\n").arg(hr).toUtf8();
}

const char* const running = "● Záznam běží";
const char* const newFile =
    "Monitor začal nový soubor – záznam pozastaven, pokračujte tlačítkem Start";
// %folder here and %export below are filled in by tellsWhatIsRecorded, as both differ from run to
// run.
const char* const missing =
    "Soubor AS3DataExport.csv nebyl nalezen v %folder – zaznamenávají se nuly";
const char* const exportedAndPaused =
    "Uloženo: %export – záznam pozastaven, pokračujte tlačítkem Start";
const char* const lineNotReadable =
    "Poslední řádek souboru AS3DataExport.csv nelze přečíst – zaznamenávají se nuly";

} // namespace

// The recording window's status line, driven as the user and the monitor drive the window: each
// state with its text and kind, and the recording exactly as it would be without the line.
class StatusLineTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        fixture = std::make_unique<RecordingFixture>();
        // A window with a period of 5 s for tests that do not open their own; open may be called
        // again for another period.
        open("5");
    }
    void cleanup()
    {
        fixture.reset();
        // The clock set in open reads a member of this object and is kept outside it, so it is
        // taken back after every test.
        setClock({});
    }

    // Each row is a script of steps for run, followed by what must hold after the last step.
    void tellsWhatIsRecorded_data()
    {
        QTest::addColumn<QString>("period");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("warning");
        QTest::addColumn<bool>("timerRunning");
        // One sample is there before the first Start and each tick adds one, so "Start", "tick"
        // gives 2. Clicks and waits add none.
        QTest::addColumn<int>("samples");
        // Puts the period last so that it can default to 5 s, though its column comes first.
        auto row = [](const char* name, const QStringList& steps, const QString& text, bool warning,
                      bool timerRunning, int samples, const QString& period = "5") {
            QTest::newRow(name) << period << steps << text << warning << timerRunning << samples;
        };

        row("before the first Start", {}, "Připraveno – stiskněte Start", false, false, 1);
        row("recording", {"data", "Start", "tick"}, running, false, true, 2);
        // 20 s is old enough for the age to be shown but not for a warning; in the next row 10 s
        // is not shown at all.
        row("data 20 s old", {"data", "Start", "tick", "wait 20", "tick"},
            QString(running) + " – data monitoru před 20 s", false, true, 3);
        row("data 10 s old, age not shown", {"data", "Start", "wait 10", "tick"}, running, false,
            true, 2);
        // With a period of 5 s the limit is 30 s, not three periods (15 s): 30 s still passes and
        // 31 s warns.
        row("30 s unchanged, not yet stale", {"data", "Start", "wait 30", "tick"},
            QString(running) + " – data monitoru před 30 s", false, true, 2);
        row("31 s unchanged, stale", {"data", "Start", "wait 31", "tick"},
            "Monitor neposílá nová data – poslední změna před 31 s", true, true, 2);
        // 125 s = 2 × 60 + 5, hence "2 min 5 s". In the rows below 7200 s reads "2 h 0 min" and
        // 600 s reads "10 min".
        row("stale for minutes", {"data", "Start", "tick", "wait 125", "tick"},
            "Monitor neposílá nová data – poslední změna před 2 min 5 s", true, true, 3);
        // The appended line carries the real time, 125 s behind the moved clock, yet no age is
        // shown: a change noticed at a tick while recording counts as new.
        row("new data end the staleness", {"data", "Start", "wait 125", "tick", "more", "tick"},
            running, false, true, 3);
        row("file hours old at Start", {"data", "dated -7200", "Start"},
            "Monitor neposílá nová data – poslední změna před 2 h 0 min", true, true, 1);
        row("unchanged through a long pause",
            {"data", "Start", "tick", "Stop", "wait 600", "Start"},
            "Monitor neposílá nová data – poslední změna před 10 min", true, true, 2);
        // The file changed during the pause, 600 - 540 = 60 s into it. On Start the age is taken
        // from the file's own time, 9 min, and not from the moment the change is noticed.
        row("written early in a long pause",
            {"data", "Start", "Stop", "wait 600", "more", "dated -540", "Start"},
            "Monitor neposílá nová data – poslední změna před 9 min", true, true, 1);
        // The file is dated an hour ahead, so clock minus file time would be negative. The age
        // counts from when the data were first seen, here 20 s ago.
        row("monitor clock ahead of ours", {"data", "dated 3600", "Start", "wait 20", "tick"},
            QString(running) + " – data monitoru před 20 s", false, true, 2);
        // With a longer period the limit grows to three periods, 3 × 20 = 60 s: 45 s passes here
        // and 61 s warns in the next row.
        row("period 20 s: 45 s is not stale", {"data", "Start", "wait 45", "tick"},
            QString(running) + " – data monitoru před 45 s", false, true, 2, "20");
        row("period 20 s: stale after three periods", {"data", "Start", "wait 61", "tick"},
            "Monitor neposílá nová data – poslední změna před 1 min 1 s", true, true, 2, "20");
        row("stopped", {"data", "Start", "tick", "Stop"}, "Pozastaveno", false, false, 2);
        row("resumed", {"data", "Start", "tick", "Stop", "Start"}, running, false, true, 2);
        // A header without data after data were seen means a new file. The tick that finds it
        // still adds its sample, then the timer stops.
        row("monitor starts a new file", {"data", "Start", "tick", "header", "tick"}, newFile, true,
            false, 3);
        // Start looks at the file again, so a click cannot resume recording on a header alone.
        row("resume on the new file stays paused", {"data", "Start", "Stop", "header", "Start"},
            newFile, true, false, 1);
        // Three samples: the first, the one of the tick that paused, and the one after the second
        // Start.
        row("data back, Start resumes",
            {"data", "Start", "header", "tick", "data", "Start", "tick"}, running, false, true, 3);
        // The same header-only file as above, but no data came before it, so recording goes on
        // with zeros instead of pausing.
        row("header only at the first Start", {"header", "Start"},
            "Monitor zatím neposlal žádná data – zaznamenávají se nuly", true, true, 1);
        row("missing at the first Start", {"Start"}, missing, true, true, 1);
        row("deleted while recording", {"data", "Start", "tick", "delete", "tick"}, missing, true,
            true, 3);
        row("file back after missing", {"Start", "tick", "data", "tick"}, running, false, true, 3);
        // A file that exists but holds nothing is told apart from a missing one.
        row("emptied while recording", {"data", "Start", "tick", "empty", "tick"}, lineNotReadable,
            true, true, 3);
        // Reading may fall in the middle of the monitor's write; the cut line is reported and the
        // recording keeps running.
        row("line caught half written", {"data", "Start", "half", "tick"}, lineNotReadable, true,
            true, 2);
        // A folder in the file's place exists but cannot be read as a file, whatever rights the
        // user running the test has.
        row("unreadable", {"folder", "Start", "tick"},
            "Soubor AS3DataExport.csv nelze číst – zaznamenávají se nuly", true, true, 2);
#ifdef Q_OS_UNIX
        // Opening a pipe for reading blocks until someone writes to it, and nobody does here, so a
        // plain open would hang the window.
        row("a pipe, never waited on", {"pipe", "Start", "tick"},
            "AS3DataExport.csv není běžný soubor – zaznamenávají se nuly", true, true, 2);
#endif
        row("exported", {"data", "Start", "tick", "Export"}, exportedAndPaused, false, false, 2);
        // The limit after an export is two periods, 2 × 5 = 10 s: at exactly 10 s the line is
        // still neutral, at 11 s it warns. The timer is stopped, so "look" redraws the line.
        row("paused two periods after an export", {"data", "Start", "Export", "wait 10", "look"},
            exportedAndPaused, false, false, 1);
        row("paused longer than two periods after an export",
            {"data", "Start", "Export", "wait 11", "look"}, exportedAndPaused, true, false, 1);
        // Two periods are now 40 s, so 39 s and 41 s lie on either side of the limit.
        row("period 20 s: paused 39 s after an export",
            {"data", "Start", "Export", "wait 39", "look"}, exportedAndPaused, false, false, 1,
            "20");
        row("period 20 s: paused 41 s after an export",
            {"data", "Start", "Export", "wait 41", "look"}, exportedAndPaused, true, false, 1,
            "20");
        // The second export starts the count anew; 60 s after the first one alone would be a
        // warning.
        row("export again after a long pause", {"data", "Start", "Export", "wait 60", "Export"},
            exportedAndPaused, false, false, 1);
        row("Start after an export", {"data", "Start", "tick", "Export", "Start"}, running, false,
            true, 2);
        row("Stop after an export", {"data", "Start", "Export", "Stop"}, "Pozastaveno", false,
            false, 1);
        row("export before the first Start", {"Export"}, "Není co uložit – záznam ještě nezačal",
            true, false, 1);
        // Recording stays paused even though nothing was saved.
        row("export that failed", {"data", "Start", "tick", "block export", "Export"},
            "Záznam nebyl uložen – pozastaveno", true, false, 2);
    }
    void tellsWhatIsRecorded()
    {
        QFETCH(QString, period);
        QFETCH(QStringList, steps);
        QFETCH(QString, text);
        QFETCH(bool, warning);
        QFETCH(bool, timerRunning);
        QFETCH(int, samples);
        // Replaces the window from init, because the period differs by row.
        open(period);
        run(steps);

        QString expected = text;
        expected.replace("%folder", QDir::toNativeSeparators(QDir::currentPath()));
        // Names follow the clock, so the newest record sorts last.
        const QStringList exported = QDir("Export").entryList({"*.csv"}, QDir::Files, QDir::Name);
        if (expected.contains("%export")) {
            QVERIFY(!exported.isEmpty());
            expected.replace("%export", "Export/" + exported.last());
        }
        QLabel* status = statusLabel();
        QCOMPARE(status->text(), expected);
        QCOMPARE(status->property("kind").toString(), QString(warning ? "warning" : "neutral"));
        // A warning is white on red; a normal state leaves the chart's white showing.
        const QColor corner = status->grab().toImage().pixelColor(0, 0);
        // White has a green part of 255 and so fails the second condition; only a strong red
        // passes both.
        QCOMPARE(corner.red() > 150 && corner.green() < 50, warning);

        // A timer that does not exist yet counts as not running.
        QCOMPARE(ui->timer && ui->timer->isActive(), timerRunning);
        QCOMPARE(ui->time_short.size(), samples);
        // A failure is reported exactly once, and only when the export was blocked.
        QCOMPARE(exportFailures, steps.contains("block export") ? 1 : 0);
    }

    // The same steps under a clock a day ahead, so that every read looks stale, record the same.
    void neverAltersTheRecording()
    {
        const QStringList steps{"data", "Start", "tick",  "more",   "tick",  "header", "tick",
                                "data", "Start", "tick",  "delete", "tick",  "empty",  "tick",
                                "Stop", "data",  "Start", "tick",   "Export"};
        run(steps);
        const QStringList usual = recording();
        // Copied now, because open clears the list before the second run.
        const QStringList usualStatuses = statuses;
        open("5");
        // Has to follow open, which sets the clock back to the real time. The files are still
        // written with today's time, so they look a day old.
        now = now.addDays(1);
        run(steps);
        QCOMPARE(recording(), usual);
        // Shows that the two runs really differed on the line; without it, equal recordings would
        // prove nothing.
        QVERIFY(statuses != usualStatuses);
        QVERIFY(statuses.filter("Monitor neposílá nová data").size() > 0);
    }

    // Paused after an export, nothing else redraws the line: it turns to a warning by itself.
    void pauseAfterAnExportTurnsToAWarning()
    {
        // The shortest period here: the warning is due after about 2 × 1 = 2 s, well within the 5
        // s allowed below.
        open("1");
        // Must come after open, which installs a clock that moves only when a test moves it; the
        // line would then never grow old.
        setClock({});
        run({"data", "Start", "Export"});
        QLabel* status = statusLabel();
        QCOMPARE(status->property("kind").toString(), QString("neutral"));
        QTRY_COMPARE_WITH_TIMEOUT(status->property("kind").toString(), QString("warning"), 5000);
        QVERIFY(status->text().endsWith("záznam pozastaven, pokračujte tlačítkem Start"));
        // The recording timer is still off, so it was not a tick that redrew the line.
        QVERIFY(!ui->timer->isActive());
    }

    void sitsOverTheFirstChartsTopRightCorner()
    {
        QLabel* status = statusLabel();
        QCustomPlot* chart = ui->Graph_1;
        QCOMPARE(status->parentWidget(), chart);
        // -1 means the label is in no cell of the grid: it floats over the chart and takes no room
        // from it.
        QCOMPARE(ui->gridLayout->indexOf(status), -1);
        // There is no monitor file, so the text names the whole folder and is a long one to fit
        // in.
        run({"Start", "tick"});
        QVERIFY(status->text().contains("nebyl nalezen"));
        for (const QSize size : {chart->size(), QSize(700, 240), QSize(400, 200)}) {
            chart->resize(size);
            // Lays the chart out for the new size, so that the axis rectangle and legend read
            // below are current.
            chart->replot();
            const QRect label = status->geometry();
            QCOMPARE(label.top(), 1);
            // QRect::right() is the last column inside, left + width - 1. On a chart 400 wide it
            // must be 398, which leaves column 399 free, just as top 1 leaves row 0 free.
            QCOMPARE(label.right(), chart->width() - 2);
            QVERIFY(label.width() > 0);
            QVERIFY(label.left() >= chart->axisRect()->left());
            QVERIFY(!label.intersects(chart->legend->outerRect()));
            // Beside the buttons in the band, never under them.
            for (const char* button : {"Event", "Case"})
                QVERIFY(!label.intersects(chart->findChild<QPushButton*>(button)->geometry()));
            // Above the plotting area, so no curve runs under it.
            QVERIFY(label.bottom() < chart->axisRect()->top());
        }
    }

private:
    void open(const QString& period)
    {
        QVERIFY(fixture->open(period));
        // Borrowed from the fixture, which owns the window; fetched again at every open so that it
        // does not point to the previous one.
        ui = fixture->ui.get();
        // Files written from now on are no older than the clock.
        now = QDateTime::currentDateTime();
        // Reads now at each call, so a step can move time by changing the member, without
        // sleeping.
        setClock([this] { return now; });
        ui->reportExportFailure = [this](const QString&) { ++exportFailures; };
        exportFailures = 0;
        statuses.clear();
    }

    // Carries out the step words in order, acting as the monitor, the clock or the user, and notes
    // the line's text after each one.
    void run(const QStringList& steps)
    {
        for (const QString& step : steps) {
            if (step == "data")
                writeMonitor(newExport + sampleLine(72), QIODevice::Truncate);
            else if (step == "more")
                writeMonitor(sampleLine(73), QIODevice::Append);
            else if (step == "header")
                writeMonitor(newExport, QIODevice::Truncate);
            else if (step == "empty")
                writeMonitor(QByteArray(), QIODevice::Truncate);
            else if (step == "half")
                writeMonitor("15.12.2026 14:00:05,72,1", QIODevice::Append);
            else if (step == "delete")
                QVERIFY(QFile::remove(fixture->monitorFile()));
            else if (step == "folder")
                QVERIFY(QDir().mkdir(fixture->monitorFile()));
#ifdef Q_OS_UNIX
            else if (step == "pipe")
                QCOMPARE(::mkfifo(QFile::encodeName(fixture->monitorFile()).constData(), 0600), 0);
#endif
            else if (step == "block export")
                writeFile("Export");
            else if (step == "tick")
                ui->update_plot_data();
            else if (step == "look")
                ui->showStatus();
            else if (step.startsWith("wait "))
                now = now.addSecs(step.mid(5).toInt());
            else if (step.startsWith("dated "))
                setModified(now.addSecs(step.mid(6).toInt()));
            else
                QTest::mouseClick(fixture->window->findChild<QPushButton*>(step), Qt::LeftButton);
            statuses << statusLabel()->text();
        }
    }

    void writeMonitor(const QByteArray& contents, QIODevice::OpenMode mode)
    {
        QFile file(fixture->monitorFile());
        // The mode decides what happens to the old contents: Truncate drops them, Append keeps
        // them. The file closes on return, so the next step sees every byte.
        QVERIFY(file.open(QIODevice::WriteOnly | mode));
        QCOMPARE(file.write(contents), qint64(contents.size()));
    }

    void setModified(const QDateTime& when)
    {
        QFile file(fixture->monitorFile());
        // Setting the time needs an open file, and WriteOnly alone would empty it.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
    }

    static void writeFile(const QString& path)
    {
        QFile file(path);
        // Opening is enough to create the file; it stays empty.
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    // Everything the recording holds, one line per item.
    QStringList recording() const
    {
        // Leaves out the status line on purpose, so that two runs with different texts can compare
        // equal. The timer's state and the values held last count as part of the recording.
        QStringList lines{ui->time_short.join(' '), QString("timer %1").arg(ui->timer->isActive()),
                          QString("held %1 %2 %3 %4 %5")
                              .arg(ui->HR)
                              .arg(ui->SYS)
                              .arg(ui->DIA)
                              .arg(ui->SpO2)
                              .arg(ui->ETCO2)};
        for (const QVector<int>* series :
             {&ui->HR_data, &ui->SYS_data, &ui->DIA_data, &ui->SPo2_data, &ui->ETCO2_data}) {
            QStringList values;
            for (const int value : *series)
                values << QString::number(value);
            lines << values.join(' ');
        }
        return lines;
    }

    QLabel* statusLabel() const
    {
        // Looked up on each call, because open may have brought a new window.
        return fixture->window->findChild<QLabel*>("status");
    }

    std::unique_ptr<RecordingFixture> fixture;
    Ui_MainWindow* ui = nullptr;
    QDateTime now;
    int exportFailures = 0;
    QStringList statuses; // after each step of the last run
};

QTEST_MAIN(StatusLineTest)
#include "tst_statusline.moc"
