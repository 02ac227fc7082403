// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

// The case form driven as a user would: opened from the recording window's "Case" button, filled
// field by field, doubtful values marked and kept, and the case saved into the record.

#include "charts/recordmarks.h"
#include "record/fluidbalance.h"
#include "record/recordsupplement.h"
#include "recordingfixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTimer>

#include <qcustomplot.h>

// Drives the case form and the loss dialog through simulated clicks and key presses, then checks
// the widgets, the session and the exported JSON. Each test starts from a window opened by init,
// and the helpers at the end open the form, type into a field and walk a selector. Entries go from
// the form to the session on Save, and from there into the supplement on Export. Dialogs are
// looked up by object name under the window, so those names are part of what the tests rely on.
class CaseFormTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function; if opening fails, Qt Test skips that function and goes on to
    // the next.
    void init() { QVERIFY(fixture.open("5")); }

    void theButtonSitsInTheEventBand()
    {
        auto* event = fixture.window->findChild<QPushButton*>("Event");
        auto* button = fixture.window->findChild<QPushButton*>("Case");
        QVERIFY(button && button->isVisible());
        QCOMPARE(button->text(), QString("Pacient a výkon"));
        // Geometry is relative to the parent, so the positions compared below mean something only
        // while both buttons share one.
        QCOMPARE(button->parentWidget(), event->parentWidget());
        QVERIFY(button->geometry().left() > event->geometry().right());
        QCOMPARE(button->geometry().top(), event->geometry().top());
        QCOMPARE(button->height(), event->height());
        QVERIFY(button->geometry().bottom() < fixture.ui->Graph_1->axisRect()->top());
    }

    // Filled before Start, saved, exported, and opened again with what was kept.
    void aFilledCaseReachesTheSupplement()
    {
        QDialog* form = openForm();
        // Stops the test here if no form appeared, since the lines below use the pointer
        // unchecked.
        QVERIFY(form);
        QCOMPARE(form->windowTitle(), QString("Pacient a výkon"));
        type(form, "PatientName", "Nováková Jana");
        // 7552100007 leaves 1 when divided by 11, so the field gets a style and a tooltip. The
        // corrected number ending in 6 divides evenly, and both marks have to go again.
        type(form, "BirthNumber", "755210/0007");
        auto* birthNumber = form->findChild<QLineEdit*>("BirthNumber");
        QVERIFY(!birthNumber->styleSheet().isEmpty());
        QCOMPARE(birthNumber->toolTip(),
                 QString("Rodné číslo nemá správnou kontrolní číslici (není dělitelné 11)"));
        type(form, "BirthNumber", "755210/0006");
        QVERIFY(birthNumber->styleSheet().isEmpty());
        QVERIFY(birthNumber->toolTip().isEmpty());
        // The month 52 means a woman born in February, hence the feminine "narozena".
        QCOMPARE(form->findChild<QLabel*>("BirthNumberFacts")->text(),
                 QString("narozena 10. 2. 1975"));
        // Grams typed for kilograms: marked, and kept as typed.
        type(form, "Weight", "64000");
        auto* weight = form->findChild<QLineEdit*>("Weight");
        QVERIFY(!weight->styleSheet().isEmpty());
        QVERIFY(weight->toolTip().startsWith("Hmotnost 64000 kg je nepravděpodobná"));
        type(form, "Height", "165");
        // The height is plausible, but the index stays empty while the weight is doubtful. With 64
        // kg it becomes 64 / 1.65² = 23.5.
        QVERIFY(form->findChild<QLabel*>("BodyMassIndex")->text().isEmpty());
        type(form, "Weight", "64");
        QCOMPARE(form->findChild<QLabel*>("BodyMassIndex")->text(), QString("23,5"));
        choose(form, "Asa", "II E");
        choose(form, "Allergies", "bez alergií");
        type(form, "Procedure", "Laparoskopická cholecystektomie");
        type(form, "Anaesthetist", "MUDr. Dvořák");
        choose(form, "AnaesthesiaType", "celková");
        choose(form, "Airway", "tracheální rourka");
        type(form, "TubeSize", "7");
        choose(form, "CormackLehane", "II");
        QTest::mouseClick(form->findChild<QPushButton*>("Save"), Qt::LeftButton);
        // Waits with the event loop running. A hidden dialog would still be found by name, so this
        // passes once the form is really destroyed, and the later search cannot pick up the old
        // one.
        QTRY_VERIFY(!fixture.window->findChild<QDialog*>("CaseForm"));

        // The case was saved before Start and must still be in the session when the recording is
        // exported. The test calls update_plot_data itself, so the monitor line is taken up before
        // Export.
        fixture.writeMonitor("10:00:00,72,120,80,93,98,35\r\n");
        fixture.click("Start");
        fixture.ui->update_plot_data();
        fixture.click("Export");
        const QStringList files = QDir("Export").entryList({"*.json"}, QDir::Files);
        // The folder is relative to the working directory, and a JSON file left there from
        // elsewhere would fail this count.
        QCOMPARE(files.size(), 1);
        QFile supplement("Export/" + files[0]);
        QVERIFY(supplement.open(QIODevice::ReadOnly));
        const QJsonObject kept =
            QJsonDocument::fromJson(supplement.readAll()).object().value("case").toObject();
        // The whole object is compared, so an extra key fails as well as a missing one: fields
        // left empty may not be written. Weight and height are kept as text, with the unit in the
        // key.
        QCOMPARE(kept, (QJsonObject{{"patientName", "Nováková Jana"},
                                    {"birthNumber", "755210/0006"},
                                    {"weightKg", "64"},
                                    {"heightCm", "165"},
                                    {"asa", "II E"},
                                    {"allergies", "bez alergií"},
                                    {"procedure", "Laparoskopická cholecystektomie"},
                                    {"anaesthetist", "MUDr. Dvořák"},
                                    {"anaesthesiaType", "celková"},
                                    {"airway", "tracheální rourka"},
                                    {"tubeSize", "7"},
                                    {"cormackLehane", "II"}}));

        // Opened again it shows the case, once however often the button is pressed; a change
        // cancelled is no change.
        form = openForm();
        QVERIFY(form);
        // Pressed while the form is already open; the search by name counts the forms, so a second
        // one would show up.
        fixture.click("Case");
        QCOMPARE(fixture.window->findChildren<QDialog*>("CaseForm").size(), 1);
        QCOMPARE(form->findChild<QLineEdit*>("PatientName")->text(), QString("Nováková Jana"));
        QCOMPARE(form->findChild<QComboBox*>("Asa")->currentText(), QString("II E"));
        type(form, "PatientName", "Jiná");
        QTest::mouseClick(form->findChild<QPushButton*>("Cancel"), Qt::LeftButton);
        QTRY_VERIFY(!fixture.window->findChild<QDialog*>("CaseForm"));
        // "Jiná" was typed but not saved, so the session must still hold the earlier name. Typing
        // alone may not write to the session.
        QCOMPARE(fixture.ui->session.caseFacts().patientName, QString("Nováková Jana"));
    }

    // A paste of control characters and of ten thousand characters is marked and kept clean.
    void badTextIsCutWithItsReason()
    {
        QDialog* form = openForm();
        QVERIFY(form);
        auto* procedure = form->findChild<QLineEdit*>("Procedure");
        procedure->setFocus();
        // Inserted in one change, as a paste would be, unlike the key by key typing of type().
        procedure->insert(QString(10000, 'x'));
        QVERIFY(!procedure->styleSheet().isEmpty());
        QCOMPARE(procedure->toolTip(), QString("Text byl zkrácen na 2000 znaků"));
        auto* name = form->findChild<QLineEdit*>("PatientName");
        name->setFocus();
        name->insert(QString("Novák\tJan"));
        QCOMPARE(name->toolTip(), QString("Řídicí znaky (i konce řádků) byly nahrazeny mezerami"));
        QTest::mouseClick(form->findChild<QPushButton*>("Save"), Qt::LeftButton);
        // Read straight after the click without waiting, so Save has to store the case before the
        // click returns.
        QCOMPARE(fixture.ui->session.caseFacts().procedure.size(), 2000);
        QCOMPARE(fixture.ui->session.caseFacts().patientName, QString("Novák Jan"));
    }

    // A loss is a moment with its amount in ml, from the Událost menu; an amount that is no
    // number is refused with the reason.
    void aLossIsLoggedWithItsAmount()
    {
        fixture.writeMonitor("10:00:00,72,120,80,93,98,35\r\n");
        fixture.click("Start");
        fixture.ui->update_plot_data();
        auto* button = fixture.window->findChild<QPushButton*>("Event");
        // The button's menu runs a loop of its own until an action is picked.
        QTimer::singleShot(0, button->menu(), [menu = button->menu()] {
            RecordingFixture::pickAction(menu, "loss3");
        });
        QTest::mouseClick(button, Qt::LeftButton);
        QDialog* dialog = RecordingFixture::shownDialog(fixture.window.get(), "lossDialog");
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QString("Jiná ztráta"));
        type(dialog, "lossText", "Ascites");
        type(dialog, "lossAmount", "hodně");
        QTest::mouseClick(dialog->findChild<QPushButton*>("recordLoss"), Qt::LeftButton);
        QCOMPARE(dialog->findChild<QLabel*>("lossProblem")->text(),
                 QString("Množství pište jako číslo v ml (desetinná čárka je v pořádku)."));
        // The refusal leaves the dialog open with its entries and logs nothing, so the amount can
        // be corrected and sent again.
        QVERIFY(fixture.ui->session.events().isEmpty());
        type(dialog, "lossAmount", "1200,5");
        QTest::mouseClick(dialog->findChild<QPushButton*>("recordLoss"), Qt::LeftButton);
        QTRY_VERIFY(!fixture.window->findChild<QDialog*>("lossDialog"));
        QCOMPARE(fixture.ui->session.events().size(), 1);
        const RecordEvent& loss = fixture.ui->session.events().first();
        QCOMPARE(loss.name, QString("Jiná ztráta"));
        QCOMPARE(loss.text, QString("Ascites"));
        // The decimal comma typed as "1200,5" is read as 1200.5, and eventLabel puts the comma
        // back.
        QCOMPARE(loss.amountMl, std::optional<double>(1200.5));
        // The typed text replaces the general name in the label: "Ascites", not "Jiná ztráta".
        QCOMPARE(eventLabel(loss), QString("Ascites 1200,5 ml"));
    }

private:
    QDialog* openForm()
    {
        fixture.click("Case");
        return RecordingFixture::shownDialog(fixture.window.get(), "CaseForm");
    }

    // Clears the field first, so the text replaces what was there. The field changes once per
    // character, which means its checks also see unfinished values such as "7" and "75" on the way
    // to a whole number. A failed QVERIFY here returns from the helper, not from the test that
    // called it.
    static void type(QWidget* form, const char* field, const QString& text)
    {
        auto* edit = form->findChild<QLineEdit*>(field);
        QVERIFY(edit);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        // Key by key as a keyboard sends them; keyClicks knows only ASCII.
        for (const QChar c : text) {
            // Key_unknown will do, because the line edit inserts the text carried by the event,
            // not the key code. That lets letters such as "á" through.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &press);
        }
    }

    // Walks the selector's entries with the arrow keys to the one of that text.
    static void choose(QDialog* form, const char* field, const QString& text)
    {
        auto* selector = form->findChild<QComboBox*>(field);
        QVERIFY(selector);
        // The match is exact, so "II" does not find "II E". A missing text gives -1, which the
        // arrow keys cannot reach from a selected entry, so the check must come before the loop.
        const int index = selector->findText(text);
        QVERIFY(index >= 0);
        selector->setFocus();
        // Each press is expected to move the selection one entry nearer; the selector has to be
        // enabled for the loop to end.
        while (selector->currentIndex() != index)
            QTest::keyClick(selector, selector->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
        QCOMPARE(selector->currentText(), text);
    }

    RecordingFixture fixture;
};

// Real widgets need a QApplication, which this main creates.
QTEST_MAIN(CaseFormTest)
#include "tst_caseform.moc"
