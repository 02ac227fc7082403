// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "fhir/fhirsending.h"

#include "fhir/fhirbundle.h"
#include "files/filewriting.h"
#include "record/recordreading.h"
#include "session/clock.h"
#include "settings/workstationsettings.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>

#include <memory>

namespace {

// More than any bearer token a server hands out.
constexpr qint64 largestToken = 64 * 1024;

// What an OperationOutcome says, its issues joined.
QString outcomeText(const QJsonObject& outcome)
{
    // The texts keep the order of the issues, and an issue with neither text is left out: "A",
    // none, "B" gives "A; B". A missing or mistyped issue list reads as an empty array, so the
    // result is then empty.
    QStringList texts;
    for (const QJsonValue& issue : outcome.value("issue").toArray()) {
        QString text = issue["details"]["text"].toString();
        // The readable text comes first; diagnostics stands in only when that is absent or empty.
        if (text.isEmpty())
            text = issue["diagnostics"].toString();
        if (!text.isEmpty())
            texts << text;
    }
    return texts.join("; ");
}

// The server's answer to a transaction: an entry for each resource, each with its own status.
FhirSendResult answerOf(int status, const QByteArray& body)
{
    // A body that is not JSON, such as a proxy's HTML page, gives an empty object: no entries are
    // counted and no cause is found, so the message rests on the HTTP status alone.
    const QJsonObject answer = QJsonDocument::fromJson(body).object();
    if (status >= 200 && status < 300) {
        int stored = 0;
        // An entry's status is text that starts with the code: "201 Created" adds one, "404 Not
        // Found" adds nothing. The count goes only into the message.
        for (const QJsonValue& entry : answer.value("entry").toArray())
            stored += entry["response"]["status"].toString().startsWith('2');
        return {true, QString("Záznam odeslán na server FHIR: uloženo %1 zdrojů").arg(stored)};
    }
    const QString why = answer.value("resourceType").toString() == "OperationOutcome"
                            ? outcomeText(answer)
                            : QString();
    // Redirects end here too, as they are not followed: a 302 is reported as a refusal with that
    // number.
    return {false, QString("Server FHIR záznam odmítl (HTTP %1)%2")
                       .arg(status)
                       .arg(why.isEmpty() ? QString() : ": " + why)};
}

} // namespace

std::optional<FhirServer> configuredFhirServer(QString* reason)
{
    // Gives every failed check below the same exit: the cause is stored if the caller wants it,
    // and nullopt returned.
    const auto refuse = [reason](const QString& why) -> std::optional<FhirServer> {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    const QString address = WorkstationSettings::value(FhirSettings::server).value_or("").trimmed();
    if (address.isEmpty())
        return refuse(
            "Server FHIR není nastaven (klíč server v oddílu [fhir] souboru velmora.conf)");
    FhirServer server;
    // StrictMode makes a malformed address invalid, where the tolerant mode would try to repair
    // it.
    server.base = QUrl(address, QUrl::StrictMode);
    const QString scheme = server.base.scheme().toLower();
    if (!server.base.isValid() || (scheme != "http" && scheme != "https") ||
        server.base.host().isEmpty())
        return refuse(QString("Adresa serveru FHIR „%1“ není adresa http ani https").arg(address));

    const QString tokenPath = WorkstationSettings::value(FhirSettings::tokenFile).value_or("");
    if (!tokenPath.isEmpty()) {
        QFile file;
        QString why;
        if (!openPlainFileForReading(file, tokenPath, &why))
            return refuse(
                QString("Soubor s tokenem serveru FHIR %1 nelze číst: %2").arg(tokenPath, why));
        // The size is checked before the read, so that a wrongly named large file is not loaded
        // into memory.
        if (file.size() > largestToken)
            return refuse(
                QString("Soubor s tokenem serveru FHIR %1 je příliš velký").arg(tokenPath));
        // A line end left by an editor would otherwise become part of the Authorization header.
        server.token = file.readAll().trimmed();
    }
    return server;
}

FhirSendResult sendFhirTransaction(const QByteArray& bundle, const FhirServer& server,
                                   int timeoutMs)
{
    QNetworkAccessManager network;
    QNetworkRequest request(server.base);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/fhir+json");
    request.setRawHeader("Accept", "application/fhir+json");
    if (!server.token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + server.token);
    // A record is never sent on to an address other than the one the administrator set.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    // When the timeout aborts the transfer, the reply still emits finished, which ends the wait
    // below.
    request.setTransferTimeout(timeoutMs);
    const std::unique_ptr<QNetworkReply> reply(network.post(request, bundle));
    QEventLoop waiting;
    QObject::connect(reply.get(), &QNetworkReply::finished, &waiting, &QEventLoop::quit);
    // A reply that has already finished would not emit the signal again, and the loop would wait
    // for good.
    if (!reply->isFinished())
        waiting.exec();
    // Without any HTTP answer the attribute is unset and reads as 0. The reply's own error is not
    // asked first, because a 4xx or 5xx counts as one too, and its body may say why.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 0)
        return {false, "Server FHIR není dostupný: " + reply->errorString()};
    return answerOf(status, reply->readAll());
}

void sendRecordInBackground(const Record& record, const FhirServer& server, QObject* context,
                            std::function<void(const FhirSendResult&)> done)
{
    // Shared by the worker, which fills it, and the handler of finished, which reads it; the
    // signal comes only after the worker's function has returned, so no lock is needed.
    const auto result = std::make_shared<FhirSendResult>();
    // The record and server are captured by value, so the caller may change or drop its own while
    // the thread runs.
    QThread* worker = QThread::create([record, server, result] {
        QString reason;
        const std::optional<QByteArray> bundle =
            fhirBundle(record, clockNow().toLocalTime(), &reason, FhirBundleKind::Transaction);
        *result = bundle ? sendFhirTransaction(*bundle, server)
                         : FhirSendResult{false, "Záznam nelze odeslat: " + reason};
    });
    // With context as the receiver, the call is queued to its thread, and the connection goes when
    // context is destroyed. Both connections are made before start, so a quick finish cannot be
    // missed.
    QObject::connect(worker, &QThread::finished, context,
                     [result, done = std::move(done)] { done(*result); });
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

bool logSending(const QString& recordPath, Record& record, const FhirServer& server,
                const FhirSendResult& result, const QDateTime& sentAt, QString* reason)
{
    // The entry is added to a copy, which replaces the caller's record only once the supplement is
    // saved; after a failure, record has no entry that the disk lacks.
    Record logged = record;
    // A user name or password written into the server's address is stripped before it is kept.
    logged.facts.sendLog.append(
        {sentAt, server.base.toString(QUrl::RemoveUserInfo), result.sent, result.message});
    if (!saveSupplementBeside(recordPath, logged, reason))
        return false;
    record = std::move(logged);
    return true;
}
