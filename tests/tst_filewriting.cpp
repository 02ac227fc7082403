// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "files/filewriting.h"
#include "record/recordreading.h"
#include "record/recordwriter.h"
#include "recovery/recoverycopy.h"
#include "recovery/recoveryfolder.h"
#include "report/reportpdf.h"
#include "tests/filesizelimit.h"
#include "tests/recordsamples.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

bool noSync(int)
{
    return true;
}

} // namespace

// The one way every file is written: whole or not at all, never through a link, private unless
// the workstation says otherwise.
class FileWritingTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
#ifdef Q_OS_UNIX
        ::umask(022);
#endif
    }
    void init()
    {
        QFile::remove(settingsDir().filePath("user/velmora/velmora.conf"));
        temporary.emplace();
        QVERIFY(temporary->isValid());
        dir = QDir(temporary->path());
    }

#ifdef Q_OS_UNIX
    void everyFileAndFolderMadeIsPrivate_data()
    {
        QTest::addColumn<bool>("groupReadable");
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<int>("fileMode");
        QTest::newRow("by default") << false << 0700 << 0600;
        QTest::newRow("groupReadable=true") << true << 0750 << 0640;
    }
    void everyFileAndFolderMadeIsPrivate()
    {
        QFETCH(bool, groupReadable);
        QFETCH(int, folderMode);
        QFETCH(int, fileMode);
        if (groupReadable) {
            QVERIFY(QDir().mkpath(settingsDir().filePath("user/velmora")));
            QFile conf(settingsDir().filePath("user/velmora/velmora.conf"));
            QVERIFY(conf.open(QIODevice::WriteOnly));
            conf.write("[files]\ngroupReadable=true\n");
            conf.close();
        }
        QTemporaryDir work;
        const QDir wd(work.path());

        QString reason;
        const std::optional<QString> saved =
            saveRecord(exampleRecord(), wd.path(), QDateTime::currentDateTime(), &reason);
        QVERIFY2(saved, qPrintable(reason));
        auto copy = RecoveryCopy::create(recoveryFolderIn(wd.path()), QDateTime::currentDateTime(),
                                         exampleRecord(), LogBook(), noSync, &reason);
        QVERIFY2(copy, qPrintable(reason));
        LogBook log;
        QVERIFY(log.apply(LogChange::type(LogEntry::Infusions, 0, 0, "Ringer"), {},
                          QDateTime::currentDateTimeUtc()));
        QVERIFY(copy->writeLog(log));
        QVERIFY2(writeReportPdf(recordOf(exampleRecord(), std::nullopt), *saved,
                                wd.filePath("zaznam.pdf"), &reason),
                 qPrintable(reason));

        const QStringList folders{wd.filePath("Export"), wd.filePath(".velmora"),
                                  recoveryFolderIn(wd.path()), copy->folder()};
        QStringList files{*saved, wd.filePath("zaznam.pdf"),
                          QDir(copy->folder()).filePath(RecoveryFiles::samples)};
        files << stateFiles(copy->folder());
        for (const QString& folder : folders)
            QVERIFY2(modeOf(folder) == folderMode, qPrintable(folder));
        for (const QString& file : files)
            QCOMPARE(modeOf(file), fileMode);
    }

    void aFileSizeLimitLeavesTheEarlierFileAndNoTrace()
    {
        const QString path = dir.filePath("zaznam.csv");
        QVERIFY(saveFileWhole(path, "earlier"));
        QString reason;
        {
            FileSizeLimit full(100);
            QVERIFY(!saveFileWhole(path, QByteArray(5000, 'x'), &reason));
        }
        QCOMPARE(reason, QString("Soubor %1 nelze zapsat (soubor by byl větší, než systém "
                                 "dovoluje).")
                             .arg(QDir::toNativeSeparators(path)));
        QCOMPARE(contents(path), QByteArray("earlier"));
        {
            FileSizeLimit full(100);
            QVERIFY(!writeNewFile(dir.filePath("state-2.json"), QByteArray(5000, 'x'), &reason));
        }
        QVERIFY(reason.contains("větší, než systém dovoluje"));
        QCOMPARE(dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"zaznam.csv"});
    }
#endif

    void aLinkIsNeverWrittenThroughNorOpened_data()
    {
        QTest::addColumn<QString>("target"); // of the link, relative to the test's folder
        QTest::newRow("link to a file") << "cizi.txt";
        QTest::newRow("dangling link") << "chybi.txt";
    }
    void aLinkIsNeverWrittenThroughNorOpened()
    {
        QFETCH(QString, target);
        QVERIFY(saveFileWhole(dir.filePath("cizi.txt"), "someone else's"));
        const QString link = dir.filePath("odkaz");
        QVERIFY(QFile::link(dir.filePath(target), link));
        QString reason;
        QVERIFY(!saveFileWhole(link, "new", &reason));
        QVERIFY2(reason.contains("symbolický odkaz"), qPrintable(reason));
        QVERIFY(!writeNewFile(link, "new", &reason));
        QFile file;
        QVERIFY(!openWithoutLinks(file, link, QIODevice::ReadOnly));
        QVERIFY(!openWithoutLinks(file, link, QIODevice::WriteOnly | QIODevice::Append));
        QCOMPARE(contents(dir.filePath("cizi.txt")), QByteArray("someone else's"));
        QVERIFY(!QFileInfo::exists(dir.filePath("chybi.txt")));
        QVERIFY(QFileInfo(link).isSymLink());
    }

    void aLinkBelowAFolderIsFound()
    {
        QVERIFY(dir.mkpath("a/b"));
        QVERIFY(QFile::link(dir.filePath("a"), dir.filePath("c")));
        QCOMPARE(firstLinkBetween(dir.path(), dir.filePath("a/b")), QString());
        QCOMPARE(firstLinkBetween(dir.path(), dir.filePath("c/b")), dir.filePath("c"));
    }

private:
#ifdef Q_OS_UNIX
    static int modeOf(const QString& path)
    {
        struct stat status
        {};
        return ::lstat(QFile::encodeName(path).constData(), &status) == 0
                   ? int(status.st_mode & 07777)
                   : -1;
    }
#endif

public:
    // The workstation settings the tests write, and no other: set before the first settings
    // object reads where they are.
    static QDir settingsDir()
    {
        static QTemporaryDir folder;
        return QDir(folder.path());
    }

private:
    std::optional<QTemporaryDir> temporary;
    QDir dir;
};

int main(int argc, char* argv[])
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(FileWritingTest::settingsDir().filePath("user")));
    qputenv("XDG_CONFIG_DIRS",
            QFile::encodeName(FileWritingTest::settingsDir().filePath("system")));
    QApplication app(argc, argv);
    FileWritingTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_filewriting.moc"
