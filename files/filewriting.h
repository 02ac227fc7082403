// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <optional>

class QFile;

// Every file the program writes goes through here. Files are made for the user alone (0600,
// folders 0700), or readable by the group when groupReadable() says so (0640, 0750); a link is
// never written through, and every write's result is checked. Reasons are in Czech, for the user.

// Replaces the file at path by the bytes, or leaves it as it was: they go to a new file beside
// it, which is synced to disk and renamed into place, and then the folder is synced, so that
// neither a crash nor a power cut leaves a cut file or loses the new name. Refused when a link,
// a folder or anything but a plain file stands at path.
bool saveFileWhole(const QString& path, const QByteArray& bytes, QString* reason = nullptr);

// Makes a new file at path with the bytes, never over anything that stands there, a link
// included. Not synced: the caller syncs it (BackgroundSync). Nothing is left when it fails.
bool writeNewFile(const QString& path, const QByteArray& bytes, QString* reason = nullptr);

// Puts a new file with the bytes at path, whole or not at all, never over anything that stands
// there (a link included): the bytes are written and synced to disk before the file takes its
// name, so neither a failure nor a crash leaves a cut file at path, nor, where the file system
// makes files without a name, any other. Fails with "soubor už existuje" when the name is taken.
// The folder is not synced: the caller does it once for all it puts there (syncFolder).
bool putNewFileWhole(const QString& path, const QByteArray& bytes, QString* reason = nullptr);

// Makes the folder with the folders above it when missing. A folder that exists may be a link
// (an Export folder pointing at an archive share); false when a file stands in the way.
bool makeFolder(const QString& folder, QString* reason = nullptr);

// Makes the one folder, which must not exist yet: nothing, not even a link, stands at its name.
bool makeNewFolder(const QString& folder, QString* reason = nullptr);

// Opens the existing plain file at path as file, never through a link (nor a pipe or a device);
// ReadOnly, WriteOnly | Append or ReadWrite. The file keeps no name: errors name the path.
bool openWithoutLinks(QFile& file, const QString& path, QIODevice::OpenMode mode,
                      QString* reason = nullptr);

// Gives the file at path, made by other code than this (a lock file), the mode the program's files
// have, whatever the umask; never through a link. True when done.
bool setOwnFileMode(const QString& path);

// Appends the bytes to a file opened unbuffered for appending (openWithoutLinks), every write
// checked; the reason, in Czech, is the system's ("Na disku není místo"). What went in before a
// failure stays in the file: the caller cuts it off.
bool appendToFile(QFile& file, const QByteArray& bytes, QString* reason = nullptr);

// Opens the plain file at path, or the plain file a link there leads to, for reading; never a pipe,
// a device or a folder, and never waiting for a writer as a pipe would.
bool openPlainFileForReading(QFile& file, const QString& path, QString* reason = nullptr);

// What readPlainFile says of a file that is no plain file (a pipe, a device, a folder), and of one
// larger than it reads.
extern const char* const notPlainFileReason;
extern const char* const tooLargeReason;

// The bytes of the plain file at path (openPlainFileForReading), never more than largest: nullopt,
// with the reason in Czech, when it is no plain file, holds more, or cannot be read.
std::optional<QByteArray> readPlainFile(const QString& path, qint64 largest,
                                        QString* reason = nullptr);

// The outermost of top and the folders and files below it down to path that is a symbolic link;
// empty when there is none. path lies below top.
QString firstLinkBetween(const QString& top, const QString& path);

// Past a file-size limit (ulimit -f) the system ends the process unless told not to; told so, the
// write fails with its reason, as on a full disk. Each program calls this once as it starts.
void ignoreFileSizeSignal();

// Brings the data written to an open file (a descriptor as QFile::handle gives it) from the
// system's cache to the disk; true when done.
bool syncFileToDisk(int descriptor);
// Brings a folder's entries, a name renamed into place or a new file, to the disk.
bool syncFolder(const QString& folder);

// "Na disku není místo" and the like: why the last system call failed, for errno's value.
QString systemReason(int error);
