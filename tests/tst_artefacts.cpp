// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "charts/chartstyle.h"
#include "history/history.h"
#include "record/artefacts.h"
#include "record/recordreading.h"
#include "record/recordsupplement.h"
#include "record/recordwriter.h"
#include "record/valuetable.h"
#include "recovery/recoverycopy.h"
#include "report/reportcharts.h"
#include "report/reportpdf.h"
#include "session/recordingsession.h"
#include "settings/workstationuser.h"
#include "tests/pdftext.h"
#include "tests/recordsamples.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>
#include <qcustomplot.h>

#include <cmath>
#include <memory>

namespace {

// The offset is fixed at one hour, the same as in supplementOf, so the clock times expected below
// do not depend on the time zone of the machine.
const QDateTime began(QDate(2026, 12, 16), QTime(9, 0), Qt::OffsetFromUTC, 3600);

// A record of 30 samples 5 s apart whose SYS at sample 4 is a squeezed cuff's 300.
OperationRecord squeezedRecord()
{
    // The samples around it stay near 100 (sample 5 is 105), so this value alone decides whether
    // an axis fitted to the curve reaches above 300.
    OperationRecord record = longRecord(30, 0);
    record.SYS[4] = 300;
    return record;
}

// The supplement is tied to these exact bytes by their SHA-256, so a test must hand the same bytes
// to the reader or write them to the record file. At 5 s a sample, sample 12 is one minute after
// began.
RecordSupplement supplementOf(const QByteArray& recordBytes)
{
    RecordSupplement supplement;
    supplement.recordFileName = "zaznam.csv";
    supplement.recordSha256 = recordSha256Of(recordBytes);
    supplement.utcOffsetSeconds = 3600;
    supplement.refreshPeriodSeconds = 5;
    supplement.runs = {{0, began}};
    return supplement;
}

// Both ends belong to the mark. It is made ten minutes after began, which prints as 09:10, and is
// not withdrawn.
ArtefactMark cuffMark(qint64 id, int first, int last)
{
    return {
        id,     first,       last, {VitalSign::SYS, VitalSign::DIA}, "manžeta", began.addSecs(600),
        "jana", std::nullopt};
}

} // namespace

// Follows artefact marks from the supplement's JSON through the table of values, the printed
// report and a live session with its recovery copy to the history window. The window tests write a
// record file, open it with openHistory, work the chart through chartMenu or mouse events, and
// then read the supplement back from disk, so they check what was stored and not just what is
// shown. The tests share one temporary directory; window and history are built anew for each test
// that needs them.
class ArtefactsTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { QVERIFY(dir.isValid()); }
    void cleanup()
    {
        // The history works on widgets of the window, so it goes first, while they still exist.
        history.reset();
        window.reset();
    }

    // --- The supplement
    // ---------------------------------------------------------------------------

    void marksGoThroughTheSupplementWithTheirWithdrawals()
    {
        const QByteArray bytes = writeRecord(squeezedRecord());
        RecordSupplement supplement = supplementOf(bytes);
        // A supplement without marks leaves the key out altogether rather than writing an empty
        // list.
        QVERIFY(!writeSupplement(supplement).contains("artefacts"));

        // The second mark ends at sample 29, the last of the 30 that readSupplement is told about
        // below, so the upper limit itself is accepted.
        supplement.artefacts = {cuffMark(1, 3, 5), cuffMark(2, 10, 29)};
        supplement.artefacts[1].signs = {VitalSign::SpO2};
        supplement.artefacts[1].reason = "prst studený";
        supplement.artefacts[1].withdrawn = ArtefactWithdrawal{began.addSecs(900), "petr"};
        QString reason;
        const std::optional<RecordSupplement> read =
            readSupplement(writeSupplement(supplement), bytes, 30, &reason);
        QVERIFY2(read, qPrintable(reason));
        QCOMPARE(read->artefacts, supplement.artefacts);
        QCOMPARE(*read, supplement);
        // QDateTime compares instants, so a time read back with another offset would still pass as
        // equal above. The offset therefore has a check of its own.
        QCOMPARE(read->artefacts[0].markedAt.offsetFromUtc(), 3600);
    }

    // Each row spoils one key of an otherwise valid mark over samples 3 to 5. "last before first",
    // for one, sets last to 2 while first stays 3.
    void aDamagedMarkRefusesTheSupplement_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("value"); // JSON; empty leaves the key out
        QTest::addColumn<QString>("refusal");
        const QString damaged = "doplněk záznamu je poškozený (položka artefacts[0])";
        QTest::newRow("id 0") << "id" << QByteArray("0") << damaged;
        QTest::newRow("no id") << "id" << QByteArray() << damaged;
        QTest::newRow("last before first") << "last" << QByteArray("2") << damaged;
        QTest::newRow("first a text") << "first" << QByteArray("\"3\"") << damaged;
        QTest::newRow("no signs") << "signs" << QByteArray("[]") << damaged;
        QTest::newRow("unknown sign") << "signs" << QByteArray("[\"MAP\"]") << damaged;
        QTest::newRow("a sign twice") << "signs" << QByteArray("[\"HR\",\"HR\"]") << damaged;
        QTest::newRow("empty reason") << "reason" << QByteArray("\"\"") << damaged;
        QTest::newRow("no marking time") << "marked" << QByteArray("{\"by\":\"jana\"}") << damaged;
        QTest::newRow("time without offset")
            << "marked" << QByteArray("{\"clockTime\":\"2026-12-16T09:10:00\",\"by\":\"j\"}")
            << damaged;
        QTest::newRow("withdrawal without who")
            << "withdrawn" << QByteArray("{\"clockTime\":\"2026-12-16T09:10:00+01:00\"}")
            << damaged;
        // This mark is well formed, but its index 30 is one past the last of 30 samples. It gets
        // the refusal about measurements that do not match instead of the one about damage.
        QTest::newRow("beyond the samples")
            << "last" << QByteArray("30") << "doplněk záznamu neodpovídá měřením v záznamu";
    }
    void aDamagedMarkRefusesTheSupplement()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, value);
        QFETCH(QString, refusal);
        const QByteArray bytes = writeRecord(squeezedRecord());
        RecordSupplement supplement = supplementOf(bytes);
        supplement.artefacts = {cuffMark(1, 3, 5)};
        // The damage is done in the JSON, since the writer is given a valid mark. The record bytes
        // are left alone, so their hash still matches and the refusal comes from the mark.
        QJsonObject object = QJsonDocument::fromJson(writeSupplement(supplement)).object();
        QJsonArray marks = object.value("artefacts").toArray();
        QJsonObject mark = marks[0].toObject();
        // fromJson is given an array or an object at the top level, so the bare value is wrapped
        // in brackets and taken out again: 0 is parsed as [0], element 0.
        if (value.isEmpty())
            mark.remove(key);
        else
            mark.insert(key, QJsonDocument::fromJson("[" + value + "]").array().at(0));
        // toArray and toObject returned copies, so the changed mark has to be put back into the
        // list and the list into the object.
        marks[0] = mark;
        object.insert("artefacts", marks);
        QString reason;
        QVERIFY(!readSupplement(QJsonDocument(object).toJson(), bytes, 30, &reason));
        QCOMPARE(reason, refusal);
    }

    void marksOutOfOrderOrNoListRefuseTheSupplement_data()
    {
        QTest::addColumn<QByteArray>("artefacts");
        QTest::addColumn<QString>("refusal");
        // The compact JSON is a list of one, [{...}]. Dropping its first and last character leaves
        // the bare object, which the rows below use alone or twice.
        const QByteArray mark = QJsonDocument(supplementArtefactsJson({cuffMark(1, 3, 5)}))
                                    .toJson(QJsonDocument::Compact)
                                    .mid(1)
                                    .chopped(1);
        // Here the whole value has the wrong type, so the refusal names artefacts without an
        // index. With a repeated id, the second mark is the one refused, hence [1].
        QTest::newRow("an object") << mark << "doplněk záznamu je poškozený (položka artefacts)";
        QTest::newRow("the same id twice") << "[" + mark + "," + mark + "]"
                                           << "doplněk záznamu je poškozený (položka artefacts[1])";
    }
    void marksOutOfOrderOrNoListRefuseTheSupplement()
    {
        QFETCH(QByteArray, artefacts);
        QFETCH(QString, refusal);
        const QByteArray bytes = writeRecord(squeezedRecord());
        QJsonObject object = QJsonDocument::fromJson(writeSupplement(supplementOf(bytes))).object();
        // The added brackets make either row parse. Element 0 is then the bare object in the first
        // row and the list of two marks in the second.
        object.insert("artefacts", QJsonDocument::fromJson("[" + artefacts + "]").array().at(0));
        QString reason;
        QVERIFY(!readSupplement(QJsonDocument(object).toJson(), bytes, 30, &reason));
        QCOMPARE(reason, refusal);
    }

    // --- The values ------------------------------------------------------------------------------

    void theTableOfValuesNamesTheMarkedValuesOnly()
    {
        const OperationRecord record = longRecord(200, 0); // 1000 s: a mark a minute
        // The rows fall on every twelfth sample: 0, 12, 24 and so on. The first mark covers row
        // 12; the second covers row 24 but is withdrawn below, so that row must name nothing.
        QVector<ArtefactMark> marks = {cuffMark(1, 11, 13), cuffMark(2, 20, 30)};
        marks[1].signs = {VitalSign::HR};
        marks[1].withdrawn = ArtefactWithdrawal{began, "petr"};
        const QVector<VitalValues> rows = valuesAtMarks(record, 5, marks);
        // Rows at 0, 60, ... 960 s make 17; the last one is sample 192.
        QCOMPARE(rows.size(), 17);
        for (const VitalValues& row : rows) {
            const QVector<VitalSign> marked =
                row.sample == 12 ? QVector<VitalSign>{VitalSign::SYS, VitalSign::DIA}
                                 : QVector<VitalSign>();
            QCOMPARE(row.artefacts, marked);
            // A mark only labels a value: the table still carries the measured number.
            QCOMPARE(row.SYS, record.SYS[row.sample]);
        }
    }

    void thePrintedTableMarksArtefactsAndListsEachMark()
    {
        OperationRecord file = longRecord(200, 0);
        const QByteArray bytes = writeRecord(file);
        RecordSupplement facts = supplementOf(bytes);
        facts.artefacts = {cuffMark(1, 11, 13)};
        const Record record = recordOf(file, facts);
        const QString pdf = dir.filePath("zaznam.pdf");
        QString reason;
        QVERIFY2(writeReportPdf(record, dir.filePath("zaznam.csv"), pdf, &reason),
                 qPrintable(reason));
        // No pages means that the text could not be extracted. The test is then skipped, after the
        // writing of the PDF has been checked.
        const std::optional<QStringList> pages = pdfPages(pdf);
        if (!pages)
            QSKIP("pdftotext is missing");
        const QString text = pages->join('\n');
        // Sample 12, a minute into the recording: SYS 112, DIA 72, MAP 85 of them.
        QVERIFY2(hasLine(text, "0:01 +09:01 +72 +112†/72† +85† +92 +32"), qPrintable(text));
        // Sample 24 lies outside the mark and carries no dagger. Its mean of 97 is 84 + (124 - 84)
        // / 3, rounded; in the marked row, the mean takes the dagger from the pressures it comes
        // from.
        QVERIFY(hasLine(text, "0:02 +09:02 +84 +124/84 +97 +94 +34"));
        QVERIFY(text.contains("† artefakt: hodnota označená anesteziologem jako artefakt"));
        // The mark among the table's rows, and in the events list with who marked it.
        QVERIFY(hasLine(text, "0:00 +09:00 +09:00–09:01 † artefakt SYS, DIA:"));
        // Samples 11 to 13 run from 55 s to 65 s, so the event stands at 0:00:55 and its clock
        // range, in whole minutes, is 09:00–09:01. The parentheses are escaped because hasLine
        // takes a pattern.
        QVERIFY(hasLine(text, "0:00:55 +09:00 +09:00–09:01 † artefakt SYS, DIA: manžeta "
                              "\\(označil jana 09:10\\)"));
    }

    void thePrintedChartsSetMarkedValuesApartAndFitWithoutThem()
    {
        const OperationRecord file = squeezedRecord();
        RecordSupplement facts = supplementOf(writeRecord(file));
        facts.artefacts = {cuffMark(1, 4, 4)};
        const ReportCharts charts(recordOf(file, facts));
        const QCustomPlot& top = charts.chart(0);
        QCOMPARE(top.graphCount(), 5); // three curves, then the points of SYS and DIA
        // A NaN makes a gap in a QCustomPlot line, so the curve breaks at the marked sample
        // instead of running through it.
        QVERIFY(std::isnan(top.graph(1)->data()->at(4)->value));
        QCPGraph* points = top.graph(3);
        QVERIFY(isArtefactPoints(points));
        // The printed chart counts in seconds: sample 4 at 5 s a sample has key 20. The history
        // window's charts use the sample index instead.
        QCOMPARE(points->data()->at(4)->key, 20.0);
        QCOMPARE(points->data()->at(4)->value, 300.0);
        QCOMPARE(points->scatterStyle().pen().color(), printColour(VitalSign::SYS));
        QCOMPARE(points->scatterStyle().brush().style(), Qt::NoBrush);
        // The axis is fitted without the marked 300, although the point is still in the chart's
        // data.
        QVERIFY(top.yAxis->range().upper < 300);
        // SpO2 and ETCO2 have no mark, so the second chart has its two curves and no graphs of
        // points.
        QCOMPARE(charts.chart(1).graphCount(), 2);
    }

    // --- The session and its recovery copy
    // ---------------------------------------------------------

    void theSessionMarksAndWithdrawsEachOnceAndTheCopyKeepsBoth()
    {
        // The session is given this directory and finds the monitor's export in it. One row is
        // enough, since the test is about marks and not about changing values.
        QFile monitor(QDir(dir.path()).filePath("AS3DataExport.csv"));
        QVERIFY(monitor.open(QIODevice::WriteOnly));
        monitor.write("Time,ECG_HR,NIBP_Systolic,NIBP_Diastolic,NIBP_Mean,SpO2,ET_CO2\r\n"
                      "10:00:00,72,120,80,93,98,35\r\n");
        monitor.close();
        // The session asks the lambda for the time and the lambda reads this variable, so
        // advancing it moves the session's clock. It is in UTC on purpose of the later check: a
        // mark must carry the session's own offset.
        QDateTime now = began.toUTC();
        RecordingSession session(dir.path(), 5, exampleRecord().ventilation,
                                 [&now] { return now; });
        int told = 0;
        session.artefactsChanged = [&told] { ++told; };
        QString reason;
        // Before start there is no sample 0 to mark, so even the smallest range is refused.
        QVERIFY(!session.markArtefact({0, 0, {VitalSign::HR}, "pohyb"}, &reason));
        session.start();
        for (int i = 0; i < 6; ++i) {
            now = now.addSecs(5);
            session.tick();
        }
        const QString copy = session.recovery.copy()->folder();
        const auto states = [&copy] {
            return QDir(copy).entryList({"state-*.json"}, QDir::Files, QDir::Name);
        };
        // The list of state files is kept to show that the refused marks below write nothing.
        const QStringList before = states();

        // Three refusals follow: a range past the last sample, no signs, and a reason of white
        // space only. None of them may call artefactsChanged or touch the copy.
        QVERIFY(!session.markArtefact({2, 9, {VitalSign::HR}, "pohyb"}, &reason));
        QCOMPARE(reason, QString("Záznam taková měření nemá."));
        QVERIFY(!session.markArtefact({2, 3, {}, "pohyb"}, &reason));
        QVERIFY(!session.markArtefact({2, 3, {VitalSign::HR}, " \n"}, &reason));
        QCOMPARE(told, 0);
        QCOMPARE(states(), before);

        // Each mark writes the copy's next state once.
        const auto newestState = [&states] {
            // Takes the number out of the file name: "state-12.json" gives "12.json" after the
            // dash and "12" before the dot.
            return states().last().section('-', 1).section('.', 0, 0).toLongLong();
        };
        const qint64 stateBefore = newestState();
        // The range is given backwards and the signs out of order. The session stores them put
        // right, as samples 2 to 4 and HR before ETCO2, which is checked below.
        QCOMPARE(session.markArtefact({4, 2, {VitalSign::ETCO2, VitalSign::HR}, "pohyb"}),
                 std::optional<qint64>(1));
        QCOMPARE(newestState(), stateBefore + 1);
        QCOMPARE(session.markArtefact({5, 5, {VitalSign::SpO2}, "čidlo odpojeno"}),
                 std::optional<qint64>(2));
        QVERIFY(session.withdrawArtefact(1));
        QVERIFY(!session.withdrawArtefact(1, &reason));
        QCOMPARE(reason, QString("Označení artefaktu už bylo zrušeno."));
        // Two marks and one withdrawal. The second withdrawal of the same mark was refused and did
        // not call back.
        QCOMPARE(told, 3);
        const ArtefactMark first = session.artefacts().value(0);
        QCOMPARE(first.firstSample, 2);
        QCOMPARE(first.lastSample, 4);
        QCOMPARE(first.signs, QVector<VitalSign>({VitalSign::HR, VitalSign::ETCO2}));
        QCOMPARE(first.markedBy, workstationUser());
        QCOMPARE(first.markedAt.offsetFromUtc(), session.utcOffsetSeconds());
        QVERIFY(first.withdrawn);
        QCOMPARE(first.withdrawn->by, workstationUser());
        // Sample 3 lies within the first mark, but a withdrawn mark no longer makes its values
        // artefacts. The second mark still stands.
        QVERIFY(!isArtefact(session.artefacts(), VitalSign::HR, 3));
        QVERIFY(isArtefact(session.artefacts(), VitalSign::SpO2, 5));
        QCOMPARE(session.record().facts.artefacts, session.artefacts());

        // A crash now loses neither the marks nor the withdrawal.
        session.recovery.suspend();
        std::optional<RecoveredRecording> recovered = recoverRecording(
            copy, [](int) { return true; }, {}, &reason);
        QVERIFY2(recovered, qPrintable(reason));
        QCOMPARE(recovered->facts.artefacts, session.artefacts());
        RecordingSession continued(dir.path(), 5, exampleRecord().ventilation,
                                   [&now] { return now; });
        // The recovered recording is moved in, so it must not be read after this; the comparison
        // takes the marks from the first session.
        continued.continueRecovered(std::move(*recovered));
        QCOMPARE(continued.record().facts.artefacts, session.artefacts());
        // Numbering goes on after the recovered marks, the withdrawn one included, so an id is not
        // given out twice across a crash.
        QCOMPARE(continued.markArtefact({0, 1, {VitalSign::DIA}, "kalibrace"}),
                 std::optional<qint64>(3));
    }

    // --- The history window
    // -------------------------------------------------------------------------

    void aRangeMarkedInTheHistoryWindowIsKeptBesideTheRecordAndSetApart()
    {
        const QByteArray bytes = writeRecord(squeezedRecord());
        const QString path = dir.filePath("zaznam.csv");
        QVERIFY(openExported(path, bytes));
        QCustomPlot* plot = window->findChild<QCustomPlot*>("Graph_1");
        // The unmarked 300 is still on the SYS curve, and the axis was fitted to include it.
        QVERIFY(plot->yAxis->range().upper > 300);

        QMenu* menu = chartMenu(plot, 4);
        QVERIFY(menu);
        // Nothing is marked at this sample yet, so the menu has no withdrawal to offer.
        QVERIFY(!menu->findChild<QAction*>("withdrawArtefact"));
        menu->findChild<QAction*>("markArtefact")->trigger();
        auto* dialog = window->findChild<QDialog*>("artefactDialog");
        QVERIFY(dialog);
        // Both ends start at the sample the menu was opened over. Setting the first to 3 then
        // makes a range of two samples, 3 and 4.
        QCOMPARE(dialog->findChild<QSpinBox*>("artefactFrom")->value(), 4);
        QCOMPARE(dialog->findChild<QSpinBox*>("artefactTo")->value(), 4);
        dialog->findChild<QSpinBox*>("artefactFrom")->setValue(3);
        auto* reasons = dialog->findChild<QComboBox*>("artefactReason");
        QCOMPARE(reasons->count(), 5);
        reasons->setCurrentIndex(1);
        QPushButton* mark = dialog->findChild<QPushButton*>("markArtefact");
        // Without a sign the dialog says so and stays.
        QTest::mouseClick(mark, Qt::LeftButton);
        QCOMPARE(dialog->findChild<QLabel*>("artefactError")->text(),
                 QString("Není vybrána žádná hodnota."));
        for (const char* sign : {"artefactSign_SYS", "artefactSign_DIA"})
            dialog->findChild<QCheckBox*>(sign)->setChecked(true);
        QTest::mouseClick(mark, Qt::LeftButton);
        QVERIFY(dialog->isHidden());

        QString reason;
        // Read from disk against the original bytes, so this also shows that the rewritten
        // supplement still belongs to the record.
        std::optional<RecordSupplement> kept = readSupplementFor(path, bytes, 30, &reason);
        QVERIFY2(kept, qPrintable(reason));
        QCOMPARE(kept->artefacts.size(), 1);
        const ArtefactMark& marked = kept->artefacts[0];
        QCOMPARE(marked.id, 1);
        QCOMPARE(marked.firstSample, 3);
        QCOMPARE(marked.lastSample, 4);
        QCOMPARE(marked.signs, QVector<VitalSign>({VitalSign::SYS, VitalSign::DIA}));
        QCOMPARE(marked.reason, QString("manžeta"));
        QCOMPARE(marked.markedBy, workstationUser());
        // The time of marking takes the offset of the recording, as the supplement states it, and
        // not that of the workstation.
        QCOMPARE(marked.markedAt.offsetFromUtc(), 3600);
        // Marks go to the supplement alone. A changed record file would no longer match the
        // SHA-256 stored there.
        QCOMPARE(readAll(path), bytes);
        // The audit trail keeps the mark, and the window's list of changes shows it.
        QCOMPARE(kept->changes.size(), 1);
        QCOMPARE(kept->changes[0].kind, RecordChange::Kind::ArtefactMarked);
        QVERIFY2(kept->changes[0].subject.startsWith("SYS, DIA "),
                 qPrintable(kept->changes[0].subject));
        QCOMPARE(kept->changes[0].reason, QString("manžeta"));
        QCOMPARE(kept->changes[0].user, workstationUser());
        QCOMPARE(kept->changes[0].madeAt, marked.markedAt);
        QCOMPARE(window->findChild<QPushButton*>("Changes")->text(), QString("Změny záznamu (1)"));

        // The marked values leave the curve for hollow points, and the fit passes over them.
        QCPGraph* sys = plot->graph(1);
        QVERIFY(std::isnan(sys->data()->at(4)->value));
        QCOMPARE(sys->data()->at(5)->value, 105.0);
        // The graphs of points come after the curves, one for each marked sign in the order SYS,
        // DIA. With two signs marked, the last but one is SYS.
        QCPGraph* points = plot->graph(plot->graphCount() - 2);
        QVERIFY(isArtefactPoints(points));
        QCOMPARE(points->data()->at(4)->value, 300.0);
        QVERIFY(std::isnan(points->data()->at(5)->value));
        QCOMPARE(points->scatterStyle().brush().style(), Qt::NoBrush);
        QVERIFY(plot->yAxis->range().upper < 300);

        // Withdrawn, the mark stays with its withdrawal and the value is back on its curve.
        menu = chartMenu(plot, 3);
        QAction* withdraw = menu->findChild<QAction*>("withdrawArtefact");
        QVERIFY(withdraw);
        withdraw->trigger();
        kept = readSupplementFor(path, bytes, 30, &reason);
        QVERIFY2(kept, qPrintable(reason));
        QCOMPARE(kept->artefacts.size(), 1);
        QVERIFY(kept->artefacts[0].withdrawn);
        QCOMPARE(kept->artefacts[0].withdrawn->by, workstationUser());
        QCOMPARE(kept->artefacts[0].reason, QString("manžeta"));
        QCOMPARE(kept->changes.size(), 2);
        QCOMPARE(kept->changes[1].kind, RecordChange::Kind::ArtefactWithdrawn);
        QCOMPARE(kept->changes[1].subject, kept->changes[0].subject);
        // The graph taken before the withdrawal is filled again in place, so the pointer still
        // serves.
        QCOMPARE(sys->data()->at(4)->value, 300.0);
        QVERIFY(plot->yAxis->range().upper > 300);
        // A withdrawn mark can't be withdrawn again, so the action is gone from a new menu.
        QVERIFY(!chartMenu(plot, 3)->findChild<QAction*>("withdrawArtefact"));
        QCOMPARE(readAll(path), bytes);
    }

    // Shift+drag over a chart asks to mark the samples it spans; a drag without Shift slides.
    // A withdrawal from a signed record is an amendment: asked why, and not made without a reason.
    void aWithdrawalFromASignedRecordAsksWhy()
    {
        const QByteArray bytes = writeRecord(squeezedRecord());
        const QString path = dir.filePath("zaznam.csv");
        RecordSupplement supplement = supplementOf(bytes);
        supplement.artefacts = {cuffMark(1, 3, 4)};
        // One sign-off in the supplement is what makes the window treat the record as signed.
        supplement.signOffs = {{"lekar", began.addSecs(3600), "CN=MUDr. Jana Testova",
                                "zaznam.podepsano.pdf", QByteArray(64, 'a'), QByteArray(64, 'b'),
                                QByteArray(64, 'c')}};
        // These bytes are kept to compare with the file after the unanswered question: the
        // supplement must be the same to the last byte.
        const QByteArray signedFacts = writeSupplement(supplement);
        QVERIFY(writeFile(path, bytes) && writeFile(supplementPathFor(path), signedFacts) &&
                openHistory(path));
        QStringList asked;
        // Unset stands for a question left without a reason. The hook below reads it by reference,
        // so setting it later changes the next reply without installing the hook again.
        std::optional<QString> answer;
        history->askAmendmentReason = [&](const QString& change) {
            asked << change;
            return answer;
        };
        QCustomPlot* plot = window->findChild<QCustomPlot*>("Graph_1");
        chartMenu(plot, 3)->findChild<QAction*>("withdrawArtefact")->trigger();
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked[0].startsWith("Zrušení označení artefaktu: SYS, DIA "),
                 qPrintable(asked[0]));
        QCOMPARE(readAll(supplementPathFor(path)), signedFacts);

        answer = "označeno omylem";
        chartMenu(plot, 3)->findChild<QAction*>("withdrawArtefact")->trigger();
        QString reason;
        const std::optional<RecordSupplement> kept = readSupplementFor(path, bytes, 30, &reason);
        QVERIFY2(kept, qPrintable(reason));
        QVERIFY(kept->artefacts[0].withdrawn);
        // The attempt without a reason left no entry, so the withdrawal is the only change.
        QCOMPARE(kept->changes.size(), 1);
        QCOMPARE(kept->changes[0].kind, RecordChange::Kind::ArtefactWithdrawn);
        QCOMPARE(kept->changes[0].reason, QString("označeno omylem"));
    }

    void shiftDragAsksForTheSamplesItSpans()
    {
        const QByteArray bytes = writeRecord(squeezedRecord());
        const QString path = dir.filePath("tazeni.csv");
        QVERIFY(openExported(path, bytes));
        window->show();
        // The mouse events below go to pixel positions, which need a window that is laid out and
        // on screen.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCustomPlot* plot = window->findChild<QCustomPlot*>("Graph_2");
        // With a known range, coordToPixel turns a sample index into the pixel where the mouse has
        // to go.
        plot->xAxis->setRange(0, 29);
        plot->replot();
        const auto at = [plot](int sample) {
            return QPoint(int(plot->xAxis->coordToPixel(sample)), plot->axisRect()->center().y());
        };
        // Press and release are at the same point, so the chart does not slide and the positions
        // worked out afterwards still hold.
        QTest::mousePress(plot, Qt::LeftButton, {}, at(3));
        QCOMPARE(plot->selectionRectMode(), QCP::srmNone);
        QTest::mouseRelease(plot, Qt::LeftButton, {}, at(3));

        // The drag goes from right to left, from sample 6 to 3, and the dialog must still offer 3
        // as the first and 6 as the last.
        QTest::mousePress(plot, Qt::LeftButton, Qt::ShiftModifier, at(6));
        QCOMPARE(plot->selectionRectMode(), QCP::srmCustom);
        QVERIFY(plot->selectionRect()->isActive());
        // QTest moves the cursor rather than send a move with the button held.
        QMouseEvent move(QEvent::MouseMove, at(3), plot->mapToGlobal(at(3)), Qt::NoButton,
                         Qt::LeftButton, Qt::ShiftModifier);
        QApplication::sendEvent(plot, &move);
        QTest::mouseRelease(plot, Qt::LeftButton, Qt::ShiftModifier, at(3));
        auto* dialog = window->findChild<QDialog*>("artefactDialog");
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->findChild<QSpinBox*>("artefactFrom")->value(), 3);
        QCOMPARE(dialog->findChild<QSpinBox*>("artefactTo")->value(), 6);
        dialog->findChild<QCheckBox*>("artefactSign_SpO2")->setChecked(true);
        QTest::mouseClick(dialog->findChild<QPushButton*>("markArtefact"), Qt::LeftButton);
        QString reason;
        const std::optional<RecordSupplement> kept = readSupplementFor(path, bytes, 30, &reason);
        QVERIFY2(kept, qPrintable(reason));
        QCOMPARE(kept->artefacts.value(0).firstSample, 3);
        QCOMPARE(kept->artefacts.value(0).lastSample, 6);
        QCOMPARE(kept->artefacts.value(0).signs, QVector<VitalSign>{VitalSign::SpO2});
    }

    void aRecordWithoutSupplementCannotBeMarked()
    {
        const QByteArray bytes = writeRecord(squeezedRecord());
        const QString path = dir.filePath("bez-doplnku.csv");
        QVERIFY(writeFile(path, bytes));
        QVERIFY(openHistory(path));
        QMenu* menu = chartMenu(window->findChild<QCustomPlot*>("Graph_2"), 4);
        // The action is in the menu but disabled: without a supplement there is nowhere to keep a
        // mark.
        QVERIFY(!menu->findChild<QAction*>("markArtefact")->isEnabled());
        // The function behind the menu is called directly, on a copy of the shown record, to show
        // that it refuses by itself and does not rely on the disabled action.
        Record record = history->shown;
        QString reason;
        QVERIFY(
            !markArtefactBeside(path, record, {3, 4, {VitalSign::HR}, "pohyb"}, began, &reason));
        QVERIFY(!reason.isEmpty());
        // The refusal must not create a supplement as a side effect.
        QVERIFY(!QFile::exists(supplementPathFor(path)));
    }

private:
    // Writes the record file and its supplement, as an export does, and opens the record.
    bool openExported(const QString& path, const QByteArray& bytes)
    {
        // The order matters: the supplement has to be on disk before the record is opened. A
        // failed write stops the chain and the test fails on the false result.
        return writeFile(path, bytes) &&
               writeFile(supplementPathFor(path), writeSupplement(supplementOf(bytes))) &&
               openHistory(path);
    }
    bool openHistory(const QString& path)
    {
        window = std::make_unique<QMainWindow>();
        history = std::make_unique<Ui_History>();
        return history->setupUi(window.get(), path);
    }
    // The chart's context menu over the sample, all samples in view.
    QMenu* chartMenu(QCustomPlot* chart, int sample)
    {
        // Old menus are deleted at once, so that findChild below can't return one of them. A menu
        // from an earlier call is therefore gone after the next call for the same chart.
        for (QMenu* old : chart->findChildren<QMenu*>("chartMenu"))
            delete old;
        chart->xAxis->setRange(0, 29);
        // Redrawing applies the new range before the sample is turned into a pixel.
        chart->replot();
        const QPoint at(int(chart->xAxis->coordToPixel(sample)), chart->axisRect()->center().y());
        // Stands in for a right click. The connected slot runs within the emit, so the menu can be
        // looked up on the next line; the result is null when none was made.
        emit chart->customContextMenuRequested(at);
        return chart->findChild<QMenu*>("chartMenu");
    }
    // A file that can't be opened gives an empty array, which fails a comparison with the record's
    // bytes instead of passing unnoticed.
    static QByteArray readAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // One directory serves the whole class, so tests using the same file name overwrite each
    // other's files. Members are destroyed in reverse order: history, window, and the directory
    // last.
    QTemporaryDir dir;
    std::unique_ptr<QMainWindow> window;
    std::unique_ptr<Ui_History> history;
};

// With Qt Widgets included, this main creates the QApplication the windows need. The moc file
// follows because the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(ArtefactsTest)
#include "tst_artefacts.moc"
