// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Runs the screenshot program once into a temporary folder and checks the PNG files it leaves
// there. initTestCase makes that single run, and the data rows only read its result, so they fail
// together if it fails. The last test starts the program again on a path that cannot become a
// folder and reads the error text that run() stored.
class ScreenshotsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        QCOMPARE(run({folder.filePath("docs")}), 0);
    }

    void rendersEveryScreen_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::newRow("start") << "start-screen.png" << QSize(500, 300);
        QTest::newRow("ventilation") << "ventilation-form.png" << QSize(500, 300);
        // A dialog as large as its fields and the fonts make it.
        QTest::newRow("case form") << "case-form.png" << QSize();
        QTest::newRow("recording") << "recording-window.png" << QSize(1300, 600);
        QTest::newRow("recording, warning") << "recording-window-warning.png" << QSize(1300, 600);
        QTest::newRow("start, recovery offered") << "start-screen-recovery.png" << QSize(500, 300);
        QTest::newRow("history") << "history-window.png" << QSize(1300, 600);
        QTest::newRow("history, six hours") << "history-window-long.png" << QSize(1300, 600);
        QTest::newRow("printed record") << "report-page.png" << QSize(1169, 827);
        QTest::newRow("printed record, values and totals")
            << "report-values-page.png" << QSize(1169, 827);
    }
    void rendersEveryScreen()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        const QString path = QDir(folder.filePath("docs")).filePath(name);
        QVERIFY2(QFile(path).size() > 0, qPrintable(path));
        const QImage image(path, "PNG");
        QVERIFY(!image.isNull());
        // A default QSize is invalid, so the case form is only checked for being a readable image.
        if (size.isValid())
            QCOMPARE(image.size(), size);
    }

    void writesNothingElse()
    {
        // Equals the number of rows above; a new screen needs both a row and a higher count.
        QCOMPARE(QDir(folder.filePath("docs")).entryList(QDir::Files).size(), 10);
    }

    void failsClearlyWhereNoFolderCanBeMade()
    {
        // An ordinary file stands where a parent folder would be needed. It lies outside docs, so
        // it does not disturb the count.
        QFile blocker(folder.filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QCOMPARE(run({blocker.fileName() + "/docs"}), 1);
        QVERIFY(errors.contains("cannot make"));
    }

private:
    // Gives -1 for a crash, a failed start or more than 120 s, and errors then keeps its earlier
    // text.
    int run(const QStringList& arguments)
    {
        QProcess program;
        program.start(VELMORA_SCREENSHOTS, arguments);
        if (!program.waitForFinished(120000) || program.exitStatus() != QProcess::NormalExit)
            return -1;
        errors = QString::fromLocal8Bit(program.readAllStandardError());
        return program.exitCode();
    }

    // Shared by all tests of the class and removed with it.
    QTemporaryDir folder;
    QString errors;
};

QTEST_MAIN(ScreenshotsTest)
#include "tst_screenshots.moc"
