// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#pragma once

#include "record/record.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QObject;

// Sending a record to the hospital's FHIR server, which the workstation settings name.

// "[fhir] server": the server's base address (https://fhir.example.cz/fhir); "[fhir] tokenFile":
// a file holding the bearer token the server asks for, when it asks for one.
namespace FhirSettings {
inline const QString server = QStringLiteral("fhir/server");
inline const QString tokenFile = QStringLiteral("fhir/tokenFile");
} // namespace FhirSettings

struct FhirServer
{
    QUrl base;
    QByteArray token; // empty when none is sent
};

// The server the settings name; nullopt, with the reason in Czech, when they name none, its
// address is no http or https address, or its token file cannot be read.
std::optional<FhirServer> configuredFhirServer(QString* reason = nullptr);

// What a server answered, in Czech words for the user: how many resources it took, or why not.
struct FhirSendResult
{
    bool sent = false;
    QString message;
};

// Sends a transaction bundle and waits for the server's answer, at most timeoutMs. It waits, so it
// runs on a worker thread or in a tool, never on a window's thread.
FhirSendResult sendFhirTransaction(const QByteArray& bundle, const FhirServer& server,
                                   int timeoutMs = 60000);

// Makes the record's transaction bundle and sends it, on a thread of its own; done is then called
// on context's thread with the answer (not when context is gone by then).
void sendRecordInBackground(const Record& record, const FhirServer& server, QObject* context,
                            std::function<void(const FhirSendResult&)> done);

// Keeps a sending in the record's send log and in the supplement beside the record file at
// recordPath (saveSupplementBeside): when, to which server (its address, never the token), and
// what it answered. False, with the reason in Czech, when the supplement cannot keep it; the
// sending itself went as result says all the same.
bool logSending(const QString& recordPath, Record& record, const FhirServer& server,
                const FhirSendResult& result, const QDateTime& sentAt, QString* reason = nullptr);
