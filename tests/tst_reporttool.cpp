// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "history/history.h"
#include "record/recordsupplement.h"
#include "tests/filesizelimit.h"
#include "tests/pdftext.h"
#include "tests/recordsamples.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

// velmora-report run as a user or an archiving script runs it.
class ReportToolTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before each test function and again before each data row. Assigning a new
    // QTemporaryDir destroys the previous one, which deletes its folder, so files left by one row
    // cannot turn up in the lists the next one compares.
    void init()
    {
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        // Must follow the replacement above: dir only holds a path, and the old one names a folder
        // that is now gone.
        dir = QDir(folder->path());
    }

    // With no -o the PDF takes the record's folder and base name, with pdf in place of csv.
    void writesThePdfBesideTheRecord()
    {
        QVERIFY(writeFile(dir.filePath("20261215-140227.csv"), exampleBytes));
        QCOMPARE(run({dir.filePath("20261215-140227.csv")}), 0);
        QCOMPARE(files(), QStringList({"20261215-140227.csv", "20261215-140227.pdf"}));
        // Must be checked before any use of pages->, since pdfPages gives no value when the text
        // cannot be extracted.
        const std::optional<QStringList> pages = pdfPages(dir.filePath("20261215-140227.pdf"));
        QVERIFY2(pages, "pdftotext (poppler-utils) could not read the PDF");
        QCOMPARE(pages->size(), 3); // charts, summary, logs
        QVERIFY(pages->first().contains("Anesteziologický záznam"));
        // The expected time agrees, to the minute, with the 20261215-140227 in the record's name.
        QVERIFY(hasLine(pages->first(), R"(Exportováno:\s+15\. 12\. 2026 14:02)"));
        // The logs are on the last page, and \s+ accepts whatever run of spaces the text
        // extraction leaves between two columns.
        QVERIFY(hasLine(pages->last(), R"(Ringer\s+500 ml\s+≈0:00:05\s+mg\s+Propofol\s+100 mg)"));
    }

    // The target folder is made before the run. files() does not look into subfolders, so finding
    // only zaznam.csv there proves that no second PDF was written beside the record.
    void writesThePdfWhereOutputSays()
    {
        QVERIFY(writeFile(dir.filePath("zaznam.csv"), exampleBytes));
        QVERIFY(dir.mkdir("archiv"));
        QCOMPARE(run({"-o", dir.filePath("archiv/operace.pdf"), dir.filePath("zaznam.csv")}), 0);
        // QFile::size() is 0 for a missing file, so one check covers both existence and content.
        QVERIFY(QFile(dir.filePath("archiv/operace.pdf")).size() > 0);
        QCOMPARE(files(), QStringList({"zaznam.csv"}));
    }

    void refusesAFileThatIsNoRecordAndWritesNothing()
    {
        // replace() edits in place, so it works on a copy and exampleBytes stays whole for the
        // other tests. The heart rate 72 becomes 7x, which the expected message then names with
        // its row and column.
        QVERIFY(
            writeFile(dir.filePath("vadny.csv"), QByteArray(exampleBytes).replace(",72,", ",7x,")));
        // A PDF written earlier stays as it was.
        QVERIFY(writeFile(dir.filePath("vadny.pdf"), "earlier"));
        QCOMPARE(run({dir.filePath("vadny.csv")}), 1);
        QVERIFY(errors.contains("vadny.csv: Soubor není platný záznam operace"));
        QVERIFY2(errors.contains("vadny.csv: řádek 5: hodnota HR „7x“ není celé číslo"),
                 qPrintable(errors));
        QCOMPARE(files(), QStringList({"vadny.csv", "vadny.pdf"}));
        QFile earlier(dir.filePath("vadny.pdf"));
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), QByteArray("earlier"));

        // A missing file gives the same heading as a malformed one, followed by its own reason.
        // This run overwrites errors, so the checks below cannot match text of the run before.
        QCOMPARE(run({dir.filePath("chybi.csv")}), 1);
        QVERIFY(errors.contains("chybi.csv: Soubor není platný záznam operace"));
        QVERIFY2(errors.contains("chybi.csv: soubor nebyl nalezen"), qPrintable(errors));
        QVERIFY(!QFile::exists(dir.filePath("chybi.pdf")));
    }

    // A supplement that cannot be used leaves the record to be printed from its file alone, and
    // says why where the user looks: on stderr, in the printed note and in the history window.
    void everySupplementRefusalSaysWhy_data()
    {
        // The word in fault selects one branch of the test function, and reason is the exact text
        // that must turn up in all three places. A new row needs both the word here and its branch
        // there.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("record edited since")
            << "edited"
            << "soubor záznamu byl od exportu změněn, doplněk k němu už nepatří";
        QTest::newRow("newer version")
            << "version"
            << "doplněk záznamu má novější verzi formátu (3), tento program zná verzi 2";
        QTest::newRow("damaged") << "damaged"
                                 << "soubor není doplněk záznamu";
        QTest::newRow("a run past the last sample")
            << "run"
            << "doplněk záznamu neodpovídá měřením v záznamu";
        QTest::newRow("a period unlike Obnova")
            << "period"
            << "obnova v doplňku záznamu (60 s) se liší od obnovy v záznamu (5 s)";
        QTest::newRow("a log unlike the file")
            << "log"
            << "deník doplňku záznamu neodpovídá řádkům souboru záznamu";
#ifdef Q_OS_UNIX
        // These three rows exist only on Unix: the pipe needs mkfifo, and its branch below is
        // empty elsewhere.
        QTest::newRow("a link") << "link"
                                << "na místě doplňku záznamu je symbolický odkaz";
        QTest::newRow("a pipe") << "pipe"
                                << "doplněk záznamu není běžný soubor";
        QTest::newRow("too large") << "huge"
                                   << "doplněk záznamu je příliš velký";
#endif
    }
    // Each row starts from a matching record and supplement and spoils one thing, so the reason
    // reported can be tied to that fault alone. Then the same pair is given to the command-line
    // tool and to the history window.
    void everySupplementRefusalSaysWhy()
    {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        const QString record = dir.filePath("20261215-140227.csv");
        const QString json = dir.filePath("20261215-140227.json");
        // Here the record changes while the supplement still describes the example as it was.
        QVERIFY(writeFile(record, fault == "edited"
                                      ? QByteArray(exampleBytes).replace(",72,", ",73,")
                                      : exampleBytes));
        RecordSupplement supplement = exampleSupplement("20261215-140227.csv");
        // The record itself says 5 s, so 60 s contradicts it, as the expected message spells out.
        if (fault == "period")
            supplement.refreshPeriodSeconds = 60;
        // Samples count from 0, so with n time labels the last one is n - 1 and a run starting at
        // n is the first value out of range. Its time stays a minute after the first run's.
        if (fault == "run")
            supplement.runs << SupplementRun{int(exampleRecord().timeLabels.size()),
                                             supplement.runs[0].firstSampleTime.addSecs(60)};
        if (fault == "log")
            supplement.logEntries.clear();
        // The faults above change the fields before writing. Those below change the written bytes.
        QByteArray bytes = writeSupplement(supplement);
        // replace() does nothing when the text is not found, so this depends on writeSupplement
        // putting no space after the colon. Otherwise the supplement would be accepted and the row
        // would fail.
        if (fault == "version")
            bytes.replace("\"version\":2", "\"version\":3");
        // Cutting the end off leaves JSON whose brackets are never closed.
        if (fault == "damaged")
            bytes.chop(20);
        // The link leads to a complete, matching supplement, so only the link itself can be the
        // reason for refusal.
        if (fault == "link") {
            QVERIFY(writeFile(dir.filePath("jinde.json"), bytes));
            QVERIFY(QFile::link(dir.filePath("jinde.json"), json));
        } else if (fault == "pipe") {
#ifdef Q_OS_UNIX
            // Opening a pipe for reading normally blocks until someone writes to it. A tool that
            // did so would hang here until run() gives up and returns -1.
            QCOMPARE(::mkfifo(QFile::encodeName(json).constData(), 0600), 0);
#endif
        } else if (fault == "huge") {
            QFile file(json);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // 64 << 20 is 67108864 bytes, and one more makes 67108865. resize() sets the length
            // without the test having to write that much data.
            QVERIFY(file.resize((qint64(64) << 20) + 1));
        } else {
            QVERIFY(writeFile(json, bytes));
        }

        // An unusable supplement is no failure: the exit status stays 0 and the PDF is made.
        QCOMPARE(run({record}), 0);
        QVERIFY2(errors.contains("20261215-140227.csv: doplněk nepoužit: " + reason),
                 qPrintable(errors));
        const std::optional<QStringList> pages = pdfPages(dir.filePath("20261215-140227.pdf"));
        QVERIFY(pages);
        // The page may break the sentence over several lines; simplified() turns every run of
        // white space into one space so that it can be found.
        QVERIFY2(pages->first().simplified().contains("Doplněk: nepoužit: " + reason),
                 qPrintable(pages->first()));

        // The window is opened in the test's own process on the same two files, after the tool has
        // left them as they were.
        QMainWindow window;
        Ui_History history;
        QVERIFY(history.setupUi(&window, record));
        QVERIFY2(history.recordInfo->text().contains(" · doplněk nepoužit: " + reason +
                                                     " – časy hodin nejsou známy"),
                 qPrintable(history.recordInfo->text()));
    }

    // The parent of the output path is an ordinary file, so nothing can be created under it,
    // whatever rights the user running the tests has.
    void saysWhenTheOutputCannotBeWritten()
    {
        QVERIFY(writeFile(dir.filePath("zaznam.csv"), exampleBytes));
        QVERIFY(writeFile(dir.filePath("soubor"), "not a folder"));
        const QString output = dir.filePath("soubor/zaznam.pdf");
        QCOMPARE(run({"-o", output, dir.filePath("zaznam.csv")}), 1);
        // The message is compared only up to the colon; the cause that follows is left open.
        QVERIFY2(errors.contains("cannot write " + output + ": "), qPrintable(errors));
        QCOMPARE(files(), QStringList({"soubor", "zaznam.csv"}));
    }

#ifdef Q_OS_UNIX
    // A PDF cut by a full disk or a file-size limit is no success: the earlier PDF stays, the
    // exit status says so, and nothing else is left.
    void aFullDiskKeepsTheEarlierPdfAndFails()
    {
        QVERIFY(writeFile(dir.filePath("zaznam.csv"), exampleBytes));
        QVERIFY(writeFile(dir.filePath("zaznam.pdf"), "earlier"));
        // Declared outside the inner block because the limit object lives only as long as the
        // block, while the result is checked after it.
        int status = 0;
        {
            // The child inherits the limit and the ignored signal.
            FileSizeLimit full(2000);
            status = run({dir.filePath("zaznam.csv")});
        }
        QCOMPARE(status, 1);
        QVERIFY2(errors.contains("větší, než systém dovoluje"), qPrintable(errors));
        QFile earlier(dir.filePath("zaznam.pdf"));
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), QByteArray("earlier"));
        // files() would miss hidden files and folders. Listing everything but . and .. also
        // catches a temporary file left behind under a dotted name.
        QCOMPARE(dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({"zaznam.csv", "zaznam.pdf"}));
    }

    // The PDF is never written through a link at its name.
    void aLinkAtThePdfsNameIsNotWrittenThrough()
    {
        // The decoy lies in a folder of its own, away from the record, as a file the user never
        // meant to touch would.
        QTemporaryDir outside;
        const QString decoy = QDir(outside.path()).filePath("cizi.pdf");
        QVERIFY(writeFile(decoy, "someone else's"));
        QVERIFY(writeFile(dir.filePath("zaznam.csv"), exampleBytes));
        QVERIFY(QFile::link(decoy, dir.filePath("zaznam.pdf")));
        // A link at the output name makes the run fail with status 1; the decoy's unchanged bytes
        // below show that it was not followed.
        QCOMPARE(run({dir.filePath("zaznam.csv")}), 1);
        QVERIFY2(errors.contains("symbolický odkaz"), qPrintable(errors));
        QFile file(decoy);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("someone else's"));
    }
#endif

    // A record named zaznam.pdf has itself as its default output, since changing the suffix to pdf
    // changes nothing. The run must stop before opening it for writing.
    void neverReplacesTheRecordItself()
    {
        QVERIFY(writeFile(dir.filePath("zaznam.pdf"), exampleBytes));
        QCOMPARE(run({dir.filePath("zaznam.pdf")}), 1);
        QVERIFY(errors.contains("would replace the record itself"));
        QFile record(dir.filePath("zaznam.pdf"));
        QVERIFY(record.open(QIODevice::ReadOnly));
        QCOMPARE(record.readAll(), exampleBytes);
    }

    void writesSeveralRecordsEachBesideItsOwn()
    {
        QVERIFY(writeFile(dir.filePath("a.csv"), exampleBytes));
        QVERIFY(writeFile(dir.filePath("b.csv"), exampleBytes));
        QVERIFY(writeFile(dir.filePath("c.csv"), "Rezim\r\n"));
        QVERIFY(dir.mkdir("dalsi"));
        QVERIFY(writeFile(dir.filePath("dalsi/d.csv"), exampleBytes));
        // The malformed c.csv stands second, so b.pdf and d.pdf can exist only if the tool goes on
        // after a failure.
        const QStringList records{dir.filePath("a.csv"), dir.filePath("c.csv"),
                                  dir.filePath("b.csv"), dir.filePath("dalsi/d.csv")};
        // One refused record fails the run, but the others are still written.
        QCOMPARE(run(records), 1);
        QVERIFY(errors.contains("c.csv: Soubor není platný záznam operace"));
        QCOMPARE(files(), QStringList({"a.csv", "a.pdf", "b.csv", "b.pdf", "c.csv"}));
        // Checked on its own because files() lists only the top folder.
        QVERIFY(QFile::exists(dir.filePath("dalsi/d.pdf")));
    }

    // Status 2 means a wrong command line, while 1 means that a record could not be handled. One
    // output for two records, no record at all and an unknown option all count as the former.
    void takesOutputOnlyWithOneRecord()
    {
        QVERIFY(writeFile(dir.filePath("a.csv"), exampleBytes));
        QVERIFY(writeFile(dir.filePath("b.csv"), exampleBytes));
        QCOMPARE(run({"-o", dir.filePath("x.pdf"), dir.filePath("a.csv"), dir.filePath("b.csv")}),
                 2);
        QCOMPARE(run({}), 2);
        QCOMPARE(run({"--colour"}), 2);
        QCOMPARE(files(), QStringList({"a.csv", "b.csv"}));
    }

    void needsNoDisplay()
    {
        QVERIFY(writeFile(dir.filePath("zaznam.csv"), exampleBytes));
        // The test run may itself have a display or a chosen platform plugin, and the child would
        // inherit either. Removing a variable that is not set does nothing.
        QProcessEnvironment bare = QProcessEnvironment::systemEnvironment();
        for (const char* variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            bare.remove(variable);
        QCOMPARE(run({dir.filePath("zaznam.csv")}, bare), 0);
        QVERIFY(QFile(dir.filePath("zaznam.pdf")).size() > 0);
    }

    void runsFromCronWithoutAWord()
    {
        QVERIFY(writeFile(dir.filePath("zaznam.csv"), exampleBytes));
        // All that cron gives a job: no display, no session, no runtime folder.
        QProcessEnvironment cron;
        for (const char* variable : {"HOME", "LOGNAME", "PATH", "SHELL"})
            cron.insert(variable, qEnvironmentVariable(variable));
        // A sanitized build of the tool takes its options (the leak suppressions) from these; they
        // are the test run's own, not cron's.
        for (const char* variable : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
            // Copied only when set, so that the tool does not get an empty option string.
            if (qEnvironmentVariableIsSet(variable))
                cron.insert(variable, qEnvironmentVariable(variable));
        }
        QCOMPARE(run({dir.filePath("zaznam.csv")}, cron), 0);
        // Cron mails whatever a job prints, so a successful run has to be silent on both streams.
        QCOMPARE(errors, QString());
        QCOMPARE(output, QString());
        QVERIFY(QFile(dir.filePath("zaznam.pdf")).size() > 0);
    }

    void answersHelpAndVersion()
    {
        QCOMPARE(run({"--help"}), 0);
        QVERIFY(output.contains("RECORD.csv..."));
        QVERIFY(output.contains("-o, --output <file>"));
        QCOMPARE(run({"--version"}), 0);
        // The whole line is compared, with the version compiled into the test, so tool and test
        // must be built with the same one.
        QCOMPARE(output, QString("velmora-report %1\n").arg(VELMORA_VERSION));
    }

private:
    // Returns the tool's exit status, or -1 when it did not start, crashed or ran longer than 60
    // s. On -1, output and errors still hold the text of the run before, so check the status
    // first.
    int run(const QStringList& arguments,
            const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
    {
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(VELMORA_REPORT, arguments);
        if (!program.waitForFinished(60000) || program.exitStatus() != QProcess::NormalExit)
            return -1;
        output = QString::fromUtf8(program.readAllStandardOutput());
        errors = QString::fromUtf8(program.readAllStandardError());
        return program.exitCode();
    }

    // Sorted by name, so the expected lists must be too. Hidden files and subfolders are left out.
    QStringList files() const
    {
        return dir.entryList(QDir::Files, QDir::Name);
    }

    // Held by pointer so that init can replace it; dir only names the folder and does not own it.
    std::unique_ptr<QTemporaryDir> folder;
    QDir dir;
    QString output;
    QString errors;
};

QTEST_MAIN(ReportToolTest)
#include "tst_reporttool.moc"
