// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// Signing a PDF with a certificate of an NSS certificate store, and checking a signed one, through
// poppler. NSS opens one store for the life of the process: the first one used.

struct PdfSigner
{
    QString nssDatabase; // the store's folder, "sql:" before it or not
    QString certificate; // the certificate's nickname in the store
    QString password;    // of the store's keys
};

struct SignedPdf
{
    QByteArray bytes;
    QString certificateSubject; // the certificate's distinguished name
};

// The PDF with a signature of the whole document on its first page, whose reason and location are
// as given and whose field shows the signer and signedAt. nullopt, with the reason in Czech, when
// the store is missing or another store is open, the certificate is not in it, is not valid now,
// the password is wrong, or poppler cannot sign.
std::optional<SignedPdf> signPdf(const QByteArray& pdf, const PdfSigner& signer,
                                 const QString& reason, const QString& location,
                                 const QDateTime& signedAt, QString* why = nullptr);

// Whether the PDF holds a signature that is valid and covers the whole document (all but the
// signature itself); the reason in Czech when not. nssDatabase, when not empty, is the store whose
// certificates the signature's certificate is checked against. signedReason is given the reason
// the signature names, which nobody can change without breaking it.
bool pdfSignatureValid(const QByteArray& pdf, const QString& nssDatabase, QString* why = nullptr,
                       QString* signedReason = nullptr);
