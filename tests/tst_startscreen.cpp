// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "history/history.h"
#include "shell/base.h"
#include "shell/table.h"
#include "tests/recordsamples.h"

#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

// Clicks through the start screen and checks where each button leads and what the user reads when
// a record is refused. Every test gets a fresh window and Ui_Base from init, finds widgets by
// object name, and then looks at whether the old window hid and what the screen now holds in
// MainWindow and ui. The file dialog is replaced through the askForRecordFile callback, which has
// to be set before History is clicked. The restart test works on a launcher kept outside the
// screen, so cleanup resets it after each test.
class StartScreenTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        window = std::make_unique<QMainWindow>();
        screen = std::make_unique<Ui_Base>();
        screen->setupUi(window.get());
        window->show();
    }
    void cleanup()
    {
        // Reverse order of init: the screen goes before the window it was set up on.
        screen.reset();
        window.reset();
        // The launcher outlives a test, and the one set in the restart test refers to a list local
        // to that test, so it must not stay in place.
        setRestartLauncher({});
    }

    void showsItsButtons()
    {
        QCOMPARE(window->objectName(), QString("MainWindow"));
        QCOMPARE(window->windowTitle(), QString("Velmora"));
        QCOMPARE(button("novaOperace")->text(), QString("Nová Operace"));
        QCOMPARE(button("History")->text(), QString("Historie"));
        QVERIFY(errorLabel()->text().isEmpty());
    }

    void newOperationOpensTheFormInANewWindow()
    {
        QTest::mouseClick(button("novaOperace"), Qt::LeftButton);
        QVERIFY(!window->isVisible());
        QVERIFY(screen->MainWindow);
        QVERIFY(screen->MainWindow->isVisible());
        // ui is held through a base type; the cast tells which page was built.
        QVERIFY(dynamic_cast<Ui_Table*>(screen->ui.get()));
        QVERIFY(screen->MainWindow->findChild<QPushButton*>("Next"));
        QCOMPARE(screen->MainWindow->size(), QSize(500, 300));
    }

    void refusesPathsThatDoNotEndInCsv_data()
    {
        QTest::addColumn<QString>("chosen");
        // Qt's file dialogs return a null string on cancel, and it gets the same refusal as a
        // wrong ending.
        QTest::newRow("cancelled") << QString();
        // The ending is compared with case: "CSV" is not "csv".
        QTest::newRow("capital CSV") << "/tmp/record.CSV";
        QTest::newRow("other type") << "/tmp/record.txt";
    }
    void refusesPathsThatDoNotEndInCsv()
    {
        QFETCH(QString, chosen);
        screen->askForRecordFile = [chosen] { return chosen; };
        QTest::mouseClick(button("History"), Qt::LeftButton);
        QCOMPARE(errorLabel()->text(), QString("Není CSV soubor"));
        QVERIFY(window->isVisible());
        QVERIFY(!screen->MainWindow);
    }

    void historyOpensARecordFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // There is no dot in this name: the last three letters decide, not a file suffix.
        const QString path = dir.filePath("reportcsv");
        QVERIFY(writeFile(path, exampleBytes));
        screen->askForRecordFile = [path] { return path; };
        QTest::mouseClick(button("History"), Qt::LeftButton);
        QVERIFY(!window->isVisible());
        QVERIFY(screen->MainWindow);
        QVERIFY(screen->MainWindow->isVisible());
        QVERIFY(dynamic_cast<Ui_History*>(screen->ui.get()));
        auto infusions = screen->MainWindow->findChild<QTableWidget*>("Table_1");
        QVERIFY(infusions);
        QCOMPARE(infusions->item(0, 0)->text(), QString("Ringer"));
    }

    void refusesAFileThatIsNoRecord_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("deletedAfterTheDialog");
        QTest::addColumn<QString>("cause");
        QTest::newRow("not a record")
            << QByteArray("a,b\r\n1,2\r\n") << false << "řádek 1: chybí záhlaví „Rezim,…“";
        // The replacement works on a copy, so exampleBytes stays whole for the other rows.
        QTest::newRow("bad vital sign") << QByteArray(exampleBytes).replace(",72,", ",7x,") << false
                                        << "řádek 5: hodnota HR „7x“ není celé číslo";
        QTest::newRow("deleted after the dialog") << exampleBytes << true << "soubor nebyl nalezen";
    }
    void refusesAFileThatIsNoRecord()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, deletedAfterTheDialog);
        QFETCH(QString, cause);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("zaznam.csv");
        QVERIFY(writeFile(path, bytes));
        // Removing the file inside the callback places the loss after the user's choice and before
        // the screen reads the file.
        screen->askForRecordFile = [path, deletedAfterTheDialog] {
            if (deletedAfterTheDialog)
                QFile::remove(path);
            return path;
        };
        QTest::mouseClick(button("History"), Qt::LeftButton);
        // The label holds two lines, the general message and then the cause; a third line would
        // fail the comparison too.
        QCOMPARE(errorLabel()->text().split('\n'),
                 QStringList({"Soubor není platný záznam operace", cause}));
        QVERIFY(window->isVisible());
        QVERIFY(!screen->MainWindow);
        // A failed read must leave neither a window nor a page behind.
        QVERIFY(!screen->ui);
    }

    void restartHandsOnExecutableDirectoryAndArguments()
    {
        char program[] = "velmora";
        char platform[] = "-platform";
        char vnc[] = "vnc";
        char* argv[] = {program, platform, vnc};
        rememberProgramArguments(3, argv);

        QList<ProgramLaunch> launches;
        // Records the launch instead of starting a process. It returns false, and the count of 1
        // below shows that the launcher is still asked only once.
        setRestartLauncher([&launches](const ProgramLaunch& launch) {
            launches << launch;
            return false;
        });
        restartProgram();

        QCOMPARE(launches.size(), 1);
        // The path comes from the application, not from the bare "velmora" in argv[0].
        QCOMPARE(launches[0].program, QCoreApplication::applicationFilePath());
        QVERIFY(QFileInfo(launches[0].program).isAbsolute());
        // Three entries went in and two come out: argv[0] is the program name and is no argument.
        QCOMPARE(launches[0].arguments, QStringList({"-platform", "vnc"}));
        QCOMPARE(launches[0].workingDirectory, QDir::currentPath());
    }

private:
    QPushButton* button(const char* name) { return window->findChild<QPushButton*>(name); }
    QLabel* errorLabel() { return window->findChild<QLabel*>("error"); }

    std::unique_ptr<QMainWindow> window;
    std::unique_ptr<Ui_Base> screen;
};

QTEST_MAIN(StartScreenTest)
#include "tst_startscreen.moc"
