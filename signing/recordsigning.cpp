// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "signing/recordsigning.h"

#include "files/filewriting.h"
#include "record/recordreader.h"
#include "record/recordreading.h"
#include "session/clock.h"
#include "settings/workstationsettings.h"
#include "settings/workstationuser.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

namespace {

// More than any password a key has.
constexpr qint64 largestPasswordFile = 4096;
// More than the printed record of any operation.
constexpr qint64 largestSignedPdf = 512 * 1024 * 1024;

QByteArray sha256Of(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// Whether the record came with its supplement, which keeps the sign-off; the reason when not.
bool keepsItsFacts(const Record& record, QString* reason)
{
    if (!record.timesKnown && reason)
        *reason = "Záznam nemá platný doplněk, podpis k němu nelze uložit.";
    return record.timesKnown;
}

} // namespace

std::optional<PdfSigner> configuredSigner(bool* passwordKnown, QString* reason)
{
    const auto refuse = [reason](const QString& why) -> std::optional<PdfSigner> {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    PdfSigner signer;
    signer.nssDatabase =
        WorkstationSettings::value(SigningSettings::nssDatabase).value_or("").trimmed();
    signer.certificate =
        WorkstationSettings::value(SigningSettings::certificate).value_or("").trimmed();
    if (signer.nssDatabase.isEmpty() || signer.certificate.isEmpty())
        return refuse("Podepisování není nastaveno (klíče nssDatabase a certificate v oddílu "
                      "[signing] souboru velmora.conf)");
    const QString passwordPath =
        WorkstationSettings::value(SigningSettings::passwordFile).value_or("").trimmed();
    if (passwordKnown)
        *passwordKnown = !passwordPath.isEmpty();
    if (!passwordPath.isEmpty()) {
        QString why;
        const std::optional<QByteArray> password =
            readPlainFile(passwordPath, largestPasswordFile, &why);
        if (!password)
            return refuse(
                QString("Soubor s heslem k podpisu %1 nelze číst: %2").arg(passwordPath, why));
        // The file's line end is no part of the password.
        signer.password = QString::fromUtf8(*password).section('\n', 0, 0).remove('\r');
    }
    return signer;
}

QString signedPdfPathFor(const QString& recordPath, int number)
{
    const QFileInfo record(recordPath);
    const QString suffix = number > 1 ? QString("-%1").arg(number) : QString();
    return record.dir().filePath(record.completeBaseName() + ".podepsano" + suffix + ".pdf");
}

QByteArray contentSha256Of(const RecordSupplement& facts)
{
    RecordSupplement content = facts;
    content.signOffs.clear();
    content.sendLog.clear();
    // The record file's bytes count (recordSha256), not its name: a later export of an unchanged
    // recording says what was signed.
    content.recordFileName.clear();
    return sha256Of(writeSupplement(content));
}

bool changedSinceSignOff(const Record& record)
{
    return !record.facts.signOffs.isEmpty() &&
           contentSha256Of(record.facts) != record.facts.signOffs.last().contentSha256;
}

QString signOffText(const Record& record)
{
    if (record.facts.signOffs.isEmpty())
        return QString();
    const SignOff& last = record.facts.signOffs.last();
    QString text = QString("Podepsáno: %1 dne %2")
                       .arg(last.signer, last.clockTime.toString("d. M. yyyy H:mm"));
    if (changedSinceSignOff(record))
        text += ", změněno po podpisu";
    return text;
}

bool signRecord(const QString& recordPath, Record& record, const QByteArray& printedPdf,
                const PdfSigner& signer, QString* reason)
{
    const auto refuse = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    if (!keepsItsFacts(record, reason))
        return false;
    const std::optional<QByteArray> recordBytes = readRecordBytes(recordPath, reason);
    if (!recordBytes)
        return false;
    if (recordSha256Of(*recordBytes) != record.facts.recordSha256)
        return refuse(QString::fromUtf8(recordChangedReason));

    SignOff signOff;
    signOff.contentSha256 = contentSha256Of(record.facts);
    signOff.clockTime = clockNow().toOffsetFromUtc(record.facts.utcOffsetSeconds);
    const QString recordName = QFileInfo(recordPath).fileName();
    QString why;
    const std::optional<SignedPdf> signedPdf =
        signPdf(printedPdf, signer,
                QString("Anesteziologický záznam %1 (SHA-256 %2), údaje záznamu SHA-256 %3")
                    .arg(recordName, QString::fromLatin1(record.facts.recordSha256),
                         QString::fromLatin1(signOff.contentSha256)),
                QSysInfo::machineHostName(), signOff.clockTime, &why);
    if (!signedPdf)
        return refuse(why);

    const QString pdfPath = signedPdfPathFor(recordPath, record.facts.signOffs.size() + 1);
    if (!putNewFileWhole(pdfPath, signedPdf->bytes, &why))
        return refuse(QString("Podepsaný záznam %1 nelze uložit: %2").arg(pdfPath, why));
    syncFolder(QFileInfo(pdfPath).absolutePath());
    signOff.signer = workstationUser();
    signOff.certificateSubject = signedPdf->certificateSubject;
    signOff.pdfFileName = QFileInfo(pdfPath).fileName();
    signOff.pdfSha256 = sha256Of(signedPdf->bytes);
    signOff.recordSha256 = record.facts.recordSha256;
    Record signedRecord = record;
    signedRecord.facts.signOffs.append(signOff);
    if (!saveSupplementBeside(recordPath, signedRecord, &why)) {
        // A signed PDF no sign-off names would pass for one.
        QFile::remove(pdfPath);
        return refuse(why);
    }
    record = std::move(signedRecord);
    return true;
}

bool signRecordAsConfigured(const QString& recordPath, Record& record, const PrintRecord& print,
                            const AskPassword& askPassword, QString* reason)
{
    // Nobody is asked for a password to hear that the record cannot be signed.
    if (!keepsItsFacts(record, reason))
        return false;
    bool passwordKnown = false;
    std::optional<PdfSigner> signer = configuredSigner(&passwordKnown, reason);
    if (!signer)
        return false;
    if (!passwordKnown) {
        const std::optional<QString> password = askPassword();
        if (!password) {
            if (reason)
                *reason = "heslo ke klíči nebylo zadáno (ani v souboru passwordFile oddílu "
                          "[signing])";
            return false;
        }
        signer->password = *password;
    }
    const std::optional<QByteArray> pdf = print(record, reason);
    return pdf && signRecord(recordPath, record, *pdf, *signer, reason);
}

SignOffCheck checkSignOff(const QString& recordPath, const QString& nssDatabase)
{
    SignOffCheck check;
    bool good = true;
    // Says the first line when what is checked holds, the second when it does not.
    const auto say = [&check, &good](bool holds, const QString& holding, const QString& failing) {
        good = good && holds;
        check.lines << (holds ? holding : failing);
        return holds;
    };
    QString why;
    const std::optional<Record> record = readRecordAt(recordPath, &why);
    if (!record) {
        check.lines << "Soubor není platný záznam operace: " + why;
        return check;
    }
    if (!say(record->timesKnown,
             "Doplněk záznamu patří k souboru záznamu a ten se od exportu nezměnil",
             "Doplněk záznamu nelze použít: " + record->supplementRefusal))
        return check;
    const QVector<SignOff>& signOffs = record->facts.signOffs;
    if (signOffs.isEmpty()) {
        check.lines << "Záznam není podepsán";
        return check;
    }
    say(!changedSinceSignOff(*record),
        "Údaje záznamu jsou tytéž, jaké byly podepsány (" + signOffText(*record) + ")",
        "Údaje záznamu byly změněny po posledním podpisu (" + signOffText(*record) + ")");
    const QDir folder = QFileInfo(recordPath).dir();
    for (const SignOff& signOff : signOffs) {
        const QString& name = signOff.pdfFileName;
        const std::optional<QByteArray> pdf =
            readPlainFile(folder.filePath(name), largestSignedPdf, &why);
        if (!pdf) {
            good = false;
            check.lines << QString("Podepsaný záznam %1 chybí nebo nejde číst: %2").arg(name, why);
            continue;
        }
        if (!say(
                sha256Of(*pdf) == signOff.pdfSha256,
                QString("Podepsaný záznam %1 je ten, který byl podepsán (SHA-256 souhlasí)")
                    .arg(name),
                QString("Podepsaný záznam %1 se od podpisu změnil (SHA-256 nesouhlasí)").arg(name)))
            continue;
        QString signedReason;
        // Checked before the lines are made, which tell why.
        const bool valid = pdfSignatureValid(*pdf, nssDatabase, &why, &signedReason);
        if (!say(valid,
                 QString("Podpis záznamu %1 je platný a týká se celého dokumentu (%2)")
                     .arg(name, signOff.certificateSubject),
                 QString("Podpis záznamu %1: %2").arg(name, why)))
            continue;
        // The signature names the record file's SHA-256, so a PDF signed for another record does
        // not pass for this one's. A sign-off carried from an earlier export of the recording
        // names that export's record file.
        const QByteArray& signedRecord =
            signOff.recordSha256.isEmpty() ? record->facts.recordSha256 : signOff.recordSha256;
        const bool ofThisFile = signedRecord == record->facts.recordSha256;
        say(signedReason.contains(QString::fromLatin1(signedRecord)),
            ofThisFile ? QString("Podpis záznamu %1 uvádí SHA-256 tohoto souboru záznamu").arg(name)
                       : QString("Podpis záznamu %1 uvádí SHA-256 dřívějšího exportu tohoto "
                                 "záznamu, jak jej podpis v doplňku zapsal")
                             .arg(name),
            QString("Podpis záznamu %1 patří k jinému souboru záznamu").arg(name));
    }
    check.allGood = good;
    return check;
}
