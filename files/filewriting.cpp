// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "files/filewriting.h"

#include "files/filepermissions.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <optional>

// The system's own calls are made here alone: files made without following links and with their
// modes, every write's result, the syncs of files and folders. Elsewhere Qt stands in for them.
#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QSaveFile>
#ifdef Q_OS_WIN
#include <io.h>
#endif
#endif

namespace {

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

bool fail(QString* reason, const QString& text)
{
    if (reason)
        *reason = text;
    return false;
}

bool cannotWrite(QString* reason, const QString& path, const QString& why)
{
    return fail(reason, QString("Soubor %1 nelze zapsat (%2).").arg(shown(path), why));
}

// Why nothing but a plain file may be replaced at path; empty when it may.
QString standingInTheWay(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink())
        return "na jeho místě je symbolický odkaz";
    if (info.exists() && !info.isFile())
        return "na jeho místě je něco jiného než soubor";
    return QString();
}

#ifdef Q_OS_UNIX

mode_t fileMode()
{
    return groupReadable() ? 0640 : 0600;
}

mode_t folderMode()
{
    return groupReadable() ? 0750 : 0700;
}

// Every byte or the reason: a short write goes on with the rest, a write of nothing is a full disk.
bool writeAll(int descriptor, const QByteArray& bytes, int& error)
{
    const char* data = bytes.constData();
    for (qint64 left = bytes.size(); left > 0;) {
        const ssize_t written = ::write(descriptor, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            error = written < 0 ? errno : ENOSPC;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// Writes, syncs when asked, and closes; the reason of the first that fails.
bool finishFile(int descriptor, const QByteArray& bytes, bool sync, int& error)
{
    bool done = writeAll(descriptor, bytes, error);
    if (done && sync && !syncFileToDisk(descriptor)) {
        error = errno;
        done = false;
    }
    // A network file system may tell of a failed write only at the close.
    if (::close(descriptor) != 0 && done) {
        error = errno;
        done = false;
    }
    return done;
}

// Writes the bytes, synced, to a new hidden file beside path, named in temporary; written tells
// whether all went well. False when no such file could be made, with nothing to remove.
bool writeBeside(const QString& path, const QByteArray& bytes, QByteArray& temporary, bool& written,
                 int& error)
{
    const QFileInfo target(path);
    temporary = QFile::encodeName(target.dir().filePath('.' + target.fileName() + ".XXXXXX"));
    // Made anew (O_EXCL) and for the user alone; the mode the file keeps is set before any byte.
    const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0) {
        error = errno;
        return false;
    }
    written = false;
    if (::fchmod(descriptor, fileMode()) != 0) {
        error = errno;
        ::close(descriptor);
    } else {
        written = finishFile(descriptor, bytes, true, error);
    }
    return true;
}

#endif

} // namespace

QString systemReason(int error)
{
    switch (error) {
    case ENOSPC:
        return "Na disku není místo";
    case EFBIG:
        return "soubor by byl větší, než systém dovoluje";
#ifdef EDQUOT
    case EDQUOT:
        return "překročena disková kvóta";
#endif
    case EACCES:
    case EPERM:
        return "chybí oprávnění";
    case EROFS:
        return "disk je jen pro čtení";
    case EIO:
        return "chyba čtení nebo zápisu na disk";
    case ENOENT:
        return "složka neexistuje";
    case ENOTDIR:
        return "cesta nevede do složky";
    case EEXIST:
        return "soubor už existuje";
    case ELOOP:
        return "na jeho místě je symbolický odkaz";
    case EISDIR:
        return "na jeho místě je složka";
    case EMFILE:
    case ENFILE:
        return "program má otevřeno příliš mnoho souborů";
    default:
        return QString("chyba systému %1").arg(error);
    }
}

bool syncFileToDisk(int descriptor)
{
#if defined(Q_OS_WIN)
    return _commit(descriptor) == 0;
#elif defined(Q_OS_LINUX)
    // The data and the length, without the times the file was used.
    return fdatasync(descriptor) == 0;
#else
    return fsync(descriptor) == 0;
#endif
}

#ifdef Q_OS_UNIX

void ignoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

bool syncFolder(const QString& folder)
{
    const int descriptor =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool synced = ::fsync(descriptor) == 0;
    ::close(descriptor);
    return synced;
}

bool saveFileWhole(const QString& path, const QByteArray& bytes, QString* reason)
{
    const QString refusal = standingInTheWay(path);
    if (!refusal.isEmpty())
        return cannotWrite(reason, path, refusal);
    const QFileInfo target(path);
    QByteArray temporary;
    int error = 0;
    bool saved = false;
    if (!writeBeside(path, bytes, temporary, saved, error))
        return fail(reason, QString("Soubor %1 nelze otevřít pro zápis (%2).")
                                .arg(shown(path), systemReason(error)));
    if (saved && ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        error = errno;
        saved = false;
    }
    if (!saved) {
        ::unlink(temporary.constData());
        return cannotWrite(reason, path, systemReason(error));
    }
    if (!syncFolder(target.absolutePath()))
        return cannotWrite(reason, path, systemReason(errno));
    return true;
}

namespace {

bool cannotCreate(QString* reason, const QString& path, int error)
{
    return fail(reason,
                QString("Soubor %1 nelze vytvořit (%2).").arg(shown(path), systemReason(error)));
}

// Makes the file at path, never over anything, and writes it; nothing is left when it fails.
bool createFile(const QString& path, const QByteArray& bytes, bool sync, QString* reason)
{
    const QByteArray name = QFile::encodeName(path);
    const int descriptor =
        ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, fileMode());
    if (descriptor < 0)
        return cannotCreate(reason, path, errno);
    int error = 0;
    // The mode is set whatever the umask took away from it, or added to it.
    if (::fchmod(descriptor, fileMode()) != 0) {
        error = errno;
        ::close(descriptor);
        ::unlink(name.constData());
        return cannotWrite(reason, path, systemReason(error));
    }
    if (!finishFile(descriptor, bytes, sync, error)) {
        ::unlink(name.constData());
        return cannotWrite(reason, path, systemReason(error));
    }
    return true;
}

// A file system that keeps a single name a file (FAT, some shares) refuses a second one so.
bool noSecondNames(int error)
{
    return error == EPERM || error == ENOTSUP || error == EOPNOTSUPP || error == EMLINK;
}

#ifdef O_TMPFILE
// The file written and synced without a name, then named: a crash at any point leaves nothing.
// nullopt where the file system cannot make a file without a name.
std::optional<bool> putUnnamed(const QString& path, const QByteArray& bytes, QString* reason)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int descriptor = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, fileMode());
    if (descriptor < 0)
        return std::nullopt;
    int error = 0;
    const bool done = ::fchmod(descriptor, fileMode()) == 0 && writeAll(descriptor, bytes, error) &&
                      syncFileToDisk(descriptor);
    if (!done && error == 0)
        error = errno;
    const QByteArray handle = "/proc/self/fd/" + QByteArray::number(descriptor);
    const bool named =
        done && ::linkat(AT_FDCWD, handle.constData(), AT_FDCWD,
                         QFile::encodeName(path).constData(), AT_SYMLINK_FOLLOW) == 0;
    if (done && !named)
        error = errno;
    ::close(descriptor);
    if (done && !named && (error == ENOENT || noSecondNames(error)))
        return std::nullopt; // no /proc, or no naming of such a file here
    if (!named)
        return error == EEXIST ? cannotCreate(reason, path, error)
                               : cannotWrite(reason, path, systemReason(error));
    return true;
}
#endif

} // namespace

bool writeNewFile(const QString& path, const QByteArray& bytes, QString* reason)
{
    return createFile(path, bytes, false, reason);
}

bool putNewFileWhole(const QString& path, const QByteArray& bytes, QString* reason)
{
#ifdef O_TMPFILE
    if (const std::optional<bool> put = putUnnamed(path, bytes, reason))
        return *put;
#endif
    // A hidden file beside it, synced and given its second name, which link() never puts over
    // another; then only that name stays.
    QByteArray temporary;
    int error = 0;
    bool done = false;
    if (!writeBeside(path, bytes, temporary, done, error))
        return cannotCreate(reason, path, error);
    const bool named =
        done && ::link(temporary.constData(), QFile::encodeName(path).constData()) == 0;
    if (done && !named)
        error = errno;
    ::unlink(temporary.constData());
    if (done && !named && noSecondNames(error))
        return createFile(path, bytes, true, reason);
    if (!named)
        return error == EEXIST ? cannotCreate(reason, path, error)
                               : cannotWrite(reason, path, systemReason(error));
    return true;
}

bool makeFolder(const QString& folder, QString* reason)
{
    const QString absolute = QDir(folder).absolutePath();
    const QFileInfo info(absolute);
    if (info.isDir())
        return true;
    if (info.exists() || info.isSymLink())
        return fail(reason, QString("%1 není složka.").arg(shown(folder)));
    // The folders above it that are missing are made too, each for the user alone.
    QStringList missing;
    for (QString at = absolute; !QFileInfo(at).isDir(); at = QFileInfo(at).path()) {
        if (QFileInfo(at).exists() || QFileInfo(at).isSymLink() || at == QFileInfo(at).path())
            return fail(reason, QString("Složku %1 nelze vytvořit (%2).")
                                    .arg(shown(folder), systemReason(ENOTDIR)));
        missing.prepend(at);
    }
    for (const QString& at : missing) {
        // Another program may make it meanwhile: then it is there as it should be.
        if (!makeNewFolder(at, reason) && !QFileInfo(at).isDir())
            return false;
    }
    return true;
}

bool makeNewFolder(const QString& folder, QString* reason)
{
    const QByteArray name = QFile::encodeName(folder);
    if (::mkdir(name.constData(), folderMode()) != 0) {
        const int error = errno;
        return fail(
            reason,
            QString("Složku %1 nelze vytvořit (%2).").arg(shown(folder), systemReason(error)));
    }
    // The umask may have taken the group's reading away.
    const int descriptor =
        ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const bool modeSet = descriptor >= 0 && ::fchmod(descriptor, folderMode()) == 0;
    const int error = errno;
    if (descriptor >= 0)
        ::close(descriptor);
    if (!modeSet) {
        ::rmdir(name.constData());
        return fail(
            reason,
            QString("Složku %1 nelze vytvořit (%2).").arg(shown(folder), systemReason(error)));
    }
    // Its name is to outlast a power cut as the files in it do.
    syncFolder(QFileInfo(folder).absolutePath());
    return true;
}

namespace {

// Without O_NONBLOCK a pipe's open waits for a writer; the type is then asked of the open file.
bool openPlainFile(QFile& file, const QString& path, QIODevice::OpenMode mode, bool followLinks,
                   QString* reason)
{
    int flags = O_CLOEXEC | O_NONBLOCK | (followLinks ? 0 : O_NOFOLLOW);
    if (mode & QIODevice::Append)
        flags |= O_WRONLY | O_APPEND;
    else if ((mode & QIODevice::ReadWrite) == QIODevice::ReadWrite)
        flags |= O_RDWR;
    else if (mode & QIODevice::WriteOnly)
        flags |= O_WRONLY;
    else
        flags |= O_RDONLY;
    const int descriptor = ::open(QFile::encodeName(path).constData(), flags);
    if (descriptor < 0) {
        const int error = errno;
        return fail(reason, systemReason(error));
    }
    struct stat status
    {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return fail(reason, "na jeho místě je něco jiného než soubor");
    }
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(descriptor, mode, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return fail(reason, file.errorString());
    }
    return true;
}

} // namespace

bool appendToFile(QFile& file, const QByteArray& bytes, QString* reason)
{
    int error = 0;
    return writeAll(int(file.handle()), bytes, error) || fail(reason, systemReason(error));
}

bool setOwnFileMode(const QString& path)
{
    const int descriptor =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool set = ::fchmod(descriptor, fileMode()) == 0;
    ::close(descriptor);
    return set;
}

#else

// Without the system's own calls: Qt's atomic save, and links looked for before each step.

void ignoreFileSizeSignal() {}

bool syncFolder(const QString&)
{
    return true;
}

bool saveFileWhole(const QString& path, const QByteArray& bytes, QString* reason)
{
    const QString refusal = standingInTheWay(path);
    if (!refusal.isEmpty())
        return cannotWrite(reason, path, refusal);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(reason, QString("Soubor %1 nelze otevřít pro zápis (%2).")
                                .arg(shown(path), file.errorString()));
    if (file.write(bytes) != bytes.size() || !file.flush() || !file.commit())
        return cannotWrite(reason, path, file.errorString());
    return true;
}

bool writeNewFile(const QString& path, const QByteArray& bytes, QString* reason)
{
    QFile file(path);
    if (QFileInfo(path).isSymLink() || !file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return fail(
            reason,
            QString("Soubor %1 nelze vytvořit (%2).").arg(shown(path), systemReason(EEXIST)));
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString why = file.errorString();
        file.remove();
        return cannotWrite(reason, path, why);
    }
    return true;
}

bool putNewFileWhole(const QString& path, const QByteArray& bytes, QString* reason)
{
    return writeNewFile(path, bytes, reason);
}

bool makeFolder(const QString& folder, QString* reason)
{
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir())
        return fail(reason, QString("%1 není složka.").arg(shown(folder)));
    if (!QDir().mkpath(folder))
        return fail(reason, QString("Složku %1 nelze vytvořit.").arg(shown(folder)));
    return true;
}

bool makeNewFolder(const QString& folder, QString* reason)
{
    return (!QFileInfo(folder).isSymLink() && QDir().mkdir(folder)) ||
           fail(reason, QString("Složku %1 nelze vytvořit.").arg(shown(folder)));
}

namespace {

bool openPlainFile(QFile& file, const QString& path, QIODevice::OpenMode mode, bool followLinks,
                   QString* reason)
{
    const QFileInfo info(path);
    if ((info.isSymLink() && !followLinks) || !info.isFile())
        return fail(reason, "na jeho místě je něco jiného než soubor");
    file.setFileName(path);
    return file.open(mode | QIODevice::ExistingOnly) || fail(reason, file.errorString());
}

} // namespace

bool appendToFile(QFile& file, const QByteArray& bytes, QString* reason)
{
    return file.write(bytes) == bytes.size() || fail(reason, file.errorString());
}

bool setOwnFileMode(const QString&)
{
    return true;
}

#endif

bool openWithoutLinks(QFile& file, const QString& path, QIODevice::OpenMode mode, QString* reason)
{
    return openPlainFile(file, path, mode, false, reason);
}

bool openPlainFileForReading(QFile& file, const QString& path, QString* reason)
{
    return openPlainFile(file, path, QIODevice::ReadOnly, true, reason);
}

const char* const notPlainFileReason = "není běžný soubor";
const char* const tooLargeReason = "soubor je příliš velký";

std::optional<QByteArray> readPlainFile(const QString& path, qint64 largest, QString* reason)
{
    QFile file;
    QString why;
    if (!openPlainFileForReading(file, path, &why)) {
        const QFileInfo info(path);
        fail(reason, info.exists() && !info.isFile() ? notPlainFileReason : why);
        return std::nullopt;
    }
    // The size the open file has; one that grows meanwhile is read no further.
    const qint64 size = file.size();
    if (size > largest) {
        fail(reason, tooLargeReason);
        return std::nullopt;
    }
    QByteArray bytes = file.read(size);
    if (bytes.size() != size) {
        fail(reason, file.errorString());
        return std::nullopt;
    }
    return bytes;
}

QString firstLinkBetween(const QString& top, const QString& path)
{
    const QString topPath = QDir::cleanPath(QDir(top).absolutePath());
    QString outermost;
    for (QString at = QDir::cleanPath(QDir(path).absolutePath());; at = QFileInfo(at).path()) {
        if (QFileInfo(at).isSymLink())
            outermost = at;
        if (at.size() <= topPath.size())
            return outermost;
    }
}
