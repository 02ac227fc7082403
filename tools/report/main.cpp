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

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <optional>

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
    QString refusal;
    const std::optional<Record> record = readRecordAt(recordPath, &refusal);
    if (!record) {
        // As the history window refuses it: the rule, then why.
        complain(recordPath + ": Soubor není platný záznam operace");
        complain(recordPath + ": " + refusal);
        return false;
    }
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
    QString reason;
    const std::optional<Record> record = readRecordAt(recordPath, &reason);
    if (!record) {
        complain(recordPath + ": Soubor není platný záznam operace");
        complain(recordPath + ": " + reason);
        return false;
    }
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
    const std::optional<Record> record = server ? readRecordAt(recordPath, &reason) : std::nullopt;
    if (!record) {
        complain(recordPath + ": " + reason);
        return false;
    }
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
        "sent to the FHIR server of the workstation settings ([fhir] server).");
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
