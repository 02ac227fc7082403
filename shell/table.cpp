// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "shell/table.h"

#include "charts/entrymark.h"
#include "recording/mainBase.h"
#include "recording/notice.h"
#include "recovery/recoverycopy.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSpacerItem>

#include <algorithm>
#include <limits>

namespace {

// The sampling timer counts milliseconds in an int.
constexpr int longestRefreshPeriod = std::numeric_limits<int>::max() / 1000;

const char* const missingMessage = "Něco si nevyplnil";
const char* const periodMessage = "Obnova musí být celé kladné číslo";

} // namespace

QString refreshPeriodProblem(const QString& renew)
{
    bool isNumber = false;
    const int seconds = renew.trimmed().toInt(&isNumber);
    if (!isNumber || seconds < 1 || seconds > longestRefreshPeriod)
        return periodMessage;
    return {};
}

Ui_Table::Ui_Table() = default;
Ui_Table::~Ui_Table() = default;

void Ui_Table::setupUi(QMainWindow* MainWindow, RecoveredRecording recovered)
{
    setupUi(MainWindow);
    if (recovered.period > 0)
        renew->setText(QString::number(recovered.period));
    error->setText("Nastavení ventilace obnoveného záznamu nelze přečíst, zadejte ho znovu");
    this->recovered = std::make_unique<RecoveredRecording>(std::move(recovered));
}

void Ui_Table::setupUi(QMainWindow* MainWindow)
{
    std::tie(centralwidget, gridLayout) =
        buildScreenFrame(MainWindow, "color:black;font:12px;font-weight:bold");
    MainWindow->resize(500, 300);

    auto addLabel = [this](const char* name, int row, int column, QLabel*& member) {
        member = new QLabel(centralwidget);
        member->setObjectName(name);
        gridLayout->addWidget(member, row, column);
    };
    auto addField = [this](const char* name, int row, QLineEdit*& member) {
        member = new QLineEdit(centralwidget);
        member->setObjectName(name);
        member->setMaximumSize(100, 25);
        gridLayout->addWidget(member, row, 2);
    };

    verticalSpacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    gridLayout->addItem(verticalSpacer, 0, 2);
    addLabel("label_VENT", 1, 2, label_VENT);
    label_VENT->setAlignment(Qt::AlignCenter);
    addLabel("label", 2, 1, label);
    addField("Rezim", 2, Rezim);
    addLabel("label_PIP", 3, 1, label_PIP);
    addField("PIP", 3, PIP);
    addLabel("label_V1", 4, 1, label_V1);
    addField("V1", 4, V1);
    addLabel("label_rr", 5, 1, label_rr);
    addField("rr", 5, rr);
    addLabel("label_IE", 6, 1, label_IE);
    addField("IE", 6, IE);
    horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    gridLayout->addItem(horizontalSpacer, 7, 0);
    addLabel("label_PEEP", 7, 1, label_PEEP);
    addField("PEEP", 7, PEEP);
    QSizePolicy peepPolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    peepPolicy.setHorizontalStretch(0);
    peepPolicy.setVerticalStretch(0);
    PEEP->setSizePolicy(peepPolicy);
    PEEP->setMinimumWidth(50);
    horizontalSpacer_2 = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    gridLayout->addItem(horizontalSpacer_2, 7, 3);
    addLabel("label_renew", 8, 1, label_renew);
    addField("renew", 8, renew);

    Next = new QPushButton(centralwidget);
    Next->setObjectName("Next");
    Next->setMinimumSize(50, 25);
    Next->setMaximumSize(100, 25);
    Next->setEnabled(true);
    Next->setAutoDefault(true);
    gridLayout->addWidget(Next, 9, 2);
    addLabel("error", 10, 2, error);
    verticalSpacer_2 = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    gridLayout->addItem(verticalSpacer_2, 11, 2);

    retranslateUi(MainWindow);

    // Room for the longest message from the start, so that nothing moves when one appears.
    error->ensurePolished();
    const QFontMetrics metrics = error->fontMetrics();
    error->setMinimumSize(std::max(metrics.horizontalAdvance(missingMessage),
                                   metrics.horizontalAdvance(periodMessage)),
                          metrics.height());

    QWidget::setTabOrder(Rezim, PIP);
    QWidget::setTabOrder(PIP, V1);
    QWidget::setTabOrder(V1, rr);
    QWidget::setTabOrder(rr, IE);
    QWidget::setTabOrder(IE, PEEP);
    QWidget::setTabOrder(PEEP, renew);
    QWidget::setTabOrder(renew, Next);

    QObject::connect(Next, &QPushButton::clicked, MainWindow,
                     [this, MainWindow] { Next_clicked(MainWindow); });
    // In every field Enter goes on as "Pokračovat" does, and an edit may mend a mark.
    for (QLineEdit* field : {Rezim, PIP, V1, rr, IE, PEEP, renew}) {
        reserveRoomForEntryMark(field);
        QObject::connect(field, &QLineEdit::returnPressed, Next, &QPushButton::click);
        QObject::connect(field, &QLineEdit::textChanged, MainWindow,
                         [this, field] { fieldEdited(field); });
    }
}

void Ui_Table::retranslateUi(QMainWindow* MainWindow)
{
    auto tr = [](const char* text) { return QCoreApplication::translate("MainWindow", text); };
    MainWindow->setWindowTitle(tr("Velmora"));
    label_VENT->setText(tr("VENTILACE"));
    label->setText(tr("Režim"));
    label_PIP->setText(tr("PIP"));
    label_V1->setText(tr("V1"));
    label_rr->setText(tr("rr"));
    label_IE->setText(tr("I:E"));
    label_PEEP->setText(tr("PEEP"));
    label_renew->setText(tr("Obnova[s]"));
    Next->setText(tr("Pokračovat"));
}

void Ui_Table::Next_clicked(QMainWindow* MainWindow)
{
    bool missing = false;
    // Every setting is asked for: an empty rate would go into the record as a setting nobody gave.
    for (QLineEdit* required : {Rezim, PIP, V1, rr, IE, PEEP, renew}) {
        if (required->text().isEmpty()) {
            markField(required, "Vyplňte toto pole", false);
            missing = true;
        }
    }
    if (missing) {
        error->setText(missingMessage);
        return;
    }
    const QString periodProblem = refreshPeriodProblem(renew->text());
    if (!periodProblem.isEmpty()) {
        markField(renew, periodProblem, true);
        error->setText(periodProblem);
        return;
    }
    // The recovered samples keep the times they were taken at.
    if (recovered && recovered->period > 0 &&
        renew->text().trimmed().toInt() != recovered->period) {
        const QString samplePeriod =
            QString("Obnovený záznam měří po %1 s; Obnova musí být %1").arg(recovered->period);
        markField(renew, samplePeriod, true);
        error->setText(samplePeriod);
        return;
    }
    vent = QStringList{Rezim->text(), PIP->text(),  V1->text(),   rr->text(),
                       IE->text(),    PEEP->text(), renew->text()};
    if (!recovered) {
        handOff<Ui_MainWindow>(*this, MainWindow, this->MainWindow, ui, renew->text(), vent);
        return;
    }
    QString reason;
    if (!giveSettings(*recovered, vent, &reason))
        showNotice(MainWindow, "Záchranná kopie", reason);
    handOff<Ui_MainWindow>(*this, MainWindow, this->MainWindow, ui, std::move(*recovered));
}

void Ui_Table::markField(QLineEdit* field, const QString& reason, bool needsPeriod)
{
    marked[field] = needsPeriod;
    showEntryMark(field, true);
    field->setToolTip(reason);
}

// A marked field loses its mark once it holds what it lacked, and the message goes with the last
// mark.
void Ui_Table::fieldEdited(QLineEdit* field)
{
    const auto mark = marked.find(field);
    if (mark == marked.end())
        return;
    const bool mended =
        *mark ? refreshPeriodProblem(field->text()).isEmpty() : !field->text().isEmpty();
    if (!mended)
        return;
    marked.erase(mark);
    showEntryMark(field, false);
    field->setToolTip(QString());
    if (marked.isEmpty())
        error->clear();
}
