// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "history/history.h"
#include "record/recordreading.h"
#include "record/recordsupplement.h"
#include "recordingfixture.h"
#include "signing/recordsigning.h"
#include "tests/recordsamples.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The sign-off of an exported record with a certificate of an NSS store made for the test by
// certutil, through velmora-report --sign and --verify and the history window's "Podepsat záznam";
// pdfsig, another reader of signatures, checks the signed PDF.
class SigningTest : public QObject
{
    Q_OBJECT

private slots:
    // Builds one certificate store for the whole class, since making keys is slow work that no
    // test needs repeated. It holds an authority, a valid signer and an expired one, all behind
    // the same password.
    void initTestCase()
    {
        for (const char* tool : {"certutil", "pdfsig"}) {
            // A skip in initTestCase skips every test of the class, so a machine without these
            // tools reports no failures.
            if (QStandardPaths::findExecutable(tool).isEmpty())
                QSKIP(qPrintable(
                    QString("%1 is not installed (libnss3-tools, poppler-utils)").arg(tool)));
        }
        QVERIFY(store.isValid() && settings.isValid());
        // certutil and the tool read the password from such a file. The second file holds a wrong
        // one for the refusal test.
        QVERIFY(writeFile(store.filePath("heslo"), "tajne-heslo\n"));
        QVERIFY(writeFile(store.filePath("spatne-heslo"), "jine-heslo\n"));
        // certutil takes random input for new keys from this file (-z); without it, it would ask
        // for typing at the keyboard. The current time makes the content differ between runs.
        QVERIFY(writeFile(store.filePath("noise"),
                          QByteArray(64, 'x') +
                              QByteArray::number(QDateTime::currentMSecsSinceEpoch())));
        // The sql: prefix chooses the SQLite form of an NSS store. The folder has to exist before
        // -N creates the store in it.
        const QString db = "sql:" + store.filePath("nss");
        QVERIFY(QDir(store.path()).mkdir("nss"));
        const QStringList common{
            "-d", db, "-f", store.filePath("heslo"), "-z", store.filePath("noise")};
        // Serial numbers are the test's own (-m): certutil's may repeat within a second.
        QVERIFY(certutil(QStringList{"-N", "-d", db, "-f", store.filePath("heslo")}));
        // The authority comes first because the other two certificates name it as their issuer
        // (-c). It signs itself (-x), carries the trust flags and is valid for 24 months, longer
        // than the 12 of those it issues.
        QVERIFY(certutil(common + QStringList{"-S", "-n", "Nemocnice CA", "-s",
                                              "CN=Nemocnice Test CA,O=Nemocnice", "-x", "-t",
                                              "CT,C,C", "-m", "1", "-v", "24"}));
        // No trust flags of its own (,,): its validity follows from the authority above.
        QVERIFY(certutil(common + QStringList{"-S", "-n", "lekar", "-s",
                                              "CN=MUDr. Jana Testova,O=Nemocnice", "-c",
                                              "Nemocnice CA", "-t", ",,", "-m", "2", "-v", "12"}));
        // Valid from 13 months ago for 12 months: expired a month ago.
        QVERIFY(
            certutil(common + QStringList{"-S", "-n", "prosly", "-s",
                                          "CN=MUDr. Prosly Test,O=Nemocnice", "-c", "Nemocnice CA",
                                          "-t", ",,", "-m", "3", "-w", "-13", "-v", "12"}));
        // Both folders are redirected so that the settings of whoever runs the tests play no part.
        // Child processes inherit the variables, so velmora-report reads the file that configure()
        // writes below the user folder.
        qputenv("XDG_CONFIG_HOME", settings.filePath("user").toUtf8());
        qputenv("XDG_CONFIG_DIRS", settings.filePath("system").toUtf8());
    }

    // Gives each test and each data row an unsigned record with its supplement. The settings are
    // written again as well, because the refusal rows leave a wrong certificate or password file
    // in them.
    void init()
    {
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        // A QVERIFY that fails inside configure() returns only from there, so init would go on,
        // but the test is already marked as failed.
        configure("lekar", "heslo");
        recordPath = folder->filePath("zaznam.csv");
        QVERIFY(writeFile(recordPath, exampleBytes));
        // The supplement has to fit the record just written, in name and in content, or it would
        // be refused and there would be no facts to sign.
        QVERIFY(writeFile(supplementPathFor(recordPath), writeSupplement(exampleFacts())));
    }

    // Follows one signature all the way: the tool signs, pdfsig checks the PDF, the supplement is
    // read back, and the tool verifies its own work. At the end a second signature is added to the
    // same record.
    void signsThePrintedRecordAndVerifiesIt()
    {
        QCOMPARE(run({"--sign", recordPath}), 0);
        QCOMPARE(output, recordPath + ": podepsáno do zaznam.podepsano.pdf\n");
        // Only the signed PDF is added; no unsigned zaznam.pdf stays beside it.
        QCOMPARE(files(), QStringList({"zaznam.csv", "zaznam.json", "zaznam.podepsano.pdf"}));
        const QString pdfPath = folder->filePath("zaznam.podepsano.pdf");

        // pdfsig, with the store that trusts the signing certificate's authority.
        QProcess pdfsig;
        pdfsig.start("pdfsig", {"-nssdir", "sql:" + store.filePath("nss"), pdfPath});
        QVERIFY(pdfsig.waitForFinished(60000));
        const QString checked = QString::fromUtf8(pdfsig.readAllStandardOutput());
        QVERIFY2(checked.contains("Signature Validation: Signature is Valid."),
                 qPrintable(checked));
        // The signature covers the file from its first byte to its last, so nothing can be
        // appended outside it unnoticed.
        QVERIFY2(checked.contains("Total document signed"), qPrintable(checked));
        QVERIFY2(checked.contains("Signer full Distinguished Name: CN=MUDr. Jana Testova"),
                 qPrintable(checked));

        const std::optional<Record> record = readRecordAt(recordPath);
        // timesKnown is true only if the supplement was accepted, so this also shows that the tool
        // wrote one that still fits the record.
        QVERIFY(record && record->timesKnown);
        QCOMPARE(record->facts.signOffs.size(), 1);
        const SignOff& signOff = record->facts.signOffs.first();
        QCOMPARE(signOff.pdfFileName, QString("zaznam.podepsano.pdf"));
        // The sign-off keeps the hash of the PDF as it lies on disk, signature included, so the
        // PDF has to be finished before the supplement that names it.
        QCOMPARE(signOff.pdfSha256, sha256Of(readBytes(pdfPath)));
        // What the record says counts, not the name it was exported under.
        RecordSupplement nameless = exampleFacts();
        nameless.recordFileName.clear();
        // The facts hashed here contain no sign-off, although the record now has one. Were
        // sign-offs part of this hash, adding one would change the very content it vouches for.
        QCOMPARE(signOff.contentSha256, sha256Of(writeSupplement(nameless)));
        QCOMPARE(signOff.recordSha256, exampleFacts().recordSha256);
        QVERIFY(signOff.certificateSubject.contains("CN=MUDr. Jana Testova"));
        QVERIFY(!signOff.signer.isEmpty());
        // The time of signing is given in the record's own UTC offset, not in that of the machine
        // that signs.
        QCOMPARE(signOff.clockTime.offsetFromUtc(), exampleFacts().utcOffsetSeconds);
        QVERIFY(!changedSinceSignOff(*record));

        QCOMPARE(run({"--verify", recordPath}), 0);
        // Checks that pass are told on standard output, so the error stream stays empty.
        QCOMPARE(errors, QString());
        QVERIFY2(output.contains("Údaje záznamu jsou tytéž, jaké byly podepsány (Podepsáno: " +
                                 signOff.signer),
                 qPrintable(output));
        QVERIFY2(output.contains("Podpis záznamu zaznam.podepsano.pdf je platný a týká se celého "
                                 "dokumentu"),
                 qPrintable(output));

        // Signing again keeps the first sign-off and its PDF.
        QCOMPARE(run({"--sign", recordPath}), 0);
        // The second PDF gets the number 2 in its name. It is listed first because a hyphen sorts
        // before a full stop.
        QCOMPARE(files(), QStringList({"zaznam.csv", "zaznam.json", "zaznam.podepsano-2.pdf",
                                       "zaznam.podepsano.pdf"}));
        QCOMPARE(readRecordAt(recordPath)->facts.signOffs.size(), 2);
        // Both sign-offs must hold: the second one did not alter the facts that the first had
        // signed.
        QCOMPARE(run({"--verify", recordPath}), 0);
    }

    void verifyFindsWhatChanged_data()
    {
        // change names what is altered after signing, and reason is a part of the message that
        // must tell it apart from the other alterations.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("reason");
        QTest::newRow("record file") << "csv"
                                     << "Doplněk záznamu nelze použít";
        QTest::newRow("facts in the supplement")
            << "supplement"
            << "Údaje záznamu byly změněny po posledním podpisu";
        QTest::newRow("signed PDF") << "pdf"
                                    << "se od podpisu změnil (SHA-256 nesouhlasí)";
        QTest::newRow("signed PDF and its hash")
            << "pdf and hash"
            << "obsah podepsaného záznamu se po podpisu změnil";
        QTest::newRow("another record's signed PDF")
            << "other record"
            << "Podpis záznamu zaznam.podepsano.pdf patří k jinému souboru";
        QTest::newRow("signed PDF gone") << "no pdf"
                                         << "zaznam.podepsano.pdf chybí";
    }

    // Signs, alters one thing and expects verification to fail with that thing's own message. Both
    // files are read right after signing, so each branch starts from the signed state.
    void verifyFindsWhatChanged()
    {
        QFETCH(QString, change);
        QFETCH(QString, reason);
        QCOMPARE(run({"--sign", recordPath}), 0);
        const QString pdfPath = folder->filePath("zaznam.podepsano.pdf");
        const QString jsonPath = supplementPathFor(recordPath);
        QByteArray pdf = readBytes(pdfPath);
        QByteArray json = readBytes(jsonPath);
        // The supplement was made for the unedited file and no longer fits, so the sign-offs
        // inside it cannot be used either.
        if (change == "csv")
            QVERIFY(writeFile(recordPath, QByteArray(exampleBytes).replace(",72,", ",73,")));
        // Moves one time by a minute, 13:02 to 13:03. The supplement stays well formed and still
        // fits the record file, so only the hash of the signed facts can show the change.
        if (change == "supplement")
            QVERIFY(writeFile(jsonPath, json.replace("13:02:00", "13:03:00")));
        // Matches both "pdf" and "pdf and hash", but not "no pdf", which starts differently.
        if (change.startsWith("pdf")) {
            // A byte of the page's own content, which the signature covers.
            const int at = pdf.indexOf("/Creator");
            // indexOf gives -1 when the text is not there, and writing at a wrong position would
            // make the test meaningless.
            QVERIFY(at > 0);
            // Turns /Creator into /creator. One byte replaces another, so the length and the
            // positions of everything after it stay the same.
            pdf[at + 1] = 'c';
            QVERIFY(writeFile(pdfPath, pdf));
        }
        if (change == "other record") {
            // A PDF validly signed for another record, put in place of this one's.
            const QString other = folder->filePath("jiny.csv");
            const QByteArray otherBytes = QByteArray(exampleBytes).replace(",72,", ",73,");
            RecordSupplement facts = exampleSupplement("jiny.csv");
            // exampleSupplement describes the unedited example, so the hash has to be set to that
            // of the edited bytes. Otherwise this supplement would be refused and the other record
            // could not be signed.
            facts.recordSha256 = recordSha256Of(otherBytes);
            QVERIFY(writeFile(other, otherBytes));
            QVERIFY(writeFile(supplementPathFor(other), writeSupplement(facts)));
            QCOMPARE(run({"--sign", other}), 0);
            pdf = readBytes(folder->filePath("jiny.podepsano.pdf"));
            // The foreign PDF takes this record's file name. Its signature is intact, so what
            // gives it away is the record it was made for.
            QVERIFY(writeFile(pdfPath, pdf));
        }
        // The supplement names the new PDF's hash, so only the signature can tell.
        if (change == "pdf and hash" || change == "other record")
            QVERIFY(writeFile(
                jsonPath, json.replace(readRecordAt(recordPath)->facts.signOffs.first().pdfSha256,
                                       sha256Of(pdf))));
        // The supplement still lists the sign-off, so the missing PDF is reported rather than the
        // record being taken for unsigned.
        if (change == "no pdf")
            QVERIFY(QFile::remove(pdfPath));
        QCOMPARE(run({"--verify", recordPath}), 1);
        QVERIFY2(errors.contains(reason), qPrintable(errors));
    }

    void refusesAndSignsNothing_data()
    {
        // The columns certificate and passwordFile go into the settings through configure(), and
        // reason is how the refusal must begin.
        QTest::addColumn<QString>("certificate");
        QTest::addColumn<QString>("passwordFile");
        QTest::addColumn<QString>("reason");
        // A wrong password and an unknown certificate give the same kind of message, because in
        // both cases no usable key is found under that name.
        QTest::newRow("wrong password") << "lekar"
                                        << "spatne-heslo"
                                        << "Certifikát „lekar“ s klíčem k podpisu";
        QTest::newRow("expired certificate") << "prosly"
                                             << "heslo"
                                             << "Platnost certifikátu „prosly“ skončila";
        QTest::newRow("unknown certificate") << "nikdo"
                                             << "heslo"
                                             << "Certifikát „nikdo“ s klíčem k podpisu";
        // Certificate and password are the right ones here. The test function recognises this row
        // by its name and points the settings at a folder that does not exist.
        QTest::newRow("no store") << "lekar"
                                  << "heslo"
                                  << "Úložiště certifikátů";
        QTest::newRow("no password file") << "lekar"
                                          << "chybi"
                                          << "Soubor s heslem k podpisu";
        // With an empty name configure() writes no passwordFile line, and run() closes standard
        // input, so the tool has nowhere to get the password from.
        QTest::newRow("no terminal to ask") << "lekar"
                                            << ""
                                            << "heslo ke klíči nebylo zadáno";
    }

    void refusesAndSignsNothing()
    {
        QFETCH(QString, certificate);
        QFETCH(QString, passwordFile);
        QFETCH(QString, reason);
        // currentDataTag() is a plain C string; wrapping one side in QByteArray compares the text
        // instead of two addresses. Renaming the row would silently bring back the normal store.
        configure(certificate, passwordFile,
                  QTest::currentDataTag() == QByteArray("no store") ? store.filePath("jinde")
                                                                    : QString());
        // Kept so that the comparison after the run can show that a refused signing leaves the
        // supplement as it was, byte for byte.
        const QByteArray json = readBytes(supplementPathFor(recordPath));
        QCOMPARE(run({"--sign", recordPath}), 1);
        QVERIFY2(errors.contains("záznam nepodepsán: " + reason), qPrintable(errors));
        QCOMPARE(files(), QStringList({"zaznam.csv", "zaznam.json"}));
        QCOMPARE(readBytes(supplementPathFor(recordPath)), json);
        // A record that was never signed fails verification as well, with status 1 and its own
        // message.
        QCOMPARE(run({"--verify", recordPath}), 1);
        QVERIFY2(errors.contains("Záznam není podepsán"), qPrintable(errors));
    }

    // What keeps a sign-off: the supplement replaced whole, never the record file.
    void savesTheSupplementBesideOnlyForItsRecord()
    {
        std::optional<Record> record = readRecordAt(recordPath);
        QVERIFY(record && record->timesKnown);
        // A sign-off made up by hand: saving does not need the PDF to exist. The hashes have 64
        // characters, the length of a SHA-256 in hexadecimal, and 15:00 at an offset of 3600 s is
        // 14:00 UTC.
        record->facts.signOffs = {
            {"lekar", QDateTime(QDate(2026, 12, 15), QTime(15, 0), Qt::OffsetFromUTC, 3600),
             "CN=MUDr. Jana Testova", "zaznam.podepsano.pdf", QByteArray(64, 'a'),
             QByteArray(64, 'b'), QByteArray(64, 'c')}};
        QString reason;
        QVERIFY2(saveSupplementBeside(recordPath, *record, &reason), qPrintable(reason));
        const std::optional<Record> again = readRecordAt(recordPath);
        QVERIFY(again && again->timesKnown);
        // Everything written must come back equal, so a field that the writer or the reader forgot
        // would show here.
        QVERIFY(again->facts == record->facts);
        QCOMPARE(readBytes(recordPath), exampleBytes);

        // A record file changed since it was read: nothing is written.
        const QByteArray json = readBytes(supplementPathFor(recordPath));
        const QByteArray edited = QByteArray(exampleBytes).replace(",72,", ",73,");
        QVERIFY(writeFile(recordPath, edited));
        // The record in memory still belongs to the old bytes. Saving it now would attach its
        // facts to a file they do not describe, so the supplement on disk stays too.
        QVERIFY(!saveSupplementBeside(recordPath, *record, &reason));
        QCOMPARE(reason, QString::fromUtf8(recordChangedReason));
        QCOMPARE(readBytes(supplementPathFor(recordPath)), json);

        // A record read without its supplement has no facts to keep.
        QVERIFY(QFile::remove(supplementPathFor(recordPath)));
        // Without the supplement the record still reads, but timesKnown is false, and that is what
        // the save refuses. No new supplement appears as a side effect.
        const std::optional<Record> bare = readRecordAt(recordPath);
        QVERIFY(bare && !bare->timesKnown);
        QVERIFY(!saveSupplementBeside(recordPath, *bare, &reason));
        QVERIFY(reason.contains("nemá platný doplněk"));
        QVERIFY(!QFile::exists(supplementPathFor(recordPath)));
    }

    // Signs through the button instead of the tool, with the same settings file, since the window
    // runs in this process and sees the same environment.
    void historyWindowSignsTheRecordShown()
    {
        QMainWindow window;
        Ui_History history;
        QVERIFY(history.setupUi(&window, recordPath));
        QString told;
        // Takes over the report of the outcome, so it has to be set before the click; afterwards
        // told holds the last message.
        history.reportSigning = [&told](bool, const QString& message) { told = message; };
        auto* sign = window.findChild<QPushButton*>("Sign");
        QVERIFY(sign);
        QCOMPARE(sign->text(), QString("Podepsat záznam"));
        int row = -1, column = -1, rows = 0, columns = 0;
        // Pins the button to row 0, column 4, one cell in size, so a change of the layout that
        // moves it is noticed.
        history.gridLayout->getItemPosition(history.gridLayout->indexOf(sign), &row, &column, &rows,
                                            &columns);
        QCOMPARE(QVector<int>({row, column, rows, columns}), QVector<int>({0, 4, 1, 1}));
        const auto* info = window.findChild<QLabel*>("recordInfo");
        QVERIFY(!info->text().contains("Podepsáno"));
        // The checks follow at once without waiting, so signing has to be finished when the click
        // returns.
        QTest::mouseClick(sign, Qt::LeftButton);
        QVERIFY2(told.contains("zaznam.podepsano.pdf"), qPrintable(told));
        // The label was read before the click without this word, so the open window has to refresh
        // it itself.
        QVERIFY2(info->text().contains("Podepsáno: "), qPrintable(info->text()));
        QVERIFY(!info->text().contains("změněno po podpisu"));
        QVERIFY(QFile::exists(folder->filePath("zaznam.podepsano.pdf")));

        // The facts changed after the sign-off: the window opened again says so.
        const QByteArray json = readBytes(supplementPathFor(recordPath));
        // A changed time in the supplement, one minute later, leaves it readable but different
        // from what was signed.
        QVERIFY(writeFile(supplementPathFor(recordPath),
                          QByteArray(json).replace("13:02:00", "13:03:00")));
        QMainWindow reopened;
        Ui_History again;
        QVERIFY(again.setupUi(&reopened, recordPath));
        QVERIFY2(reopened.findChild<QLabel*>("recordInfo")->text().contains("změněno po podpisu"),
                 qPrintable(reopened.findChild<QLabel*>("recordInfo")->text()));
    }

    // The recording window signs what its last Export wrote. Every later change asks why; the next
    // Export is a new record that carries the sign-off and says that it changed since, until it is
    // signed too. An Export with nothing changed stays what was signed.
    void recordingWindowAmendsItsSignedExport()
    {
        RecordingFixture recording;
        QVERIFY(recording.open("1"));
        Ui_MainWindow& ui = *recording.ui;
        QString told;
        ui.reportSigning = [&told](bool, const QString& message) { told = message; };
        QStringList asked;
        std::optional<QString> answer;
        // Stands in for the question to the user: it notes each change asked about and returns
        // answer, which is captured by reference. An empty answer means that the user gave no
        // reason; setting it later changes the reply from then on.
        ui.session.askAmendmentReason = [&](const QString& change) {
            asked << change;
            return answer;
        };
        // Reads the path when called, so the value kept in first stays that of the first export
        // after later ones have moved on.
        const auto exported = [&ui] { return QFileInfo(ui.exportedPath).absoluteFilePath(); };
        recording.writeMonitor("10:00:00,72,120,80,93,98,35\r\n");
        recording.click("Start");
        // Called directly, so that the monitor line just written is taken in without waiting for a
        // timer.
        ui.update_plot_data();
        RecordingFixture::typeIntoCell(ui.Table_1, 0, 0, "Ringer");
        RecordingFixture::typeIntoCell(ui.Table_1, 0, 1, "500");
        // Waits until both cells have reached the record. An export before that could miss the
        // amount.
        QTRY_COMPARE(ui.currentRecord().infusions.size(), 1);
        recording.click("Export");
        const QString first = exported();
        recording.click("Sign");
        QVERIFY2(told.startsWith("Záznam podepsán"), qPrintable(told));

        recording.click("Export");
        QVERIFY(exported() != first);
        // The new file was never signed itself but holds the same data, so the sign-off it carries
        // over still verifies.
        QCOMPARE(run({"--verify", exported()}), 0);

        // Refused without a reason: the table shows again what the record holds.
        RecordingFixture::typeIntoCell(ui.Table_1, 0, 1, "1000");
        // The editor commits what was typed on the next turn of the event loop.
        QTRY_COMPARE(asked, QStringList{"Změna zápisu: Infuze, řádek 1: množství"});
        QCOMPARE(ui.Table_1->item(0, 1)->text(), QString("500"));
        answer = "opožděný zápis";
        RecordingFixture::typeIntoCell(ui.Table_1, 0, 1, "1000");
        // The second edit asks once more, making two in all, and this time the reason lets the new
        // amount stay.
        QTRY_COMPARE(asked.size(), 2);
        QCOMPARE(ui.Table_1->item(0, 1)->text(), QString("1000"));
        // Signing covers what the last export wrote, and that still has 500 while the table has
        // 1000, so a new export has to come first.
        recording.click("Sign");
        QVERIFY2(told.contains("od posledního exportu změnil"), qPrintable(told));

        recording.click("Export");
        const QString amended = exported();
        QCOMPARE(run({"--verify", amended}), 1);
        // A failed check is told on the error stream.
        QVERIFY2(errors.contains("Údaje záznamu byly změněny po posledním podpisu"),
                 qPrintable(errors));
        // The PDF is named after the first export, because none has been made for the amended one.
        // It states the hash of that earlier file, which the verification reports as well.
        QVERIFY2(errors.contains("Podpis záznamu " +
                                 QFileInfo(signedPdfPathFor(first, 1)).fileName() +
                                 " uvádí SHA-256 dřívějšího exportu"),
                 qPrintable(errors));
        {
            // The block closes this window before the recording window signs the same file again.
            QMainWindow window;
            Ui_History history;
            QVERIFY(history.setupUi(&window, amended));
            const QString header = window.findChild<QLabel*>("recordInfo")->text();
            QVERIFY2(header.contains("změněno po podpisu"), qPrintable(header));
            // One change is counted, not two: the edit refused for want of a reason left no trace.
            QCOMPARE(window.findChild<QPushButton*>("Changes")->text(),
                     QString("Změny záznamu (1)"));
        }

        recording.click("Sign");
        QVERIFY2(told.startsWith("Záznam podepsán"), qPrintable(told));
        // Passes although the first signature belongs to an earlier export, because the latest
        // sign-off now covers the changed facts.
        QCOMPARE(run({"--verify", amended}), 0);
        const std::optional<Record> signedAgain = readRecordAt(amended);
        QVERIFY(signedAgain && signedAgain->timesKnown);
        // The history is kept whole: the old sign-off stays beside the new one, and the change
        // records its reason and the earlier value 500.
        QCOMPARE(signedAgain->facts.signOffs.size(), 2);
        QCOMPARE(signedAgain->facts.changes.size(), 1);
        QCOMPARE(signedAgain->facts.changes[0].reason, QString("opožděný zápis"));
        QCOMPARE(signedAgain->facts.changes[0].before, QString("500"));
    }

private:
    // store and settings last for the whole class and are removed with it, while folder is
    // replaced by init before each test.
    QTemporaryDir store;
    QTemporaryDir settings;
    std::unique_ptr<QTemporaryDir> folder;
    QString recordPath;
    QString output;
    QString errors;

    // Returns false instead of failing by itself, so the QVERIFY at the call names the command
    // that went wrong. Input is closed, so certutil cannot wait for an answer until the 60 s run
    // out.
    static bool certutil(const QStringList& arguments)
    {
        QProcess program;
        program.start("certutil", arguments);
        program.closeWriteChannel();
        return program.waitForFinished(60000) && program.exitStatus() == QProcess::NormalExit &&
               program.exitCode() == 0;
    }

    // The settings of the store made, with the certificate and password file named; passwordFile
    // empty names none.
    void configure(const QString& certificate, const QString& passwordFile,
                   const QString& database = QString())
    {
        // With no database given, the store built in initTestCase is used.
        QString text = "[signing]\nnssDatabase=sql:" +
                       (database.isEmpty() ? store.filePath("nss") : database) +
                       "\ncertificate=" + certificate + "\n";
        if (!passwordFile.isEmpty())
            text += "passwordFile=" + store.filePath(passwordFile) + "\n";
        // mkpath also succeeds when the folder is already there, so configure() can be called
        // again to overwrite the settings.
        QVERIFY(QDir().mkpath(settings.filePath("user/velmora")));
        QVERIFY(writeFile(settings.filePath("user/velmora/velmora.conf"), text.toUtf8()));
    }

    // The name has to match the record that init writes.
    static RecordSupplement exampleFacts() { return exampleSupplement("zaznam.csv"); }

    // A missing or unreadable file gives the same empty result as an empty one, so a comparison
    // with real content fails in either case.
    static QByteArray readBytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Lower-case hexadecimal, the form in which the sign-off keeps its hashes, so both can be
    // compared and replaced as text.
    static QByteArray sha256Of(const QByteArray& bytes)
    {
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    }

    QStringList files() const { return QDir(folder->path()).entryList(QDir::Files, QDir::Name); }

    // velmora-report with the test's settings and no terminal.
    int run(const QStringList& arguments)
    {
        // The child inherits the redirected settings folders. Closing its input makes a question
        // for the password end at once instead of waiting. A crash, a failed start or 60 s without
        // an end gives -1 and leaves output and errors from the run before.
        QProcess program;
        program.start(VELMORA_REPORT, arguments);
        program.closeWriteChannel();
        if (!program.waitForFinished(60000) || program.exitStatus() != QProcess::NormalExit)
            return -1;
        output = QString::fromUtf8(program.readAllStandardOutput());
        errors = QString::fromUtf8(program.readAllStandardError());
        return program.exitCode();
    }
};

// Supplies main() with the application object that the windows in these tests need. The moc file
// is included after it because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(SigningTest)
#include "tst_signing.moc"
