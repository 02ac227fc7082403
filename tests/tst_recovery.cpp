// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "charts/recordmarks.h"
#include "record/fluidbalance.h"
#include "record/recordreader.h"
#include "record/recordwriter.h"
#include "recording/eventcontrols.h"
#include "recordingfixture.h"
#include "recovery/recoverycopy.h"
#include "recovery/recoveryfolder.h"
#include "shell/base.h"
#include "shell/table.h"
#include "tests/recordsamples.h"

#include <QComboBox>
#include <QDirIterator>
#include <QGridLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLockFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <qcustomplot.h>

#include <cmath>

namespace {

// Drives the recovery of unsaved recordings through the real windows, with a copy on disk as the
// link between two runs. A test leaves a copy, either directly with leaveCopy() or by running the
// fixture's recording and suspending its recovery, and may then damage it, link it elsewhere or
// lock it. openStartScreen() next builds a fresh start screen over the same working folder, and
// the test checks its offer, its problem line and what clicking recover or discard does. The
// fixture's recording window and the start screen live side by side, so a recovered window can be
// compared with the one it came from. The copy must be free of its lock before the start screen
// opens, or it is passed over as belonging to a running program.
const QByteArray monitorHeader = "Time,HR,SYS,DIA,MAP,SpO2,ETCO2\r\n";

// Derives the readings from the heart rate so that samples can be told apart: 70 gives 120/80,
// SpO2 90 and ETCO2 30, while 99 gives 149/109, 99 and 31. The remainders keep SpO2 within 90 to
// 99 and ETCO2 within 30 to 36 for any non-negative rate.
QByteArray monitorLine(int hr)
{
    return QString("16.12.2026 10:32:00,%1,%2,%3,90,%4,%5\r\n")
        .arg(hr)
        .arg(hr + 50)
        .arg(hr + 10)
        .arg(90 + hr % 10)
        .arg(30 + hr % 7)
        .toUtf8();
}

// Five samples of a 5 s recording, as the copy of one that ran four ticks holds them.
OperationRecord fourTicks()
{
    // The labels are set by hand because the tests compare them literally. Five samples at a 5 s
    // period are offered as "25 s": the length counts samples times period, not the last label,
    // which is only 00:20.
    OperationRecord record = longRecord(5, 0);
    record.timeLabels = QStringList{"00:00", "00:05", "00:10", "00:15", "00:20"};
    return record;
}

// A file that cannot be opened gives the same empty array as an empty file, so callers compare the
// result with bytes they know are not empty.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The date is fixed because the offers and questions spell it out as "16. 12. 2026"; only the time
// tells copies apart.
QDateTime at(int hour, int minute)
{
    return QDateTime(QDate(2026, 12, 16), QTime(hour, minute));
}

// Fills one infusion row and one drug row, each stamped at a different second and each with typed
// text, so a test can tell whether the tables came back. Infusion row 0 has a name, which is why
// Table_1 item (0, 0) serves as the sign that they did.
LogBook loggedLog()
{
    // The same start as the 10:32 copies, so the stamps at 5 s and 10 s fall on the labels 00:05
    // and 00:10 of fourTicks().
    const QDateTime began = at(10, 32);
    LogBook log;
    log.apply(LogChange::begin(LogEntry::Infusions, 0), {5, began.addSecs(5)}, began);
    log.apply(LogChange::type(LogEntry::Infusions, 0, 0, "Ringer"), {}, began);
    log.apply(LogChange::type(LogEntry::Infusions, 0, 1, "500 ml"), {}, began);
    log.apply(LogChange::begin(LogEntry::Drugs, 1), {10, began.addSecs(10)}, began);
    log.apply(LogChange::type(LogEntry::Drugs, 1, 2, "100"), {}, began);
    log.apply(LogChange::choose(1, 0, 1, false), {}, began);
    log.apply(LogChange::choose(1, 1, 4, false), {}, began);
    return log;
}

// Makes the copy a recording begun at `started` leaves when its program ends without an export.
QString leaveCopy(const QDateTime& started, const OperationRecord& record = fourTicks(),
                  const LogBook& log = loggedLog())
{
    // Written under the current directory, where the start screen looks too. Callers need the
    // copy's lock to be free once this returns; one test takes it with tryLock() straight
    // afterwards.
    auto copy = RecoveryCopy::create(recoveryFolderIn(QDir::currentPath()), started, record, log,
                                     syncFileToDisk);
    // A copy that could not be made gives an empty path, which shows up in the caller as a failed
    // check instead of a null access here.
    return copy ? copy->folder() : QString();
}

// Applies one kind of damage, chosen by the text in the data row; a text that matches no branch,
// such as "none", leaves the copy whole. A failed QVERIFY returns from this function only, so the
// caller has to ask whether the test has failed already.
void damage(const QString& folder, const QString& how)
{
    const QDir dir(folder);
    const QString samples = dir.filePath(RecoveryFiles::samples);
    // Looked up before anything is removed, since the path is still needed afterwards to put a
    // folder in the same place.
    const QString state = stateFiles(folder).value(0);
    // Picks the target by the wording: "garbage samples" and "folder in place of samples" hit the
    // samples, while "garbage state" and "folder in place of state" hit the state file. A new kind
    // of samples damage must have "samples" in its text or be named here.
    QFile file(how.contains("samples") || how == "torn last line" ? samples : state);
    if (how == "torn last line") {
        QVERIFY(file.open(QIODevice::Append));
        // A sixth line that stops in the middle of its third value and has no line end, as a write
        // cut off half way leaves it. The five lines before it stay intact, so the offer still
        // reads 25 s.
        file.write("00:25,72,1");
    }
    // Truncating alone makes the empty file; the two garbage kinds go on to write into the file
    // opened here.
    if (how == "empty samples file" || how == "garbage samples" || how == "garbage state")
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    if (how.startsWith("garbage"))
        file.write("\x01\x02,{[\"\r\n\xff\xfe garbage");
    // Both header rows and the settings row are readable, so this copy is turned down for having
    // no measurement and not for being unreadable.
    if (how == "samples without a sample")
        QVERIFY(writeFile(samples, "Rezim,PIP,V1,rr,I:E,PEEP,Obnova\r\nSIMV,25,450,12,1:2,5,5\r\n"
                                   "Time,HR,HR_SYS,HR_DIA,SpO2,ETCO2\r\n"));
    if (how == "newer state cut short") {
        QFile whole(state);
        QVERIFY(whole.open(QIODevice::ReadOnly));
        // The first 40 bytes of the good state become the file with the higher number. A reader
        // that starts from the newest must fall back to state-1.json, and the data row expects the
        // tables back with no problem named.
        QVERIFY(writeFile(dir.filePath("state-2.json"), whole.readAll().left(40)));
    }
    // For the folder kinds the file has to go first, because mkdir cannot create a folder under a
    // name already taken.
    if (how.startsWith("folder in place of") || how == "state file missing")
        QVERIFY(file.remove());
    if (how.startsWith("folder in place of"))
        QVERIFY(QDir().mkdir(file.fileName()));
}

} // namespace

// The recovery copy seen by the user: the start screen's offer, what recovering gives back, the
// copies it leaves alone, and a recording that cannot keep a copy.
class RecoveryTest : public QObject
{
    Q_OBJECT

private slots:
    // Builds a new recording window for each test and collects its recovery messages in `reports`,
    // so that a test can count them and no message box appears. A test that opens the fixture
    // again gets a window without these hooks.
    void init()
    {
        fixture = std::make_unique<RecordingFixture>();
        QVERIFY(fixture->open("5"));
        ui = fixture->ui.get();
        reports.clear();
        ui->recovery.reportFailure = [this](const QString& message) { reports << message; };
        // Later than every copy the tests leave.
        setClock([] { return at(12, 0); });
        // An export that fails ends up as a test failure with its reason, not as a dialog that
        // waits for a click.
        ui->reportExportFailure = [](const QString& reason) { QFAIL(qPrintable(reason)); };
    }
    // The start screen goes before the window it was set up on. `ui` points into the fixture and
    // is not valid again until the next init(). The clock hook is cleared last, so the windows are
    // torn down under the same clock they ran with.
    void cleanup()
    {
        start.reset();
        startWindow.reset();
        fixture.reset();
        setClock({});
    }

    void withNothingToRecoverTheStartScreenIsAsItWas_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("no recovery folder") << "";
        QTest::newRow("an exported copy") << "exported";
    }
    void withNothingToRecoverTheStartScreenIsAsItWas()
    {
        // An empty folder name means that no recording has run, so there is no recovery folder at
        // all; "exported" makes a copy that holds nothing beyond its export.
        QFETCH(QString, folder);
        QString copy;
        if (folder == "exported") {
            record(3);
            click("Export");
            copy = ui->recovery.copy()->folder();
            // Lets go of the copy as a program that has ended would; otherwise the start screen
            // would leave it alone as one in use and it would still be there at the end.
            ui->recovery.suspend();
        }

        openStartScreen();
        // The recovery widgets must not exist at all here, which is stricter than being hidden.
        // Other tests find them created but invisible when there is a problem to name or the last
        // copy has been discarded.
        QVERIFY(!start->recover && !start->discard && !start->recoveryOffer);
        QVERIFY(!startWindow->findChild<QPushButton*>("recover"));
        // The item count and the error label's cell pin down the plain layout, so a leftover row
        // or a shifted label is caught even if nothing extra can be seen.
        QCOMPARE(start->gridLayout->count(), 7);
        int row, column, rowSpan, columnSpan;
        start->gridLayout->getItemPosition(start->gridLayout->indexOf(start->error), &row, &column,
                                           &rowSpan, &columnSpan);
        QCOMPARE(QVector<int>({row, column, rowSpan, columnSpan}), QVector<int>({3, 1, 1, 1}));
        if (folder == "exported")
            QVERIFY(!QFileInfo::exists(copy));
    }

    // `badFile` is the file the start screen must name, empty when nothing is to be reported, and
    // `reason` is the text in brackets after it. Damaged samples mean no offer, while a damaged
    // state file costs only the tables, so those rows are still offered.
    void eachKindOfCopyHasItsOwnOutcome_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<QString>("badFile");
        QTest::addColumn<QString>("reason");
        QTest::newRow("whole") << "none" << true << ""
                               << "";
        QTest::newRow("torn last line") << "torn last line" << true << ""
                                        << "";
        QTest::newRow("empty") << "empty samples file" << false << "samples.csv"
                               << "soubor je prázdný";
        QTest::newRow("garbage") << "garbage samples" << false << "samples.csv"
                                 << "není to čitelný záznam";
        QTest::newRow("no sample") << "samples without a sample" << false << "samples.csv"
                                   << "neobsahuje žádné měření";
        QTest::newRow("folder for samples")
            << "folder in place of samples" << false << "samples.csv"
            << "na místě souboru je složka";
        QTest::newRow("newest log tables cut short") << "newer state cut short" << true << ""
                                                     << "";
        // With no state file there is no one name to report, so the pattern stands in for it in
        // the expected message.
        QTest::newRow("log tables missing") << "state file missing" << true << "state-*.json"
                                            << "soubor chybí";
        QTest::newRow("log tables garbage") << "garbage state" << true << "state-1.json"
                                            << "není to čitelný stav záznamu";
        QTest::newRow("folder for log tables")
            << "folder in place of state" << true << "state-1.json"
            << "na místě souboru je složka";
    }
    void eachKindOfCopyHasItsOwnOutcome()
    {
        QFETCH(QString, damage);
        QFETCH(bool, offered);
        QFETCH(QString, badFile);
        QFETCH(QString, reason);
        const QString copy = leaveCopy(at(10, 32));
        ::damage(copy, damage);
        // A QVERIFY that failed inside damage() does not stop this function; going on would test a
        // copy that is not damaged as intended.
        if (QTest::currentTestFailed())
            return;

        openStartScreen();
        // The buttons exist even when nothing is offered, because the screen has a problem to
        // show. isVisibleTo() asks whether the widget would show along with its window, so the
        // result does not depend on the window system having mapped it yet.
        QCOMPARE(start->recover->isVisibleTo(startWindow.get()), offered);
        QCOMPARE(start->discard->isVisibleTo(startWindow.get()), offered);
        if (offered) {
            QCOMPARE(start->recover->text(), QString("Obnovit záznam"));
            QCOMPARE(start->recoveryOffer->text(),
                     QString("Neuložený záznam z 16. 12. 2026 10:32, 25 s"));
        }
        // The message names the file relative to the working folder and with the platform's
        // separators, so the expected path is built the same way.
        const QString badPath = QDir::toNativeSeparators(
            QDir::current().relativeFilePath(QDir(copy).filePath(badFile)));
        QCOMPARE(start->recoveryProblems->isVisibleTo(startWindow.get()), !badFile.isEmpty());
        if (!badFile.isEmpty()) {
            QVERIFY2(start->recoveryProblems->text().contains(badPath + " (" + reason + ")"),
                     qPrintable(start->recoveryProblems->text()));
            QCOMPARE(start->recoveryProblems->text().count('\n'), 0);
            // Looking at a copy must not rename or remove the file complained about; it is set
            // aside under another name only when the user recovers.
            QVERIFY(QFileInfo::exists(QDir(copy).filePath(badFile)) ||
                    damage == "state file missing");
        }

        if (!offered) {
            // Kept as it is, and the ways to a record and to a new operation are open.
            QVERIFY(QFileInfo::exists(copy));
            // An empty answer stands for a file dialog that was cancelled, and keeps a real dialog
            // from opening.
            start->askForRecordFile = [] { return QString(); };
            QTest::mouseClick(start->History, Qt::LeftButton);
            QCOMPARE(start->error->text(), QString("Není CSV soubor"));
            QVERIFY(start->error->isVisibleTo(startWindow.get()));
            QTest::mouseClick(start->newOperation, Qt::LeftButton);
            QVERIFY(dynamic_cast<Ui_Table*>(start->ui.get()));
            return;
        }
        QTest::mouseClick(start->recover, Qt::LeftButton);
        // After a click `start->ui` holds the screen that took over, so its dynamic type tells
        // where the user ended up: Ui_MainWindow for a recording, Ui_Table for the ventilation
        // form.
        auto* recovered = dynamic_cast<Ui_MainWindow*>(start->ui.get());
        QVERIFY(recovered);
        QVERIFY(start->MainWindow->isVisible());
        // A state file that cannot be read is named again once the recording is back.
        QCOMPARE(told.size(), badFile.isEmpty() ? 0 : 1);
        if (!badFile.isEmpty())
            QVERIFY2(told[0].startsWith("Infuze, léky a události záchranné kopie nelze přečíst (" +
                                        reason + ")"),
                     qPrintable(told[0]));
        QCOMPARE(recovered->currentRecord().timeLabels, fourTicks().timeLabels);
        const bool tablesRead = badFile.isEmpty();
        // An item exists in that cell only if the log came back; with an unreadable state the
        // recording returns with its samples and an empty table.
        QCOMPARE(recovered->Table_1->item(0, 0) != nullptr, tablesRead);
        // An unreadable state is kept under a name ending in .unreadable. AllEntries is needed
        // because in one case that entry is a folder. When the state file was missing there is
        // nothing to keep, so the count is not checked.
        if (damage != "state file missing")
            QCOMPARE(QDir(copy).entryList({"*.unreadable"}, QDir::AllEntries).size(),
                     tablesRead ? 0 : 1);
    }

    // A copy, its folder, the recovery folder or .velmora a symbolic link to somewhere else: the
    // start screen names the link in one line, offers nothing through it and removes nothing, and
    // a recording writes nothing there, though the copy looks exported and would otherwise go.
    void noLinkInTheProgramsFolderIsFollowed_data()
    {
        // The copy lies two levels below .velmora, in the recovery folder, so ".." is the recovery
        // folder and "../.." is .velmora itself.
        QTest::addColumn<QString>("moved"); // relative to the copy's folder; "" the copy itself
        QTest::addColumn<QString>("link");  // relative to the working folder
        QTest::newRow(".velmora") << "../.."
                                  << ".velmora";
        QTest::newRow("recovery folder") << ".."
                                         << ".velmora/recovery";
        QTest::newRow("copy folder") << ""
                                     << "copy";
        QTest::newRow("samples.csv") << "samples.csv"
                                     << "copy/samples.csv";
        QTest::newRow("state file") << "state-1.json"
                                    << "copy/state-1.json";
        QTest::newRow("lock, dangling") << "lock"
                                        << "copy/lock";
    }
    void noLinkInTheProgramsFolderIsFollowed()
    {
        QFETCH(QString, moved);
        QFETCH(QString, link);
        const QString copy = leaveCopy(at(10, 32));
        // Makes the copy one that the start screen would delete if it were not reached through a
        // link, so a clean-up that follows links would show as a change outside.
        markAllExported(copy);
        QTemporaryDir outside;
        const QString from = QDir::cleanPath(QDir(copy).filePath(moved.isEmpty() ? "." : moved));
        // Only the rows that start with "copy" are changed, for example "copy/lock" into
        // ".velmora/recovery/<copy's folder>/lock"; the two folder rows contain no such text and
        // pass through.
        const QString linkPath = QDir::current().absoluteFilePath(
            QString(link).replace("copy", QDir::current().relativeFilePath(copy)));
        const QString target = outside.filePath("elsewhere");
        // There is no lock file to move, since leaveCopy() left the copy unheld. The link is made
        // to a name that does not exist, so a lock taken through it would create "elsewhere"
        // outside and be seen in the comparison.
        if (moved == "lock")
            QVERIFY(QFile::link(target, linkPath)); // dangling: nothing may be made through it
        else
            QVERIFY(QDir().rename(from, target) && QFile::link(target, linkPath));
        // Taken after the move, so it is the state that the start screen and the recording must
        // leave unchanged.
        const QMap<QString, QByteArray> before = filesIn(outside.path());

        openStartScreen();
        // Either form counts as no offer: no button at all, or one that is hidden.
        QVERIFY(!start->recover || !start->recover->isVisibleTo(startWindow.get()));
        const QString line = start->recoveryProblems->text();
        QVERIFY2(
            line.contains(QDir::toNativeSeparators(QDir::current().relativeFilePath(linkPath)) +
                          " je symbolický odkaz"),
            qPrintable(line));
        QCOMPARE(line.count('\n'), 0);
        // Starts a recording in the same working folder, which has to look for a place for its own
        // copy while the link is there.
        record(2);
        if (start->discard)
            QTest::mouseClick(start->discard, Qt::LeftButton);
        // Destroyed before the comparison, so that anything the screen does on its way out is
        // covered as well.
        start.reset();

        QCOMPARE(filesIn(outside.path()), before);
        // The link must survive too: removing or replacing it would leave the outside files equal
        // and still have touched what the user put there.
        QVERIFY(QFileInfo(linkPath).isSymLink());
    }

    // A row that cannot be read: "Obnovit záznam" brings back every sample, that row's as a gap
    // the charts show as a failed feed, and says which row it was and where the file is kept.
    void aBadRowIsToldOfAndEverySampleComesBack()
    {
        const QString copy = leaveCopy(at(10, 32));
        const QString samples = QDir(copy).filePath(RecoveryFiles::samples);
        QFile file(samples);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        file.close();
        // Turns the heart rate of the fourth sample into text that is no number and leaves its
        // label readable. The file begins with two settings rows and the samples' header, so 00:00
        // is row 4 and 00:15 is row 7, the row named in the message.
        bytes.replace("00:15,", "00:15,x");
        QVERIFY(writeFile(samples, bytes));

        openStartScreen();
        QVERIFY(start->recover && start->recover->isVisibleTo(startWindow.get()));
        QTest::mouseClick(start->recover, Qt::LeftButton);
        QCOMPARE(told, QStringList("Obnoveno 5 měření. 1 řádků záchranné kopie nelze přečíst "
                                   "(řádky 7); jejich měření chybí a záznam je ukazuje jako "
                                   "výpadek monitoru. Celý soubor zůstává ke kontrole jako "
                                   "samples.csv.unreadable."));
        auto* recovered = dynamic_cast<Ui_MainWindow*>(start->ui.get());
        QVERIFY(recovered);
        const OperationRecord record = recovered->currentRecord();
        QCOMPARE(record.timeLabels, fourTicks().timeLabels);
        // The gap keeps its place in the series with a value of 0, so the samples after it stay at
        // their own index and time; index 4 is checked for that reason.
        QCOMPARE(record.HR[3], 0);
        QCOMPARE(record.HR[4], fourTicks().HR[4]);
        // The session counts samples from 0, so 00:15 is the range 3 to 3. The reason recorded is
        // an unreadable line, the same kind a live feed can report.
        QCOMPARE(recovered->session.feedFailures(),
                 (QVector<FeedFailure>{{3, 3, FeedState::LineNotReadable}}));
        // The kept file is the damaged one byte for byte, not a rewritten version of it.
        QCOMPARE(fileBytes(samples + ".unreadable"), bytes);
    }

    // A settings row that cannot be read: the offer says so, the recording comes back to the
    // ventilation form, its refresh period filled in from the samples, and goes on with the
    // settings typed there, which the copy then holds.
    void damagedSettingsAreAskedForAgain()
    {
        const QString copy = leaveCopy(at(10, 32));
        const QString samples = QDir(copy).filePath(RecoveryFiles::samples);
        QByteArray bytes = fileBytes(samples);
        // Makes sure the row is there to be damaged; a replace that found nothing would leave a
        // whole copy and test something else.
        QVERIFY(bytes.contains("SIMV,25,450,12,1:2,5,5\r\n"));
        // The stray quote makes the settings row unreadable while the rows below it stay as they
        // were, so the length in the offer is unaffected.
        QVERIFY(writeFile(samples, bytes.replace("SIMV,25,450,12,1:2,5,5\r\n", "SIMV,2\"5\r\n")));

        openStartScreen();
        QVERIFY(start->recover->isVisibleTo(startWindow.get()));
        QCOMPARE(start->recoveryOffer->text(),
                 QString("Neuložený záznam z 16. 12. 2026 10:32, 25 s"));
        QVERIFY2(start->recoveryProblems->text().contains(
                     "Nastavení ventilace záchranné kopie nelze přečíst"),
                 qPrintable(start->recoveryProblems->text()));
        QTest::mouseClick(start->recover, Qt::LeftButton);
        QCOMPARE(told, QStringList("Nastavení ventilace záchranné kopie nelze přečíst; zadejte "
                                   "ho prosím znovu. Celý soubor zůstává ke kontrole jako "
                                   "samples.csv.unreadable."));
        auto* form = dynamic_cast<Ui_Table*>(start->ui.get());
        QVERIFY(form);
        // The settings row is lost, yet the period can be had from the labels, which lie 5 s
        // apart.
        QCOMPARE(form->renew->text(), QString("5"));
        // In the order in which the record keeps its settings, and the fields below follow the
        // same order, so the list can be compared directly with `ventilation`.
        const QStringList settings{"PCV", "20", "400", "14", "1:2", "6", "5"};
        QLineEdit* const fields[] = {form->Rezim, form->PIP,  form->V1,   form->rr,
                                     form->IE,    form->PEEP, form->renew};
        for (int i = 0; i < 7; ++i)
            fields[i]->setText(settings[i]);
        // The samples were taken 5 s apart: another period would put them at other times.
        form->renew->setText("2");
        QTest::mouseClick(form->Next, Qt::LeftButton);
        QCOMPARE(form->error->text(), QString("Obnovený záznam měří po 5 s; Obnova musí být 5"));
        // The refused form must stay where it is: no recording may have been opened behind the
        // error text.
        QVERIFY(!dynamic_cast<Ui_MainWindow*>(form->ui.get()));
        form->renew->setText("5");
        QTest::mouseClick(form->Next, Qt::LeftButton);
        auto* recovered = dynamic_cast<Ui_MainWindow*>(form->ui.get());
        QVERIFY(recovered);
        QCOMPARE(recovered->currentRecord().ventilation, settings);
        QCOMPARE(recovered->currentRecord().timeLabels, fourTicks().timeLabels);
        // Read from disk while the recovered recording is running, which shows that the typed
        // settings reached the copy and not only the window. A copy that cannot be read becomes an
        // empty record, so the comparison fails without touching an empty optional.
        QCOMPARE(readRecoveryCopy(copy).record.value_or(OperationRecord()).ventilation, settings);
    }

    // A copy left by the program before the log book, its tables kept cell by cell: the window
    // shows them as they were, texts, times and selectors, and the record holds the same rows.
    void aCopyOfTheTablesComesBackInTheWindow()
    {
        // The samples come from the current writer with an empty log; only the state file is then
        // exchanged for one in the older form, under the same name.
        const QString copy = leaveCopy(at(10, 32), fourTicks(), LogBook());
        const QString state = stateFiles(copy).value(0);
        QVERIFY(QFile::remove(state));
        // Each cell is table, row, column and text, with tables numbered from 1 and rows and
        // columns from 0. Each selector is row, column and chosen index. The row's stamp says 10 s
        // and its original 5 s, as for a row whose time was changed afterwards.
        QVERIFY(writeFile(state, R"({"format": 1, "exportedSamples": 0, "tablesExported": false,
            "cells": [[1, 0, 0, "Ringer"], [1, 0, 1, "500 ml"], [1, 0, 2, "00:10"],
                      [2, 1, 2, "100"], [2, 1, 3, "00:15"]],
            "selectors": [[1, 0, 1, true], [1, 1, 4]],
            "rowStamps": [{"table": 1, "row": 0,
                "stamp": {"elapsedSeconds": 10, "clockTime": "2026-12-16T10:32:10+01:00"},
                "original": {"elapsedSeconds": 5, "clockTime": "2026-12-16T10:32:05+01:00"}}]})"));

        openStartScreen();
        QTest::mouseClick(start->recover, Qt::LeftButton);
        auto* recovered = dynamic_cast<Ui_MainWindow*>(start->ui.get());
        QVERIFY(recovered);
        for (const auto& [table, row, column, text] :
             {std::tuple{recovered->Table_1, 0, 0, "Ringer"},
              {recovered->Table_1, 0, 1, "500 ml"},
              {recovered->Table_1, 0, 2, "00:10"},
              {recovered->Table_2, 1, 2, "100"},
              {recovered->Table_2, 1, 3, "00:15"}}) {
            // A cell that was never filled has no item, so this is checked before its text is
            // read.
            QVERIFY(table->item(row, column));
            QCOMPARE(table->item(row, column)->text(), QString(text));
        }
        QCOMPARE(selector(recovered, 1, 0)->currentIndex(), 1);
        QCOMPARE(selector(recovered, 1, 1)->currentIndex(), 4);
        QCOMPARE(recovered->currentRecord().infusions,
                 (QVector<QStringList>{{"Ringer", "500 ml", "00:10"}}));
        // The first two values come from the selectors, not from typed cells: index 1 in column 0
        // reads "mg" and index 4 in column 1 reads "Propofol".
        QCOMPARE(recovered->currentRecord().drugs,
                 (QVector<QStringList>{{"mg", "Propofol", "100", "00:15"}}));
        const LogBookEntry* infusion = recovered->session.logBook().entryAt(LogEntry::Infusions, 0);
        QVERIFY(infusion && infusion->original());
        // The table shows 00:10, but the first stamp of 5 s must live on in the log book next to
        // it.
        QCOMPARE(infusion->original()->elapsedSeconds, 5);
    }

    // `offer` is the length expected in the offer, empty when there must be none. Two ticks make
    // three samples, hence 15 s; two more after the export make five, hence 25 s. Changing the
    // tables adds no sample, so those rows stay at 15 s but count as unsaved again.
    void exportDecidesWhatIsOffered_data()
    {
        QTest::addColumn<QString>("afterExport");
        QTest::addColumn<QString>("offer");
        QTest::newRow("not exported") << "no export"
                                      << "15 s";
        QTest::newRow("exported, unchanged") << ""
                                             << "";
        QTest::newRow("exported, then Start and two ticks") << "two ticks"
                                                            << "25 s";
        QTest::newRow("exported, then a log cell typed") << "log cell"
                                                         << "15 s";
        QTest::newRow("exported, then a selector moved") << "selector"
                                                         << "15 s";
        // Pressing Start on a recording that already has samples adds none by itself, so the
        // export still holds everything and the copy goes.
        QTest::newRow("exported, then Start pressed") << "Start"
                                                      << "";
    }
    void exportDecidesWhatIsOffered()
    {
        QFETCH(QString, afterExport);
        QFETCH(QString, offer);
        record(2);
        if (afterExport != "no export")
            click("Export");
        if (afterExport == "two ticks" || afterExport == "Start")
            click("Start");
        if (afterExport == "two ticks") {
            ui->update_plot_data();
            ui->update_plot_data();
        }
        if (afterExport == "log cell")
            typeIntoCell(ui->Table_1, 3, 0, "NaCl");
        if (afterExport == "selector")
            qobject_cast<QComboBox*>(ui->Table_2->cellWidget(7, 1))->setCurrentIndex(3);
        const QString copy = ui->recovery.copy()->folder();
        // The program ends without a word, as a crash ends it.
        ui->recovery.suspend();

        openStartScreen();
        QCOMPARE(start->recover && start->recover->isVisibleTo(startWindow.get()),
                 !offer.isEmpty());
        if (offer.isEmpty()) {
            QVERIFY(!QFileInfo::exists(copy));
            return;
        }
        // The ", " in front keeps "15 s" from matching the end of a longer length such as "1 min
        // 15 s".
        QVERIFY(start->recoveryOffer->text().endsWith(", " + offer));
    }

    void newestIsOfferedFirstAndDiscardRemovesOnlyTheConfirmedOne()
    {
        const QString older = leaveCopy(at(10, 32));
        const QString newer = leaveCopy(at(11, 5));
        openStartScreen();
        QStringList questions;
        bool confirm = false;
        // Stands in for the question box. It refers to the two locals, so the answer can be
        // switched between clicks and the questions can be read afterwards; no discard may be
        // clicked once this function has returned.
        start->confirmDiscard = [&](const QString& question) {
            questions << question;
            return confirm;
        };
        QCOMPARE(start->recoveryOffer->text(),
                 QString("Neuložený záznam z 16. 12. 2026 11:05, 25 s"));

        QTest::mouseClick(start->discard, Qt::LeftButton);
        QCOMPARE(questions,
                 QStringList("Zahodit neuložený záznam z 16. 12. 2026 11:05 (25 s)? Jeho "
                             "nastavení ventilace, všechna měření, infuze a léky budou "
                             "nenávratně ztraceny."));
        // The answer was no, so neither copy may be touched.
        QVERIFY(QFileInfo::exists(newer) && QFileInfo::exists(older));

        confirm = true;
        QTest::mouseClick(start->discard, Qt::LeftButton);
        QVERIFY(!QFileInfo::exists(newer));
        QVERIFY(QFileInfo::exists(older));
        // The same screen moves on to the next copy after a discard, without being opened again.
        QCOMPARE(start->recoveryOffer->text(),
                 QString("Neuložený záznam z 16. 12. 2026 10:32, 25 s"));

        QTest::mouseClick(start->discard, Qt::LeftButton);
        QVERIFY(!QFileInfo::exists(older));
        // The widgets were created for the first offer, so here they are hidden and not null.
        QVERIFY(!start->recover->isVisibleTo(startWindow.get()));
        QVERIFY(!start->recoveryOffer->isVisibleTo(startWindow.get()));
        // The copies' folders are gone as a whole, with no lock or state file left behind in the
        // recovery folder.
        QCOMPARE(QDir(recoveryFolderIn(".")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
    }

    void theOlderCopyIsOfferedOnceTheNewerIsExported()
    {
        leaveCopy(at(10, 32));
        // The test clock stands at 12:00, so this copy is newer than the one from 10:32 and is
        // offered first. Its three samples give 15 s against 25 s, which tells the two apart.
        record(2);
        ui->recovery.suspend();
        openStartScreen();
        QVERIFY(start->recoveryOffer->text().endsWith(", 15 s"));

        QTest::mouseClick(start->recover, Qt::LeftButton);
        auto* recovered = dynamic_cast<Ui_MainWindow*>(start->ui.get());
        QVERIFY(recovered);
        recovered->reportExportFailure = [](const QString& reason) { QFAIL(qPrintable(reason)); };
        QTest::mouseClick(recovered->Export, Qt::LeftButton);
        // Releases the exported copy, so the next start screen can clear it away and get to the
        // older one.
        recovered->recovery.suspend();

        openStartScreen();
        QCOMPARE(start->recoveryOffer->text(),
                 QString("Neuložený záznam z 16. 12. 2026 10:32, 25 s"));
    }

    void aCopyHeldByARunningProgramIsLeftAlone()
    {
        const QString copy = leaveCopy(at(10, 32));
        {
            QLockFile held(QDir(copy).filePath(RecoveryFiles::lock));
            QVERIFY(held.tryLock());
            openStartScreen();
            // The held copy is the only one, and being in use is not a problem to report, so the
            // recovery widgets are not even created.
            QVERIFY(!start->recover);
            QVERIFY(QFileInfo::exists(QDir(copy).filePath(RecoveryFiles::samples)));
        }
        // A recording running in this program holds its own copy the same way.
        record(1);
        // The lock went with the block above, so the 10:32 copy is free again. The running
        // recording's copy is newer but held, and must be skipped in its favour.
        openStartScreen();
        QVERIFY(start->recover);
        QCOMPARE(start->recoveryOffer->text(),
                 QString("Neuložený záznam z 16. 12. 2026 10:32, 25 s"));
        QVERIFY(!start->recoveryProblems->isVisibleTo(startWindow.get()));
    }

    void recoveringPutsTheRecordingBackAsItWas()
    {
        writeMonitor(monitorLine(70));
        click("Start");
        // Start takes the sample at 00:00 and tick n the one at 5n seconds, so there are 21
        // samples in the end. The actions are spread over the ticks so that samples, events and
        // table changes reach the copy interleaved.
        for (int tick = 1; tick <= 20; ++tick) {
            writeMonitor(monitorLine(70 + tick));
            // Removed after this tick's line was written, so sample 15 finds no file; the next
            // tick writes it again and the outage is a single sample.
            if (tick == 15)
                QVERIFY(QFile::remove(fixture->monitorFile()));
            ui->update_plot_data();
            if (tick == 5)
                ui->events->mark("Indukce");
            if (tick == 3) {
                // The comma in the name has to survive the comma-separated export that is read
                // back at the end.
                typeIntoCell(ui->Table_1, 0, 0, "Ringer, 1/1");
                typeIntoCell(ui->Table_1, 0, 1, "500 ml");
                typeIntoCell(ui->Table_1, 1, 0, "jen nazev");
            }
            if (tick == 7) {
                typeIntoCell(ui->Table_2, 2, 2, "0,5");
                selector(ui, 2, 0)->setCurrentIndex(2);
                selector(ui, 2, 1)->setCurrentIndex(8);
                // A click alone stamps the row, with nothing typed. At tick 7 that is 35 s,
                // checked below as 00:35.
                RecordingFixture::clickCell(ui->Table_2, 5, 2);
            }
            if (tick == 12)
                typeIntoCell(ui->Table_1, 0, 1, "");
        }
        click("Stop");
        ui->recovery.suspend();

        openStartScreen();
        // 21 samples of 5 s are 105 s. The text is cut at the first ", " to drop the date.
        QCOMPARE(start->recoveryOffer->text().section(", ", 1), QString("1 min 45 s"));
        QTest::mouseClick(start->recover, Qt::LeftButton);
        auto* recovered = dynamic_cast<Ui_MainWindow*>(start->ui.get());
        QVERIFY(recovered);
        QVERIFY(!startWindow->isVisible());
        QVERIFY(start->MainWindow->isVisible());

        QCOMPARE(recovered->currentRecord(), ui->currentRecord());
        QCOMPARE(recovered->vent, ui->vent);
        QCOMPARE(recovered->interval, 5);
        QCOMPARE(recovered->time_long, ui->time_long);
        QVERIFY(recovered->started);
        // Recovering brings the recording back stopped; it measures again only after the user
        // presses Start.
        QVERIFY(!recovered->timer->isActive());
        QCOMPARE(recovered->xdict->ticks(), ui->xdict->ticks());
        // The event and the samples of the missing monitor file are marked as they were.
        QCOMPARE(marks(ui->Graph_1), (QStringList{"Indukce", "band 16 to 16"}));
        for (const auto& [mine, theirs] : {std::pair{recovered->Graph_1, ui->Graph_1},
                                           std::pair{recovered->Graph_2, ui->Graph_2}}) {
            QCOMPARE(marks(mine), marks(theirs));
            QCOMPARE(mine->xAxis->range(), theirs->xAxis->range());
            QCOMPARE(mine->yAxis->range(), theirs->yAxis->range());
            QCOMPARE(mine->legend->itemCount(), theirs->legend->itemCount());
            QCOMPARE(mine->graphCount(), theirs->graphCount());
            for (int curve = 0; curve < theirs->graphCount(); ++curve) {
                QCOMPARE(mine->graph(curve)->name(), theirs->graph(curve)->name());
                QCOMPARE(values(mine->graph(curve)), values(theirs->graph(curve)));
            }
        }
        for (const auto& [mine, theirs] : {std::pair{recovered->Table_1, ui->Table_1},
                                           std::pair{recovered->Table_2, ui->Table_2}}) {
            for (int row = 0; row < theirs->rowCount(); ++row) {
                for (int column = 0; column < theirs->columnCount(); ++column) {
                    const QTableWidgetItem* expected = theirs->item(row, column);
                    const QTableWidgetItem* item = mine->item(row, column);
                    // Compares whether an item exists before its content, since an untouched cell
                    // and an emptied one look the same on screen.
                    QCOMPARE(item != nullptr, expected != nullptr);
                    if (expected) {
                        QCOMPARE(item->text(), expected->text());
                        // The flags decide which cells can be edited, so a row that looks right
                        // but can no longer be typed into is caught here.
                        QCOMPARE(item->flags(), expected->flags());
                    }
                }
            }
        }
        for (int row = 0; row < 50; ++row) {
            for (int column = 0; column < 2; ++column)
                QCOMPARE(selector(recovered, row, column)->currentIndex(),
                         selector(ui, row, column)->currentIndex());
        }
        QCOMPARE(recovered->Table_2->item(5, 3)->text(), QString("00:35"));
        QCOMPARE(recovered->Table_1->item(0, 1)->text(), QString());

        // Start goes on from the last label; what follows is kept and exported with the rest.
        writeMonitor(monitorLine(99));
        QTest::mouseClick(recovered->Start, Qt::LeftButton);
        QVERIFY(recovered->timer->isActive());
        recovered->update_plot_data();
        // The last label was 01:40, so the first new sample is at 21 x 5 = 105 s. Start itself
        // added none, which makes 22 points on the curve.
        QCOMPARE(recovered->time_short.last(), QString("01:45"));
        QCOMPARE(recovered->HR_data.last(), 99);
        QCOMPARE(recovered->HR_line->dataCount(), 22);
        typeIntoCell(recovered->Table_1, 9, 0, "Plasmalyte");
        const QString copy = recovered->recovery.copy()->folder();
        // Read while the window is still running: the new sample and the typed cell must already
        // be on disk, because a crash would give no later chance to write them.
        const CopyContents kept = readRecoveryCopy(copy);
        QCOMPARE(kept.record->timeLabels, recovered->time_short);
        const LogBookEntry* typed = kept.state->log.entryAt(LogEntry::Infusions, 9);
        QVERIFY(typed);
        QCOMPARE(typed->cells.value(LogBookEntry::InfusionName), QString("Plasmalyte"));

        recovered->reportExportFailure = [](const QString& reason) { QFAIL(qPrintable(reason)); };
        QTest::mouseClick(recovered->Export, Qt::LeftButton);
        const QStringList exported = QDir("Export").entryList({"*.csv"}, QDir::Files);
        QCOMPARE(exported.size(), 1);
        QCOMPARE(readRecordFile(QDir("Export").filePath(exported[0])).value_or(OperationRecord()),
                 recovered->currentRecord());
        // The recovered samples and the new ones both count as exported, so the next start screen
        // would have nothing to offer.
        QVERIFY(readRecoveryCopy(copy).allExported());
    }

    void withoutRoomForTheCopyTheRecordingGoesOn()
    {
        // A file where the folder would be: as a read-only working directory, even for root.
        QVERIFY(writeFile(".velmora", "not a folder"));
        // Four samples are taken, and each would be a chance to complain; the single report shows
        // that the failure is told only once.
        record(3);
        QCOMPARE(reports.size(), 1);
        QVERIFY2(reports[0].startsWith("Záznam nemá záchrannou kopii: Složku "),
                 qPrintable(reports[0]));
        QVERIFY(reports[0].contains("Exportem"));
        QVERIFY(!ui->recovery.copy());
        QCOMPARE(ui->time_short.size(), 4);
        QVERIFY(ui->timer->isActive());
        click("Export");
        // The export does not depend on the copy, so the user still has a way to save the
        // recording.
        QCOMPARE(QDir("Export").entryList({"*.csv"}, QDir::Files).size(), 1);
        QCOMPARE(reports.size(), 1);
    }

    void theUserSeesTheMessageOnceWithoutTheRecordingWaiting()
    {
        QVERIFY(writeFile(".velmora", "not a folder"));
        // Opened again to get a window with its own way of telling the user, since init() replaced
        // that of the first one. `ui` must be fetched again because the earlier window is gone.
        QVERIFY(fixture->open("5"));
        ui = fixture->ui.get();
        record(2);
        QMessageBox* box = nullptr;
        // The box appears only once the event loop runs, after record() has returned, so the ticks
        // did not wait for it. The assignment inside the check is repeated until a box is found.
        QTRY_VERIFY((box = fixture->window->findChild<QMessageBox*>()));
        QTRY_VERIFY(box->isVisible());
        QVERIFY(box->text().startsWith("Záznam nemá záchrannou kopii"));
        ui->update_plot_data();
        // Another sample while the box is open must not bring up a second one.
        QCOMPARE(fixture->window->findChildren<QMessageBox*>().size(), 1);
        box->accept();
    }

    void aCellCommittedAsTheWindowGoesLeavesTheCopyWhole()
    {
        record(2);
        // The click stamps row 4, and that stamp is the one log entry expected in the copy.
        RecordingFixture::clickCell(ui->Table_1, 4, 0);
        QTest::keyClick(ui->Table_1->viewport(), Qt::Key_F2);
        QLineEdit* editor = nullptr;
        QTRY_VERIFY((editor = RecordingFixture::openEditor(ui->Table_1)));
        QTest::keyClicks(editor, "NaCl");
        // Return commits the cell only once the event loop runs: here, as the window goes.
        QTest::keyClick(editor, Qt::Key_Return);
        // Fetched while the screen still exists; afterwards the copy can be reached only by its
        // path.
        const QString copy = ui->recovery.copy()->folder();
        // As at the program's end, the screen goes before its window.
        fixture->ui.reset();
        fixture->window.reset();
        const CopyContents contents = readRecoveryCopy(copy);
        QCOMPARE(contents.record.value_or(OperationRecord()).timeLabels.size(), 3);
        QVERIFY(contents.state);
        // The row's stamp, and nothing of what came after the screen had gone.
        QCOMPARE(contents.state->log.entries().size(), 1);
        QVERIFY(contents.state->log.entries()[0].stamp);
        // The commit of "NaCl" arrives when the screen is gone, so the text is lost, but it must
        // neither crash nor leave a half-written state.
        QVERIFY(contents.state->log.entries()[0].cells.isEmpty());
    }

    void novyLetsTheNextRunOfferTheRecording_data()
    {
        QTest::addColumn<bool>("restarts");
        QTest::newRow("the new run starts") << true;
        QTest::newRow("the new run does not start") << false;
    }
    void novyLetsTheNextRunOfferTheRecording()
    {
        QFETCH(bool, restarts);
        record(2);
        // Replaces the start of a new process by a fixed answer, so that both outcomes can be
        // tried without launching anything.
        setRestartLauncher([restarts](const ProgramLaunch&) { return restarts; });
        click("New");
        setRestartLauncher({});
        bool held = false;
        // The lock is taken only for this comparison. If the new run started, the copy must be
        // free for it; if not, this recording goes on and must still hold it, which is what `held`
        // then reports.
        const bool free =
            lockRecoveryCopy(ui->recovery.copy()->folder(), nullptr, &held) != nullptr;
        QCOMPARE(free, restarts);
        QCOMPARE(held, !restarts);
        QVERIFY(reports.isEmpty());
    }

private:
    // A recording started on a monitor export, then the given number of ticks.
    void record(int ticks)
    {
        writeMonitor(monitorLine(70));
        click("Start");
        for (int tick = 0; tick < ticks; ++tick)
            ui->update_plot_data();
    }
    // Types as a user does; the cell is committed once the event loop has run.
    static void typeIntoCell(QTableWidget* table, int row, int column, const QString& text)
    {
        RecordingFixture::typeIntoCell(table, row, column, text);
        QTRY_VERIFY(table->item(row, column) && table->item(row, column)->text() == text);
    }
    // Replaces the whole file, so the monitor export holds just its header and one reading.
    void writeMonitor(const QByteArray& line)
    {
        QVERIFY(writeFile(fixture->monitorFile(), monitorHeader + line));
    }
    // The labels of a chart's events and where its bands lie, in order.
    static QStringList marks(QCustomPlot* chart)
    {
        QStringList found;
        if (auto* bands = chart->findChild<FeedFailureBands*>()) {
            for (const FeedFailure& range : bands->ranges())
                found << QString("band %1 to %2").arg(range.first).arg(range.last);
        }
        if (auto* events = chart->findChild<EventMarkers*>()) {
            for (const RecordEvent& event : events->events())
                found << eventLabel(event);
        }
        found.sort();
        return found;
    }
    // Every file below the folder, by its path, without following links.
    static QMap<QString, QByteArray> filesIn(const QString& folder)
    {
        QMap<QString, QByteArray> files;
        // Hidden and System bring in dot entries and dangling links, so something like a lock made
        // outside is listed as well.
        QDirIterator entries(folder,
                             QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
        while (entries.hasNext()) {
            const QString path = entries.next();
            QFile file(path);
            // Whatever is not a readable file gets a fixed text, so folders count in the
            // comparison by their path alone.
            files.insert(path, entries.fileInfo().isFile() && file.open(QIODevice::ReadOnly)
                                   ? file.readAll()
                                   : QByteArray("(folder)"));
        }
        return files;
    }
    // The copy's state then says that an export holds everything in it.
    static void markAllExported(const QString& copy)
    {
        const QString path = stateFiles(copy).value(0);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QJsonObject state = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
        // Any number from 5 up would do, since the copy holds five samples.
        state["exportedSamples"] = 100;
        state["unchangedSinceExport"] = true;
        QVERIFY(writeFile(path, QJsonDocument(state).toJson()));
        // Confirms that the edited fields are really the ones the reader goes by; otherwise the
        // link test could pass with a copy nobody would have deleted.
        QVERIFY(readRecoveryCopy(copy).allExported());
    }
    // Looks the button up by its object name in the recording window, so the start screen's
    // buttons are not reached this way.
    void click(const char* button)
    {
        QTest::mouseClick(fixture->window->findChild<QPushButton*>(button), Qt::LeftButton);
    }
    void openStartScreen()
    {
        // The old screen has to go before the assignment below destroys the window it was set up
        // on.
        start.reset();
        startWindow = std::make_unique<QMainWindow>();
        start = std::make_unique<Ui_Base>();
        // Searches the recovery folder while building the screen, so a copy must be left, damaged
        // or locked before this call to have an effect.
        start->setupUi(startWindow.get());
        // What a recovery says it could not read is collected, not shown in a box that waits.
        told.clear();
        start->tellPartlyRecovered = [this](const QString& message) { told << message; };
        startWindow->show();
    }
    // Gives null when the cell holds no combo box. Columns 0 and 1 of the drug table are the two
    // with selectors.
    static QComboBox* selector(Ui_MainWindow* window, int row, int column)
    {
        return qobject_cast<QComboBox*>(window->Table_2->cellWidget(row, column));
    }
    // The points, a gap (NaN, which equals nothing) as -1 so that gaps compare.
    static QVector<double> values(QCPGraph* curve)
    {
        QVector<double> values;
        // Keys and values alternate in the result, so a point at the wrong place on the time axis
        // differs just as a wrong value does.
        for (auto point = curve->data()->constBegin(); point != curve->data()->constEnd(); ++point)
            values << point->key << (std::isnan(point->value) ? -1 : point->value);
        return values;
    }

    std::unique_ptr<RecordingFixture> fixture;
    // Owned by the fixture; it has to be fetched again whenever the fixture is opened anew.
    Ui_MainWindow* ui = nullptr;
    QStringList reports;
    // Declared before `start`, so that members destroyed in reverse order also take the screen
    // down before its window.
    std::unique_ptr<QMainWindow> startWindow;
    std::unique_ptr<Ui_Base> start;
    // Holds the messages of the current start screen only, since openStartScreen() clears it.
    QStringList told;
};

// Supplies main() with an application object for the widgets. The .moc include has to follow
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(RecoveryTest)
#include "tst_recovery.moc"
