// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "record/record.h"
#include "signing/pdfsigning.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The sign-off of an exported record: its printed record signed with the clinician's certificate
// and kept beside it unchanged, and the sign-off kept in the record's supplement; and the check
// that the record, its supplement and its signed PDFs still belong together.

// "[signing] nssDatabase": the NSS certificate store's folder ("sql:" before it or not);
// "[signing] certificate": the nickname of the certificate that signs; "[signing] passwordFile":
// a file holding the password of its key, asked for when there is none.
namespace SigningSettings {
inline const QString nssDatabase = QStringLiteral("signing/nssDatabase");
inline const QString certificate = QStringLiteral("signing/certificate");
inline const QString passwordFile = QStringLiteral("signing/passwordFile");
} // namespace SigningSettings

// The store and the certificate the settings name, with the password of the password file when
// they name one (otherwise the password is left for the user to give). nullopt, with the reason in
// Czech, when they name no store or no certificate or the password file cannot be read.
std::optional<PdfSigner> configuredSigner(bool* passwordKnown = nullptr, QString* reason = nullptr);

// Where the signed printed record of the number-th sign-off (from 1) goes: beside the record,
// "Export/X.podepsano.pdf" for the first, "Export/X.podepsano-2.pdf" for the second, and so on.
QString signedPdfPathFor(const QString& recordPath, int number);

// The SHA-256 of the supplement's bytes with its sign-offs, its send log and the record file's
// name left out (64 lowercase hex digits): what the record says, not where it went since nor
// under which name it was exported.
QByteArray contentSha256Of(const RecordSupplement& facts);

// Whether the record's facts differ from those its last sign-off signed; false when unsigned.
bool changedSinceSignOff(const Record& record);

// "Podepsáno: <who> dne <d. M. yyyy H:mm>", with ", změněno po podpisu" when the facts changed
// since; empty for a record nobody signed.
QString signOffText(const Record& record);

// Signs the record read from recordPath: printedPdf (the printed record) is signed, put beside
// the record (signedPdfPathFor) as a new file, and a sign-off is added to record and kept in its
// supplement (saveSupplementBeside). Refused, with the reason in Czech and nothing written, for a
// record without its supplement, one whose record file changed since it was read, or when the PDF
// cannot be signed or put there.
bool signRecord(const QString& recordPath, Record& record, const QByteArray& printedPdf,
                const PdfSigner& signer, QString* reason = nullptr);

// Signs the record as the settings say (configuredSigner): the key's password from their password
// file, or from askPassword when they name none; the printed record from print. Refused, with the
// reason in Czech and nothing written, as signRecord is, when the settings name no certificate,
// askPassword gives none (nullopt) or print draws no pages.
using PrintRecord = std::function<std::optional<QByteArray>(const Record&, QString* reason)>;
using AskPassword = std::function<std::optional<QString>()>;
bool signRecordAsConfigured(const QString& recordPath, Record& record, const PrintRecord& print,
                            const AskPassword& askPassword, QString* reason = nullptr);

// What the check of a record's sign-off found: a line in Czech for each thing that belongs
// together and is unchanged, or does not; allGood when every one does.
struct SignOffCheck
{
    bool allGood = false;
    QStringList lines;
};

// Checks the record at recordPath: its supplement belongs to the record file, the facts are those
// its last sign-off signed, and each sign-off's signed PDF is there with the SHA-256 it names and
// a valid signature of the whole document; the signature's certificate is checked against the
// store nssDatabase when it is not empty.
SignOffCheck checkSignOff(const QString& recordPath, const QString& nssDatabase);
