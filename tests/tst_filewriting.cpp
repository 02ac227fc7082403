// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "files/filepermissions.h"
#include "files/filewriting.h"
#include "record/recordreading.h"
#include "record/recordwriter.h"
#include "recovery/recoverycopy.h"
#include "recovery/recoveryfolder.h"
#include "report/reportpdf.h"
#include "settings/workstationsettings.h"
#include "tests/filesizelimit.h"
#include "tests/recordsamples.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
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
        QTest::addColumn<QByteArray>("setting"); // groupReadable's value, none when empty
        QTest::addColumn<int>("umask");
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<int>("fileMode");
        QTest::newRow("by default") << QByteArray() << 022 << 0700 << 0600;
        QTest::newRow("by default, umask 000") << QByteArray() << 0 << 0700 << 0600;
        QTest::newRow("by default, umask 077") << QByteArray() << 077 << 0700 << 0600;
        QTest::newRow("true") << QByteArray("true") << 022 << 0750 << 0640;
        QTest::newRow("true, umask 077") << QByteArray("true") << 077 << 0750 << 0640;
        QTest::newRow("true, umask 000") << QByteArray("true") << 0 << 0750 << 0640;
        QTest::newRow("Yes") << QByteArray("Yes") << 022 << 0750 << 0640;
        QTest::newRow("on") << QByteArray("on") << 022 << 0750 << 0640;
        QTest::newRow("1 with a comment") << QByteArray("1 ; archive") << 077 << 0750 << 0640;
        QTest::newRow("no") << QByteArray("no") << 0 << 0700 << 0600;
        QTest::newRow("off") << QByteArray("off") << 0 << 0700 << 0600;
        QTest::newRow("FALSE") << QByteArray("FALSE") << 022 << 0700 << 0600;
        QTest::newRow("0 with a comment") << QByteArray("0 # not yet") << 022 << 0700 << 0600;
        QTest::newRow("no with a comment")
            << QByteArray("no ; archive later") << 022 << 0700 << 0600;
        QTest::newRow("neither") << QByteArray("maybe") << 022 << 0700 << 0600;
    }
    void everyFileAndFolderMadeIsPrivate()
    {
        QFETCH(QByteArray, setting);
        QFETCH(int, umask);
        QFETCH(int, folderMode);
        QFETCH(int, fileMode);
        if (!setting.isEmpty())
            writeSettings("[files]\ngroupReadable=" + setting + "\n");
        const mode_t previousMask = ::umask(mode_t(umask));
        const auto restoreMask = qScopeGuard([previousMask] { ::umask(previousMask); });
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
        files << stateFiles(copy->folder()) << QDir(copy->folder()).filePath(RecoveryFiles::lock);
        for (const QString& folder : folders)
            QVERIFY2(modeOf(folder) == folderMode, qPrintable(folder));
        for (const QString& file : files)
            QCOMPARE(modeOf(file), fileMode);
    }

    void aFlagReadsAsTheAdministratorMeansIt_data()
    {
        QTest::addColumn<QByteArray>("setting");
        QTest::addColumn<bool>("value");
        QTest::addColumn<QString>("reason");
        QTest::newRow("unset") << QByteArray() << false << QString();
        QTest::newRow("TRUE") << QByteArray("TRUE") << true << QString();
        QTest::newRow("off, a comment after it")
            << QByteArray("off   # for now") << false << QString();
        QTest::newRow("quoted") << QByteArray("\"yes\" ; quoted") << true << QString();
        QTest::newRow("a word that is neither")
            << QByteArray("nein") << false
            << QString("Hodnotu „nein“ klíče groupReadable z nastavení pracoviště (velmora.conf) "
                       "nelze přečíst: platí false.");
        QTest::newRow("a comment without a space before it")
            << QByteArray("no;later") << false
            << QString("Hodnotu „no;later“ klíče groupReadable z nastavení pracoviště "
                       "(velmora.conf) nelze přečíst: platí false.");
    }
    void aFlagReadsAsTheAdministratorMeansIt()
    {
        QFETCH(QByteArray, setting);
        QFETCH(bool, value);
        QFETCH(QString, reason);
        if (!setting.isEmpty())
            writeSettings("# workstation\n[files]\ngroupReadable=" + setting + "\n");
        QString told;
        QCOMPARE(groupReadable(&told), value);
        QCOMPARE(told, reason);
        // The start names it, as it names a working folder it cannot use.
        const QString start = QDir::currentPath();
        QCOMPARE(enterConfiguredWorkingFolder(&told), reason.isEmpty());
        QCOMPARE(told, reason);
        QCOMPARE(QDir::currentPath(), start);
    }

    void aWorkingFolderIsTakenWhole_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("written"); // after "workingFolder=" and the test's folder
        QTest::newRow("commas") << "a,b, c" << QByteArray("/a,b, c");
        QTest::newRow("a semicolon") << "a;b" << QByteArray("/a;b");
        QTest::newRow("a comment after it") << "monitor" << QByteArray("/monitor  ; the export");
        QTest::newRow("quoted") << "a ;b #c" << QByteArray("/a ;b #c\"");
    }
    void aWorkingFolderIsTakenWhole()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, written);
        QVERIFY(dir.mkdir(name));
        QByteArray line = "workingFolder=" + QFile::encodeName(dir.path()) + written;
        if (line.endsWith('"'))
            line.insert(int(qstrlen("workingFolder=")), '"');
        writeSettings("[paths]\n" + line + "\n");
        const QString start = QDir::currentPath();
        QString reason;
        const bool entered = enterConfiguredWorkingFolder(&reason);
        const QString current = QDir::currentPath();
        QDir::setCurrent(start);
        QVERIFY2(entered, qPrintable(reason));
        QCOMPARE(current, QDir(dir.filePath(name)).canonicalPath());
    }

    // The limit's signal would end the program before the write could fail and be cleaned up.
    void aFileSizeLimitIsAFailedWriteNotTheEnd()
    {
        const QString path = dir.filePath("zaznam.pdf");
        const pid_t child = ::fork();
        if (child == 0) {
            ignoreFileSizeSignal();
            rlimit limited{};
            getrlimit(RLIMIT_FSIZE, &limited);
            limited.rlim_cur = 100;
            setrlimit(RLIMIT_FSIZE, &limited);
            QString reason;
            const bool saved = saveFileWhole(path, QByteArray(5000, 'x'), &reason);
            ::_exit(!saved && reason.contains("větší, než systém dovoluje") ? 0 : 1);
        }
        QVERIFY(child > 0);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY2(!WIFSIGNALED(status), "ended by a signal");
        QCOMPARE(WEXITSTATUS(status), 0);
        QCOMPARE(dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }

    void aFullDiskIsNamed()
    {
        QFile full("/dev/full");
        if (!full.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            QSKIP("No /dev/full here.");
        QString reason;
        QVERIFY(!appendToFile(full, "row\r\n", &reason));
        QCOMPARE(reason, QString("Na disku není místo"));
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
    static void writeSettings(const QByteArray& text)
    {
        QVERIFY(QDir().mkpath(settingsDir().filePath("user/velmora")));
        QFile conf(settingsDir().filePath("user/velmora/velmora.conf"));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        QCOMPARE(conf.write(text), qint64(text.size()));
    }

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
