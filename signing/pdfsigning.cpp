// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "signing/pdfsigning.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRectF>
#include <QTemporaryDir>
#include <QtGlobal>

#if QT_VERSION_MAJOR == 5
#include <poppler-form.h>
#include <poppler-qt5.h>
#else
#include <poppler-form.h>
#include <poppler-qt6.h>
#endif

// NSS names a field as Qt names a macro.
#pragma push_macro("slots")
#undef slots
#include <pk11pub.h>
#pragma pop_macro("slots")

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Where on the first page the signature shows: a strip at the bottom right, in fractions of the
// page, below the printed record's own lines.
const QRectF signatureBox(0.62, 0.955, 0.36, 0.04);

// The password NSS is handed when it asks, once: NSS asks again after a wrong one, and would ask
// for ever were it answered again.
QByteArray passwordToHand;
bool passwordHanded = true;

char* handOutPassword(const char*)
{
    if (passwordHanded)
        return nullptr;
    passwordHanded = true;
    return strdup(passwordToHand.constData());
}

// The store's folder without the "sql:" or "dbm:" NSS puts before it.
QString storeFolder(const QString& nssDatabase)
{
    for (const char* prefix : {"sql:", "dbm:"}) {
        if (nssDatabase.startsWith(prefix))
            return nssDatabase.mid(int(std::strlen(prefix)));
    }
    return nssDatabase;
}

// Opens the store once for the process; false, with the reason, when it is missing or another
// store is open already.
bool openStore(const QString& nssDatabase, QString* why)
{
    static QString openStoreFolder;
    const auto refuse = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    const QString folder = QFileInfo(storeFolder(nssDatabase)).absoluteFilePath();
    if (!QFileInfo::exists(folder + "/cert9.db") && !QFileInfo::exists(folder + "/cert8.db"))
        return refuse(QString("Úložiště certifikátů %1 neexistuje").arg(nssDatabase));
    if (!openStoreFolder.isEmpty()) {
        if (openStoreFolder == folder)
            return true;
        return refuse(QString("Program už používá úložiště certifikátů %1; jiné lze použít až po "
                              "novém spuštění")
                          .arg(openStoreFolder));
    }
    // cert9.db is the SQL store, cert8.db the legacy one.
    Poppler::setNSSDir((QFileInfo::exists(folder + "/cert9.db") ? "sql:" : "dbm:") + folder);
    Poppler::setNSSPasswordCallback(handOutPassword);
    openStoreFolder = folder;
    return true;
}

std::unique_ptr<Poppler::Document> loadedPdf(const QByteArray& pdf)
{
    return std::unique_ptr<Poppler::Document>(Poppler::Document::loadFromData(pdf));
}

std::vector<std::unique_ptr<Poppler::FormFieldSignature>>
signaturesOf(const Poppler::Document& document)
{
#if QT_VERSION_MAJOR == 5
    std::vector<std::unique_ptr<Poppler::FormFieldSignature>> owned;
    for (Poppler::FormFieldSignature* signature : document.signatures())
        owned.emplace_back(signature);
    return owned;
#else
    return document.signatures();
#endif
}

} // namespace

std::optional<SignedPdf> signPdf(const QByteArray& pdf, const PdfSigner& signer,
                                 const QString& reason, const QString& location,
                                 const QDateTime& signedAt, QString* why)
{
    const auto refuse = [why](const QString& reason) -> std::optional<SignedPdf> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    if (!openStore(signer.nssDatabase, why))
        return std::nullopt;
    // A key unlocked by an earlier signature would sign without its password.
    PK11_LogoutAll();
    passwordToHand = signer.password.toUtf8();
    passwordHanded = false;
    Poppler::CertificateInfo certificate;
    for (const Poppler::CertificateInfo& available : Poppler::getAvailableSigningCertificates()) {
        if (available.nickName() == signer.certificate)
            certificate = available;
    }
    // Only the listing asks through the callback; the password stays no longer.
    passwordHanded = true;
    passwordToHand.fill('\0');
    passwordToHand.clear();
    if (certificate.isNull())
        return refuse(QString("Certifikát „%1“ s klíčem k podpisu v úložišti %2 není, nebo k "
                              "němu nepatří zadané heslo")
                          .arg(signer.certificate, signer.nssDatabase));
    if (certificate.validityEnd() < signedAt)
        return refuse(QString("Platnost certifikátu „%1“ skončila %2")
                          .arg(signer.certificate,
                               certificate.validityEnd().toLocalTime().toString("d. M. yyyy")));
    if (certificate.validityStart() > signedAt)
        return refuse(QString("Certifikát „%1“ platí až od %2")
                          .arg(signer.certificate,
                               certificate.validityStart().toLocalTime().toString("d. M. yyyy")));
    if (!certificate.checkPassword(signer.password))
        return refuse(
            QString("Heslo ke klíči certifikátu „%1“ není správné").arg(signer.certificate));

    const std::unique_ptr<Poppler::Document> document = loadedPdf(pdf);
    if (!document || document->isLocked() || document->numPages() < 1)
        return refuse("Tištěný záznam nelze otevřít k podpisu");
    // poppler signs into a file; a private folder holds it until its bytes are read.
    QTemporaryDir folder;
    const QString signedPath = folder.filePath("signed.pdf");
    const std::unique_ptr<Poppler::PDFConverter> converter(document->pdfConverter());
    converter->setOutputFileName(signedPath);
    Poppler::PDFConverter::NewSignatureData data;
    data.setCertNickname(signer.certificate);
    data.setPassword(signer.password);
    data.setPage(0);
    data.setBoundingRectangle(signatureBox);
    const QString subject = certificate.subjectInfo(Poppler::CertificateInfo::DistinguishedName);
    data.setSignatureText(QString("Podepsal(a) %1")
                              .arg(certificate.subjectInfo(Poppler::CertificateInfo::CommonName)));
    data.setSignatureLeftText(signedAt.toString("d. M. yyyy H:mm"));
    data.setFontSize(6);
    data.setLeftFontSize(6);
    data.setReason(reason);
    data.setLocation(location);
    data.setFieldPartialName("Velmora");
    const bool signedNow = folder.isValid() && converter->sign(data);
    PK11_LogoutAll();
    QFile file(signedPath);
    if (!signedNow || !file.open(QIODevice::ReadOnly))
        return refuse("Tištěný záznam se nepodařilo podepsat");
    return SignedPdf{file.readAll(), subject};
}

bool pdfSignatureValid(const QByteArray& pdf, const QString& nssDatabase, QString* why,
                       QString* signedReason)
{
    const auto refuse = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (!nssDatabase.isEmpty() && !openStore(nssDatabase, why))
        return false;
    const std::unique_ptr<Poppler::Document> document = loadedPdf(pdf);
    if (!document)
        return refuse("podepsaný záznam není čitelné PDF");
    const auto signatures = signaturesOf(*document);
    if (signatures.empty())
        return refuse("podepsaný záznam žádný podpis nemá");
    for (const auto& signature : signatures) {
        const Poppler::SignatureValidationInfo info =
            signature->validate(Poppler::FormFieldSignature::ValidateVerifyCertificate);
        if (info.signatureStatus() != Poppler::SignatureValidationInfo::SignatureValid)
            return refuse(info.signatureStatus() ==
                                  Poppler::SignatureValidationInfo::SignatureDigestMismatch
                              ? "obsah podepsaného záznamu se po podpisu změnil"
                              : "podpis podepsaného záznamu není platný");
        if (!info.signsTotalDocument())
            return refuse("podpis se netýká celého podepsaného záznamu");
        if (signedReason)
            *signedReason = info.reason();
    }
    return true;
}
