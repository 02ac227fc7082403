// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "recovery/recoverycopy.h"

#include "record/recordreader.h"
#include "record/recordwriter.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QMap>

#include <algorithm>
#include <cmath>
#include <limits>

namespace RecoveryFiles {
const char* const samples = "samples.csv";
const char* const lock = "lock";
} // namespace RecoveryFiles

namespace {

const char* const nameFormat = "yyyyMMdd'T'HHmmss'Z'";
constexpr int nameLength = 16;
constexpr int stateFormat = 1;
// The samples reach the disk a tick or two after they are written, so a power cut takes no more.
constexpr std::chrono::milliseconds samplesSyncGap(2000);

QString stateFileName(int number)
{
    return QString("state-%1.json").arg(number);
}

// The number of a state file, 0 for any other file.
int stateNumberOf(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    bool isNumber = false;
    const int number = name.mid(6, name.size() - 11).toInt(&isNumber);
    return name.startsWith("state-") && name.endsWith(".json") && isNumber && number > 0 ? number
                                                                                         : 0;
}

// Removes the state files before the one of the given number, which is on the disk.
void removeStatesBefore(const QString& folder, int number)
{
    for (const QString& path : stateFiles(folder)) {
        if (stateNumberOf(path) < number)
            QFile::remove(path);
    }
}

QString copyName(const QDateTime& started, int number)
{
    const QString name = started.toUTC().toString(nameFormat);
    return number == 1 ? name : QString("%1-%2").arg(name).arg(number);
}

// --- State files ---------------------------------------------------------------------------------

QByteArray stateBytes(const CopyState& state)
{
    QJsonArray cells;
    for (const LogTables::Cell& cell : state.tables.cells)
        cells.append(QJsonArray{cell.table, cell.row, cell.column, cell.text});
    QJsonArray selectors;
    for (const LogTables::Selector& selector : state.tables.selectors)
        selectors.append(
            QJsonArray{selector.row, selector.column, selector.index, selector.chosen});
    const QJsonObject object{{"format", stateFormat},
                             {"exportedSamples", state.exportedSamples},
                             {"tablesExported", state.tablesExported},
                             {"cells", cells},
                             {"selectors", selectors}};
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

bool wholeNumber(const QJsonValue& value, int& number)
{
    const double real = value.toDouble(-1);
    if (!value.isDouble() || real < 0 || real > std::numeric_limits<int>::max() ||
        real != std::floor(real))
        return false;
    number = int(real);
    return true;
}

std::optional<CopyState> parseState(const QByteArray& bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    const QJsonObject object = document.object();
    CopyState state;
    int format = 0;
    if (!document.isObject() || !wholeNumber(object.value("format"), format) ||
        format != stateFormat ||
        !wholeNumber(object.value("exportedSamples"), state.exportedSamples) ||
        !object.value("tablesExported").isBool() || !object.value("cells").isArray() ||
        !object.value("selectors").isArray())
        return std::nullopt;
    state.tablesExported = object.value("tablesExported").toBool();
    for (const QJsonValue& value : object.value("cells").toArray()) {
        const QJsonArray fields = value.toArray();
        LogTables::Cell cell;
        if (fields.size() != 4 || !wholeNumber(fields[0], cell.table) ||
            !wholeNumber(fields[1], cell.row) || !wholeNumber(fields[2], cell.column) ||
            !fields[3].isString() ||
            (cell.table != LogTables::Infusions && cell.table != LogTables::Drugs))
            return std::nullopt;
        cell.text = fields[3].toString();
        state.tables.cells.append(cell);
    }
    for (const QJsonValue& value : object.value("selectors").toArray()) {
        const QJsonArray fields = value.toArray();
        LogTables::Selector selector;
        // A copy written before the program kept what was chosen has three fields: its
        // selectors count as never chosen, so their rows are marked for checking.
        if ((fields.size() != 3 && fields.size() != 4) || !wholeNumber(fields[0], selector.row) ||
            !wholeNumber(fields[1], selector.column) || !wholeNumber(fields[2], selector.index) ||
            (fields.size() == 4 && !fields[3].isBool()))
            return std::nullopt;
        selector.chosen = fields.size() == 4 && fields[3].toBool();
        state.tables.selectors.append(selector);
    }
    return state;
}

// --- Reading -------------------------------------------------------------------------------------

// The bytes of a file of the copy, or why they cannot be had.
std::optional<QByteArray> readCopyFile(const QString& path, QString& problem)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        problem = "soubor chybí";
        return std::nullopt;
    }
    if (info.isDir()) {
        problem = "na místě souboru je složka";
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problem = QString("soubor nelze otevřít: %1").arg(file.errorString());
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty()) {
        problem = "soubor je prázdný";
        return std::nullopt;
    }
    return bytes;
}

void readSamples(const QString& path, CopyContents& contents)
{
    const std::optional<QByteArray> bytes = readCopyFile(path, contents.problem);
    if (!bytes)
        return;
    contents.fileLength = bytes->size();
    // A line the crash cut short is left out; everything before it was written whole.
    contents.wholeLines = bytes->lastIndexOf('\n') + 1;
    QByteArray record = bytes->left(int(contents.wholeLines));
    appendRecordTail(record, {}, {});
    std::optional<OperationRecord> read = readRecord(record);
    if (!read || read->ventilation.size() != RecordSections::ventilation().size()) {
        contents.problem = "není to čitelný záznam";
        return;
    }
    if (sampleCount(*read) == 0) {
        contents.problem = "neobsahuje žádné měření";
        return;
    }
    contents.record = std::move(read);
}

// The newest state file that reads whole; a newer one a crash cut short is passed over.
void readState(const QString& folder, CopyContents& contents)
{
    const QStringList files = stateFiles(folder);
    contents.stateNumber = files.isEmpty() ? 0 : stateNumberOf(files.first());
    contents.stateFile = files.isEmpty() ? QDir(folder).filePath("state-*.json") : files.first();
    if (files.isEmpty())
        contents.stateProblem = "soubor chybí";
    for (const QString& path : files) {
        QString problem;
        if (const std::optional<QByteArray> bytes = readCopyFile(path, problem)) {
            contents.state = parseState(*bytes);
            problem = "není to čitelný stav záznamu";
        }
        if (contents.state)
            return;
        if (path == files.first())
            contents.stateProblem = problem;
    }
}

} // namespace

bool CopyContents::allExported() const
{
    return record && state && state->tablesExported &&
           state->exportedSamples >= sampleCount(*record);
}

CopyContents readRecoveryCopy(const QString& folder)
{
    const QDir dir(folder);
    CopyContents contents;
    contents.started = copyStartTime(folder);
    contents.empty =
        !QFileInfo::exists(dir.filePath(RecoveryFiles::samples)) && stateFiles(folder).isEmpty();
    readSamples(dir.filePath(RecoveryFiles::samples), contents);
    readState(folder, contents);
    return contents;
}

QStringList stateFiles(const QString& folder)
{
    QMap<int, QString> byNumber;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({"state-*.json"}, QDir::AllEntries | QDir::Hidden)) {
        if (const int number = stateNumberOf(name))
            byNumber.insert(number, dir.filePath(name));
    }
    QStringList newestFirst = byNumber.values();
    std::reverse(newestFirst.begin(), newestFirst.end());
    return newestFirst;
}

QDateTime copyStartTime(const QString& folder)
{
    const QString name = QFileInfo(folder).fileName();
    // Read as UTC field by field: a local reading would refuse an hour that a change to summer
    // time skips.
    const QDate date = QDate::fromString(name.left(8), "yyyyMMdd");
    const QTime time = QTime::fromString(name.mid(9, 6), "HHmmss");
    const QString number = name.mid(nameLength);
    bool numbered = number.isEmpty();
    if (number.startsWith('-'))
        static_cast<void>(QStringView(number).mid(1).toUInt(&numbered));
    if (name.size() < nameLength || name[8] != 'T' || name[15] != 'Z' || !date.isValid() ||
        !time.isValid() || !numbered)
        return QDateTime();
    return QDateTime(date, time, Qt::UTC);
}

std::unique_ptr<QLockFile> lockRecoveryCopy(const QString& folder, QString& reason,
                                            bool* heldByAnother)
{
    auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(RecoveryFiles::lock));
    // A recording holds its copy for hours; only a lock whose program is gone is stale.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0))
        return lock;
    if (heldByAnother)
        *heldByAnother = lock->error() == QLockFile::LockFailedError;
    switch (lock->error()) {
    case QLockFile::LockFailedError:
        reason = "záznam právě zapisuje jiný spuštěný program";
        break;
    case QLockFile::PermissionError:
        reason = "zámek kopie nelze vytvořit, chybí oprávnění k zápisu";
        break;
    default:
        reason = "zámek kopie nelze vytvořit";
        break;
    }
    return nullptr;
}

void removeRecoveryCopy(const QString& folder, std::unique_ptr<QLockFile> lock)
{
    QFile::remove(QDir(folder).filePath(RecoveryFiles::samples));
    for (const QString& path : stateFiles(folder))
        QFile::remove(path);
    lock.reset();
    // Only an empty folder goes: a file kept for inspection stays with it.
    QDir().rmdir(folder);
}

// --- The copy a recording keeps ------------------------------------------------------------------

std::unique_ptr<RecoveryCopy> RecoveryCopy::create(const QString& recoveryFolder,
                                                   const QDateTime& started,
                                                   const OperationRecord& record,
                                                   const LogTables& tables, SyncFile sync,
                                                   QString& reason)
{
    const QDir parent(QDir(recoveryFolder).absolutePath());
    if (!makeFolder(parent.path(), reason))
        return nullptr;
    QString folder;
    for (int number = 1; folder.isEmpty(); ++number) {
        const QString candidate = parent.filePath(copyName(started, number));
        if (QDir().mkdir(candidate)) {
            folder = candidate;
        } else if (!QFileInfo::exists(candidate)) {
            reason = QString("Složku %1 nelze vytvořit.").arg(QDir::toNativeSeparators(candidate));
            return nullptr;
        }
    }
    std::unique_ptr<QLockFile> lock = lockRecoveryCopy(folder, reason);
    if (!lock) {
        QDir().rmdir(folder);
        return nullptr;
    }

    const int samples = sampleCount(record);
    QByteArray head;
    appendRecordHead(head, record.ventilation);
    appendSampleRows(head, record, 0, samples);
    if (!saveFileWhole(QDir(folder).filePath(RecoveryFiles::samples), head, reason)) {
        removeRecoveryCopy(folder, std::move(lock));
        return nullptr;
    }
    CopyState state;
    state.tables = tables;
    std::unique_ptr<RecoveryCopy> copy(
        new RecoveryCopy(folder, std::move(lock), std::move(sync), state, 0, samples, head.size()));
    if (!copy->writeState() || !copy->openSamples()) {
        reason = copy->errorString();
        removeRecoveryCopy(folder, std::move(copy->lock));
        return nullptr;
    }
    return copy;
}

RecoveryCopy::RecoveryCopy(const QString& folder, std::unique_ptr<QLockFile> lock, SyncFile sync,
                           const CopyState& state, int stateNumber, int samples,
                           qint64 samplesLength)
    : folderPath(folder), lock(std::move(lock)),
      samplesFile(QDir(folder).filePath(RecoveryFiles::samples)), state(state),
      stateNumber(stateNumber), knownSamples(samples), writtenSamples(samples),
      writtenLength(samplesLength), sync(std::move(sync), samplesSyncGap)
{}

RecoveryCopy::~RecoveryCopy()
{
    sync.wait();
    samplesFile.close();
    if (lock && allExported())
        removeRecoveryCopy(folderPath, std::move(lock));
}

bool RecoveryCopy::openSamples()
{
    if (!samplesFile.exists() ||
        !samplesFile.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return fail(QString("Soubor %1 nelze otevřít pro zápis (%2).")
                        .arg(QDir::toNativeSeparators(samplesFile.fileName()),
                             samplesFile.exists() ? samplesFile.errorString() : "chybí"));
    return true;
}

bool RecoveryCopy::appendSamples(const OperationRecord& record)
{
    knownSamples = sampleCount(record);
    bool kept = stateWritten || writeState();
    if (!samplesFile.isOpen())
        return fail(QString("Soubor %1 už nelze zapisovat.")
                        .arg(QDir::toNativeSeparators(samplesFile.fileName())));
    if (knownSamples > writtenSamples) {
        QByteArray rows;
        appendSampleRows(rows, record, writtenSamples, knownSamples);
        if (samplesFile.write(rows) == rows.size()) {
            writtenSamples = knownSamples;
            writtenLength += rows.size();
            sync.request(int(samplesFile.handle()));
        } else {
            kept = fail(QString("Soubor %1 nelze zapsat (%2).")
                            .arg(QDir::toNativeSeparators(samplesFile.fileName()),
                                 samplesFile.errorString()));
            // What went in of the rows is cut off, so the next try appends whole rows to whole
            // rows. Should that fail too, the torn row stays last and nothing follows it.
            if (samplesFile.resize(writtenLength)) {
                samplesFile.unsetError();
            } else {
                // Not while the sync thread may still use it.
                sync.wait();
                samplesFile.close();
            }
        }
    }
    if (sync.takeFailure())
        kept = fail(QString("Soubor %1 se nepodařilo uložit na disk.")
                        .arg(QDir::toNativeSeparators(samplesFile.fileName())));
    return kept;
}

bool RecoveryCopy::writeTables(const LogTables& tables)
{
    if (tables == state.tables)
        return stateWritten || writeState();
    state.tables = tables;
    state.tablesExported = false;
    return writeState();
}

bool RecoveryCopy::markExported(int samples)
{
    state.exportedSamples = samples;
    state.tablesExported = true;
    return writeState();
}

void RecoveryCopy::suspend()
{
    sync.wait();
    samplesFile.close();
    lock->unlock();
}

bool RecoveryCopy::resume(QString& reason)
{
    if (!lock->tryLock(0)) {
        reason = "Záchrannou kopii záznamu mezitím převzal jiný program.";
        return false;
    }
    if (!openSamples()) {
        reason = error;
        return false;
    }
    return true;
}

// A new state file of the next number, written whole before this returns; the one before it goes
// once the new one is on the disk.
bool RecoveryCopy::writeState()
{
    const int number = stateNumber + 1;
    QFile file(QDir(folderPath).filePath(stateFileName(number)));
    const QByteArray bytes = stateBytes(state);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size() || !file.flush()) {
        stateWritten = false;
        const QString reason =
            QString("Soubor %1 nelze zapsat (%2).")
                .arg(QDir::toNativeSeparators(file.fileName()), file.errorString());
        file.remove();
        return fail(reason);
    }
    file.close();
    stateNumber = number;
    stateWritten = true;
    sync.requestFile(file.fileName(),
                     [folder = folderPath, number] { removeStatesBefore(folder, number); });
    return true;
}

bool RecoveryCopy::allExported() const
{
    return state.tablesExported && state.exportedSamples >= knownSamples;
}

bool RecoveryCopy::fail(const QString& reason)
{
    error = reason;
    return false;
}

// --- Recovery ------------------------------------------------------------------------------------

RecoveredRecording recoverRecording(const QString& folder, SyncFile sync)
{
    RecoveredRecording recovered;
    const QString path = QDir(folder).absolutePath();
    std::unique_ptr<QLockFile> lock = lockRecoveryCopy(path, recovered.error);
    if (!lock)
        return recovered;
    const CopyContents contents = readRecoveryCopy(path);
    const QDir dir(path);
    if (!contents.record) {
        recovered.error = contents.problem;
        return recovered;
    }
    // The rows the recording appends are to follow whole rows.
    if (contents.wholeLines < contents.fileLength &&
        !QFile::resize(dir.filePath(RecoveryFiles::samples), contents.wholeLines)) {
        recovered.error = "konec souboru nelze opravit";
        return recovered;
    }
    if (!contents.state) {
        // What could not be read is kept for inspection; the copy gets a new state file.
        for (const QString& file : stateFiles(path))
            QDir().rename(file, file + ".unreadable");
    }
    const CopyState state = contents.state.value_or(CopyState());
    const int samples = sampleCount(*contents.record);
    std::unique_ptr<RecoveryCopy> copy(new RecoveryCopy(path, std::move(lock), std::move(sync),
                                                        state, contents.stateNumber, samples,
                                                        contents.wholeLines));
    if ((!contents.state && !copy->writeState()) || !copy->openSamples()) {
        recovered.error = copy->errorString();
        return recovered;
    }
    recovered.record = *contents.record;
    recovered.tables = state.tables;
    recovered.started = contents.started;
    recovered.copy = std::move(copy);
    return recovered;
}
