// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

// The hospital's own drugs and units from the workstation's settings: the drug table's selectors
// offer them after their built-in entries, and a record using them reads back in the history
// window and the print. Run twice: with a settings file (VELMORA_TEST_EXTRAS set), and without
// one, when the selectors hold exactly the built-in entries.

#include "history/history.h"
#include "record/recordreading.h"
#include "recordingfixture.h"
#include "report/reportpdf.h"
#include "tests/pdftext.h"

namespace {

const QStringList builtInUnits{"%", "mg", QString::fromUtf8("\u03bcg")};
const QStringList builtInDrugs{"Ephedrin",   "Novalgin",  "Noradrenalin", "Exacyl",    "Propofol",
                               "Thiopental", "Desfluran", "Serofluran",   "Isofluran", "O2",
                               "FiO2",       "N20",       "Vzduch"};

QStringList entriesOf(const QComboBox* selector)
{
    QStringList entries;
    for (int i = 0; i < selector->count(); ++i)
        entries << selector->itemText(i);
    return entries;
}

} // namespace

class DrugListTest : public QObject
{
    Q_OBJECT

private slots:
    // Before the window reads the settings: only the test's own folders are looked in.
    void initTestCase()
    {
        QVERIFY(config.isValid() && systemConfig.isValid());
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        qputenv("XDG_CONFIG_DIRS", systemConfig.path().toUtf8());
        extras = qEnvironmentVariableIsSet("VELMORA_TEST_EXTRAS");
        if (extras) {
            QVERIFY(QDir(config.path()).mkpath("velmora"));
            QFile file(config.filePath("velmora/velmora.conf"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // A built-in entry named again is offered once, where it always stood.
            file.write("[drugs]\nextra = Fentanyl, Sufentanil, Rocuronium, Propofol\n"
                       "[units]\nextra = ml, g, IU\n");
        }
        QVERIFY(fixture.open("5"));
    }

    void theSelectorsOfferTheExtrasAfterTheBuiltInEntries()
    {
        const QStringList units =
            builtInUnits + (extras ? QStringList{"ml", "g", "IU"} : QStringList());
        const QStringList drugs =
            builtInDrugs +
            (extras ? QStringList{"Fentanyl", "Sufentanil", "Rocuronium"} : QStringList());
        for (int row : {0, LogEntry::logTableRows - 1}) {
            QCOMPARE(entriesOf(qobject_cast<QComboBox*>(fixture.ui->Table_2->cellWidget(row, 0))),
                     units);
            QCOMPARE(entriesOf(qobject_cast<QComboBox*>(fixture.ui->Table_2->cellWidget(row, 1))),
                     drugs);
        }
    }

    void aRecordUsingThemReadsBackInTheHistoryAndThePrint()
    {
        if (!extras)
            QSKIP("without the settings there are no extras to use");
        fixture.writeMonitor("10:00:00,72,120,80,93,98,35\r\n");
        fixture.click("Start");
        fixture.ui->update_plot_data();
        fixture.pick(0, 0, builtInUnits.size() + 2); // IU
        fixture.pick(0, 1, builtInDrugs.size() + 2); // Rocuronium
        RecordingFixture::typeIntoCell(fixture.ui->Table_2, 0, 2, "50");
        fixture.click("Export");
        const QStringList files = QDir("Export").entryList({"*.csv"}, QDir::Files);
        QCOMPARE(files.size(), 1);
        const QString path = QDir("Export").absoluteFilePath(files[0]);

        QMainWindow window;
        Ui_History history;
        QVERIFY(history.setupUi(&window, path));
        QCOMPARE(history.Table_2->item(0, 1)->text(), QString("Rocuronium"));
        QCOMPARE(history.Table_2->item(0, 0)->text(), QString("IU"));

        QString reason;
        const std::optional<Record> record = readRecordAt(path, &reason);
        QVERIFY2(record, qPrintable(reason));
        const QString pdf = fixture.workDir.filePath("tisk.pdf");
        QVERIFY2(writeReportPdf(*record, path, pdf, &reason), qPrintable(reason));
        const std::optional<QStringList> pages = pdfPages(pdf);
        QVERIFY2(pages, "pdftotext (poppler-utils) could not read the printout");
        QVERIFY(hasLine(pages->last(), R"(IU\s+Rocuronium\s+50 IU)"));
        QVERIFY(hasLine((*pages)[1], R"(Rocuronium\s+50 IU\s+1)"));
    }

private:
    QTemporaryDir config;
    QTemporaryDir systemConfig;
    bool extras = false;
    RecordingFixture fixture;
};

QTEST_MAIN(DrugListTest)
#include "tst_druglist.moc"
