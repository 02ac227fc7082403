// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "recording/caseform.h"

#include "charts/entrymark.h"
#include "record/birthnumber.h"
#include "session/recordingsession.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <qcustomplot.h>

namespace {

// A check of a fact beyond its text: true, or false with the reason.
using FactCheck = bool (*)(const QString& typed, const QDate& today, QString* reason);

// A field of the form: its object name, the fact it holds (captioned as caseFactCaption names it),
// the longest text it keeps, and for a selector its choices (editable: also a text of one's own).
struct CaseField
{
    const char* name;
    QString CaseFacts::*fact;
    int longest;
    QStringList choices;
    bool editable = false;
    FactCheck check = nullptr;
};

const QVector<CaseField>& caseFields()
{
    const int shortText = CaseFacts::longestShortText;
    const int text = CaseFacts::longestText;
    static const QVector<CaseField> fields{
        {"PatientName", &CaseFacts::patientName, shortText, {}},
        {"BirthNumber", &CaseFacts::birthNumber, shortText, {}, false, plausibleBirthNumber},
        {"BirthDate", &CaseFacts::birthDate, shortText, {}, false, plausibleBirthDate},
        {"Weight",
         &CaseFacts::weight,
         shortText,
         {},
         false,
         [](const QString& typed, const QDate&, QString* reason) {
             return plausibleWeight(typed, reason);
         }},
        {"Height",
         &CaseFacts::height,
         shortText,
         {},
         false,
         [](const QString& typed, const QDate&, QString* reason) {
             return plausibleHeight(typed, reason);
         }},
        {"Asa", &CaseFacts::asa, shortText, CaseFacts::asaClasses()},
        {"Allergies", &CaseFacts::allergies, text, QStringList{QString(), CaseFacts::noAllergies},
         true},
        {"Procedure", &CaseFacts::procedure, text, {}},
        {"Surgeon", &CaseFacts::surgeon, shortText, {}},
        {"Anaesthetist", &CaseFacts::anaesthetist, shortText, {}},
        {"Nurse", &CaseFacts::nurse, shortText, {}},
        {"AnaesthesiaType", &CaseFacts::anaesthesiaType, shortText, CaseFacts::anaesthesiaTypes()},
        {"Airway", &CaseFacts::airway, shortText, CaseFacts::airways()},
        {"TubeSize", &CaseFacts::tubeSize, shortText, {}},
        {"CormackLehane", &CaseFacts::cormackLehane, shortText, CaseFacts::cormackLehaneGrades()},
        {"Premedication", &CaseFacts::premedication, text, {}}};
    return fields;
}

QString fieldText(const QWidget* field)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(field))
        return edit->text();
    return static_cast<const QComboBox*>(field)->currentText();
}

// The chart's border is one pixel wide; the buttons in its band sit just inside it.
constexpr int border = 1;
constexpr int spacing = 4;
constexpr int fieldWidth = 360;

} // namespace

CaseForm::CaseForm(QWidget* window, RecordingSession& session) : QDialog(window), session(session)
{
    setObjectName("CaseForm");
    setWindowTitle("Pacient a výkon");
    auto* form = new QFormLayout(this);
    const CaseFacts& kept = session.caseFacts();
    for (const CaseField& entry : caseFields()) {
        QWidget* field = nullptr;
        if (entry.choices.isEmpty()) {
            auto* edit = new QLineEdit(kept.*entry.fact, this);
            connect(edit, &QLineEdit::textChanged, this, &CaseForm::showMarks);
            field = edit;
        } else {
            auto* selector = new QComboBox(this);
            selector->addItems(entry.choices);
            selector->setEditable(entry.editable);
            // A value kept that the choices do not hold (from a file) is shown as it is.
            if (!entry.choices.contains(kept.*entry.fact))
                selector->addItem(kept.*entry.fact);
            selector->setCurrentText(kept.*entry.fact);
            connect(selector, &QComboBox::currentTextChanged, this, &CaseForm::showMarks);
            field = selector;
        }
        field->setObjectName(entry.name);
        // Room for a name, a procedure or a drug with its dose at a glance.
        field->setMinimumWidth(fieldWidth);
        reserveRoomForEntryMark(field);
        form->addRow(caseFactCaption(entry.fact) + ':', field);
        if (entry.fact == &CaseFacts::birthNumber) {
            birthNumberFacts = new QLabel(this);
            birthNumberFacts->setObjectName("BirthNumberFacts");
            form->addRow(QString(), birthNumberFacts);
        } else if (entry.fact == &CaseFacts::height) {
            bodyMassIndex = new QLabel(this);
            bodyMassIndex->setObjectName("BodyMassIndex");
            form->addRow("BMI:", bodyMassIndex);
        }
    }
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton("Uložit", QDialogButtonBox::AcceptRole)->setObjectName("Save");
    buttons->addButton("Zrušit", QDialogButtonBox::RejectRole)->setObjectName("Cancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &CaseForm::save);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    showMarks();
}

CaseFacts CaseForm::facts() const
{
    CaseFacts typed;
    for (const CaseField& entry : caseFields())
        typed.*entry.fact = fieldText(findChild<QWidget*>(entry.name));
    return typed;
}

void CaseForm::showMarks()
{
    const QDate today = session.now().toOffsetFromUtc(session.utcOffsetSeconds()).date();
    for (const CaseField& entry : caseFields()) {
        auto* field = findChild<QWidget*>(entry.name);
        const QString typed = fieldText(field);
        QString textReason;
        const QString kept = cleanCaseText(typed, entry.longest, &textReason);
        QString checkReason;
        const bool plausible = !entry.check || entry.check(kept, today, &checkReason);
        QStringList reasons;
        for (const QString& reason : {textReason, plausible ? QString() : checkReason}) {
            if (!reason.isEmpty())
                reasons << reason;
        }
        showEntryMark(field, !reasons.isEmpty());
        field->setToolTip(reasons.join('\n'));
    }
    const CaseFacts typed = cleanCaseFacts(facts());
    const std::optional<BirthNumberFacts> born = readBirthNumber(typed.birthNumber, today);
    birthNumberFacts->setText(born ? QString("narozen%1 %2")
                                         .arg(born->sex == BirthNumberFacts::Female ? "a" : "",
                                              born->birthDate.toString("d. M. yyyy"))
                                   : QString());
    bodyMassIndex->setText(bodyMassIndexText(typed));
}

// A signed record's case changes only with a reason; without one the form stays open.
void CaseForm::save()
{
    QString reason;
    if (!session.changeCase(facts(), &reason) && !reason.isEmpty())
        return;
    accept();
}

QPushButton* addCaseButton(QWidget* window, QCustomPlot* top, const QPushButton* beside,
                           RecordingSession& session)
{
    auto* button = new QPushButton("Pacient a výkon", top);
    button->setObjectName("Case");
    button->setStyleSheet(beside->styleSheet());
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(beside->geometry().right() + 1 + spacing, border,
                        button->sizeHint().width(), beside->height());
    button->raise();
    QObject::connect(button, &QPushButton::clicked, window, [window, &session] {
        // One form at a time: a second one would save over what the first saves.
        if (auto* open = window->findChild<QDialog*>("CaseForm")) {
            open->raise();
            open->activateWindow();
            return;
        }
        auto* form = new CaseForm(window, session);
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->open();
    });
    return button;
}
