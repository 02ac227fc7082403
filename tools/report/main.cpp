// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

// velmora-report: the printed anaesthesia record of exported records, as PDF files for archiving.

#include "fhir/fhirbundle.h"
#include "fhir/fhirsending.h"
#include "files/filewriting.h"
#include "record/recordinfo.h"
#include "record/recordreading.h"
#include "report/reportpdf.h"
#include "session/clock.h"
#include "signing/recordsigning.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <optional>

#include <termios.h>
#include <unistd.h>

namespace {

constexpr int failure = 1;
constexpr int usageFailure = 2;

void complain(const QString& message)
{
    QTextStream(stderr) << QCoreApplication::applicationName() << ": " << message << '\n';
}

int usageError(const QString& message)
{
    complain(message);
    QTextStream(stderr) << "Try '" << QCoreApplication::applicationName() << " --help'.\n";
    return usageFailure;
}

// The record at recordPath; when it is none, says so on stderr as the history window refuses it:
// the rule, then why.
std::optional<Record> recordOrComplaint(const QString& recordPath)
{
    QString refusal;
    std::optional<Record> record = readRecordAt(recordPath, &refusal);
    if (!record) {
        complain(recordPath + ": Soubor není platný záznam operace");
        complain(recordPath + ": " + refusal);
    }
    return record;
}

bool sameFile(const QString& one, const QString& other)
{
    const QFileInfo first(one);
    const QFileInfo second(other);
    if (first.exists() && second.exists())
        return first.canonicalFilePath() == second.canonicalFilePath();
    return first.absoluteFilePath() == second.absoluteFilePath();
}

// Writes the PDF of one record; says on stderr why not and returns false when it cannot.
bool writeReport(const QString& recordPath, const QString& outputPath)
{
    const std::optional<Record> record = recordOrComplaint(recordPath);
    if (!record)
        return false;
    if (sameFile(recordPath, outputPath)) {
        complain(QString("%1: the PDF would replace the record itself; choose another with -o")
                     .arg(recordPath));
        return false;
    }
    // The PDF is still written, from the record file alone, and says so too.
    const QString supplementRefusal = supplementRefusalNote(*record);
    if (!supplementRefusal.isEmpty())
        complain(recordPath + ": doplněk nepoužit: " + supplementRefusal);
    QString reason;
    if (!writeReportPdf(*record, recordPath, outputPath, &reason)) {
        complain(QString("cannot write %1: %2").arg(outputPath, reason));
        return false;
    }
    return true;
}

// Writes the record's FHIR bundle; says on stderr why not and returns false when it cannot.
bool writeFhir(const QString& recordPath, const QString& outputPath)
{
    const std::optional<Record> record = recordOrComplaint(recordPath);
    if (!record)
        return false;
    QString reason;
    if (sameFile(recordPath, outputPath)) {
        complain(QString("%1: the bundle would replace the record itself").arg(recordPath));
        return false;
    }
    if (!saveFhirBundle(*record, outputPath, clockNow().toLocalTime(), &reason)) {
        complain(QString("cannot write %1: %2").arg(outputPath, reason));
        if (!record->supplementRefusal.isEmpty())
            complain(recordPath + ": " + record->supplementRefusal);
        return false;
    }
    return true;
}

// Sends the record to the FHIR server the settings name and says what it answered: on stdout when
// it took the record, on stderr with false when it did not.
bool sendFhir(const QString& recordPath)
{
    QString reason;
    const std::optional<FhirServer> server = configuredFhirServer(&reason);
    if (!server) {
        complain(recordPath + ": " + reason);
        return false;
    }
    const std::optional<Record> record = recordOrComplaint(recordPath);
    if (!record)
        return false;
    const std::optional<QByteArray> bundle =
        fhirBundle(*record, clockNow().toLocalTime(), &reason, FhirBundleKind::Transaction);
    if (!bundle) {
        complain(recordPath + ": " + reason);
        return false;
    }
    const FhirSendResult answer = sendFhirTransaction(*bundle, *server);
    Record logged = *record;
    if (!logSending(recordPath, logged, *server, answer, clockNow().toLocalTime(), &reason))
        complain(recordPath + ": Odeslání se nepodařilo zapsat do doplňku záznamu: " + reason);
    if (!answer.sent) {
        complain(recordPath + ": " + answer.message);
        return false;
    }
    QTextStream(stdout) << recordPath << ": " << answer.message << '\n';
    return true;
}

// The password of the signing key, asked for on the terminal without echo; nullopt when stdin is
// no terminal.
std::optional<QString> passwordFromTerminal()
{
    if (!isatty(STDIN_FILENO))
        return std::nullopt;
    QTextStream(stderr) << QString("Heslo ke klíči certifikátu: ") << Qt::flush;
    termios shown{};
    const bool echoOff = tcgetattr(STDIN_FILENO, &shown) == 0;
    if (echoOff) {
        termios hidden = shown;
        hidden.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &hidden);
    }
    const QString password = QTextStream(stdin).readLine();
    if (echoOff)
        tcsetattr(STDIN_FILENO, TCSANOW, &shown);
    QTextStream(stderr) << '\n';
    return password;
}

// Signs the record's printed record with the certificate the settings name and keeps the
// sign-off in its supplement; says on stdout where the signed PDF went, on stderr with false why
// not.
bool signRecordAt(const QString& recordPath)
{
    std::optional<Record> record = recordOrComplaint(recordPath);
    if (!record)
        return false;
    QString reason;
    const auto print = [&recordPath](const Record& shown, QString* why) {
        return reportPdf(shown, recordPath, why);
    };
    if (!signRecordAsConfigured(recordPath, *record, print, passwordFromTerminal, &reason)) {
        complain(recordPath + ": záznam nepodepsán: " + reason);
        return false;
    }
    QTextStream(stdout) << recordPath << QString(": podepsáno do ")
                        << record->facts.signOffs.last().pdfFileName << '\n';
    return true;
}

// Says, a line each, what of the record's sign-off belongs together and is unchanged; true when
// everything does.
bool verifyRecordAt(const QString& recordPath)
{
    const std::optional<PdfSigner> signer = configuredSigner();
    const SignOffCheck check = checkSignOff(recordPath, signer ? signer->nssDatabase : QString());
    QTextStream out(check.allGood ? stdout : stderr);
    for (const QString& line : check.lines)
        out << recordPath << ": " << line << '\n';
    return check.allGood;
}

} // namespace

int main(int argc, char* argv[])
{
    // A file-size limit makes a write fail with its reason instead of ending the program.
    ignoreFileSizeSignal();
    // The pages are drawn without any window, so no display is needed unless a platform is chosen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The toolkit's start looks into the session's runtime folder, which a job run by cron has
    // none of, and warns; a private one for this run, removed at its end, is all it needs.
    std::optional<QTemporaryDir> runtimeFolder;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtimeFolder.emplace().isValid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeFolder->path()));
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName("velmora-report");
    QCoreApplication::setApplicationVersion(VELMORA_VERSION);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Writes the printed anaesthesia record of Velmora record files (Export/*.csv) as PDF "
        "files of A4 landscape pages: the header with the ventilation settings and lines to fill "
        "in by hand, the vital signs over the whole recording two hours a page, and every "
        "infusion and drug logged. Each PDF goes beside its record, with .pdf in place of the "
        "record's extension, unless -o names it. A file that is not a readable record is "
        "refused and nothing is written for it; the others are still written.\n\nExit status: 0 "
        "every PDF written, 1 a record refused or a PDF not written, 2 bad options.\n\nWith "
        "--fhir, the record's HL7 FHIR R4 bundle is written instead of its PDF; with --send, it is "
        "sent to the FHIR server of the workstation settings ([fhir] server).\n\nWith --sign, the "
        "record's printed record is signed with the certificate of the workstation settings "
        "([signing]) and put beside it as RECORD.podepsano.pdf (RECORD.podepsano-2.pdf for a "
        "second sign-off, ...), and the sign-off is kept in the record's supplement; the key's "
        "password comes from [signing] passwordFile, or is asked for on the terminal. With "
        "--verify, it is checked that the record, its supplement and its signed PDFs belong "
        "together and are unchanged and that each signature is valid; exit status 1 when not.");
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument("records", "The record files.", "RECORD.csv...");
    const QCommandLineOption output({"o", "output"},
                                    "Write the PDF to <file> (only with a single record).", "file");
    parser.addOption(output);
    const QCommandLineOption fhir(
        "fhir", "Write the HL7 FHIR R4 bundle of a single record to <file> instead of its PDF.",
        "file");
    parser.addOption(fhir);
    const QCommandLineOption send(
        "send", "Send a single record to the FHIR server the settings name instead of its PDF.");
    parser.addOption(send);
    const QCommandLineOption sign(
        "sign", "Sign the printed record of a single record and keep the sign-off beside it.");
    parser.addOption(sign);
    const QCommandLineOption verify(
        "verify", "Check a single record's sign-off: what belongs together and is unchanged.");
    parser.addOption(verify);
    if (!parser.parse(app.arguments()))
        return usageError(parser.errorText());
    if (parser.isSet("help")) {
        QTextStream(stdout) << parser.helpText();
        return 0;
    }
    if (parser.isSet("version")) {
        QTextStream(stdout) << QCoreApplication::applicationName() << ' '
                            << QCoreApplication::applicationVersion() << '\n';
        return 0;
    }
    const QStringList records = parser.positionalArguments();
    if (records.isEmpty())
        return usageError("no record given");
    if (parser.isSet(output) && records.size() > 1)
        return usageError("-o names the PDF of a single record; without it each PDF goes beside "
                          "its record");

    if (parser.isSet(sign) || parser.isSet(verify)) {
        if (records.size() > 1 || parser.isSet(output) || parser.isSet(fhir) ||
            parser.isSet(send) || (parser.isSet(sign) && parser.isSet(verify)))
            return usageError("--sign and --verify take a single record, and no other option");
        const bool done =
            parser.isSet(sign) ? signRecordAt(records.first()) : verifyRecordAt(records.first());
        return done ? 0 : failure;
    }
    if (parser.isSet(send)) {
        if (records.size() > 1 || parser.isSet(output) || parser.isSet(fhir))
            return usageError("--send sends a single record");
        return sendFhir(records.first()) ? 0 : failure;
    }
    if (parser.isSet(fhir)) {
        if (records.size() > 1 || parser.isSet(output))
            return usageError("--fhir writes the bundle of a single record");
        return writeFhir(records.first(), parser.value(fhir)) ? 0 : failure;
    }

    int status = 0;
    for (const QString& record : records) {
        const QString pdf = parser.isSet(output) ? parser.value(output) : pdfPathBeside(record);
        if (!writeReport(record, pdf))
            status = failure;
    }
    return status;
}
