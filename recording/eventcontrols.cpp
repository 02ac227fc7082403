// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "recording/eventcontrols.h"

#include "record/casefacts.h"
#include "record/dosetotals.h"
#include "record/fluidbalance.h"
#include "record/recordclock.h"
#include "recording/stamptimedialog.h"
#include "session/recordingsession.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <qcustomplot.h>

#include <algorithm>

const char* const otherMoment = "Jiná…";

const QStringList& namedMoments()
{
    static const QStringList moments = {"Indukce",      "Intubace", "Začátek výkonu",
                                        "Konec výkonu", "Extubace", "Předání pacienta"};
    return moments;
}

namespace {

// Ctrl+1 … Ctrl+6 for the named moments, in their order.
QKeySequence momentShortcut(int moment)
{
    return QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + moment));
}

// The chart's border is one pixel wide; the button sits just inside it.
constexpr int border = 1;

} // namespace

EventControls::EventControls(QWidget* window, std::array<QCustomPlot*, 2> charts,
                             RecordingSession& session)
    : QObject(window), window(window), charts(charts), session(session)
{
    QCustomPlot* top = charts[0];
    button = new QPushButton("Událost", top);
    button->setObjectName("Event");
    // The chart's style sheet would frame it as the chart.
    button->setStyleSheet("QPushButton{border:1px solid gray;padding:0 6px;background:#eee}");
    button->setFocusPolicy(Qt::NoFocus);
    auto* menu = new QMenu(button);
    fillMomentMenu(menu);
    button->setMenu(menu);
    // In the band the chart keeps above its plotting area for the status line, at the left.
    const int band = top->axisRect()->minimumMargins().top() - 2 * border;
    button->setGeometry(border, border, button->sizeHint().width(),
                        std::max(band, button->fontMetrics().height()));
    button->raise();

    for (int i = 0; i < namedMoments().size(); ++i) {
        auto* shortcut = new QShortcut(momentShortcut(i), window);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, i] { mark(namedMoments()[i]); });
    }
    for (int chart = 0; chart < 2; ++chart) {
        markers[chart] =
            new EventMarkers(charts[chart], 1.0 / std::max(1, session.refreshPeriod()));
        charts[chart]->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(charts[chart], &QWidget::customContextMenuRequested, this,
                [this, chart](const QPoint& pos) { showChartMenu(chart, pos); });
    }
}

EventControls::~EventControls() = default;

void EventControls::fillMomentMenu(QMenu* menu)
{
    for (int i = 0; i < namedMoments().size(); ++i) {
        QAction* action =
            menu->addAction(namedMoments()[i], this, [this, i] { mark(namedMoments()[i]); });
        // Shown beside the moment; the window's own shortcuts fire it, as the menu is closed.
        action->setShortcut(momentShortcut(i));
        action->setShortcutContext(Qt::WidgetShortcut);
        action->setObjectName(QString("moment%1").arg(i + 1));
    }
    menu->addAction(otherMoment, this, [this] { askForOther(); })->setObjectName("momentOther");
    menu->addSeparator();
    for (int i = 0; i < lossMoments().size(); ++i)
        menu->addAction(lossMoments()[i] + "…", this, [this, i] { askForLoss(lossMoments()[i]); })
            ->setObjectName(QString("loss%1").arg(i + 1));
}

void EventControls::mark(const QString& name, const QString& text, std::optional<double> amountMl)
{
    if (session.addEvent(name, text, amountMl))
        showEvents();
}

void EventControls::showEvents()
{
    for (int chart = 0; chart < 2; ++chart) {
        markers[chart]->show(session.events());
        charts[chart]->replot();
    }
}

// The text is asked for without blocking, so the recording's timer goes on.
void EventControls::askForOther()
{
    auto* dialog = new QInputDialog(window);
    dialog->setObjectName("otherEvent");
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle("Událost");
    dialog->setLabelText("Jiná událost:");
    connect(dialog, &QInputDialog::textValueSelected, this, [this](const QString& text) {
        if (!text.trimmed().isEmpty())
            mark(otherMoment, text.trimmed());
    });
    dialog->open();
}

// The amount lost, and for "Jiná ztráta" what was lost, asked for without blocking. An amount that
// is no number of ml is refused with the reason, as it could not be summed.
void EventControls::askForLoss(const QString& name)
{
    auto* dialog = new QDialog(window);
    dialog->setObjectName("lossDialog");
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(name);
    auto* form = new QFormLayout(dialog);
    QLineEdit* text = nullptr;
    if (name == otherLoss) {
        text = new QLineEdit(dialog);
        text->setObjectName("lossText");
        form->addRow("Co:", text);
    }
    auto* amount = new QLineEdit(dialog);
    amount->setObjectName("lossAmount");
    form->addRow("Množství (ml):", amount);
    auto* problem = new QLabel(dialog);
    problem->setObjectName("lossProblem");
    form->addRow(problem);
    auto* buttons = new QDialogButtonBox(dialog);
    buttons->addButton("Zapsat", QDialogButtonBox::AcceptRole)->setObjectName("recordLoss");
    buttons->addButton("Zrušit", QDialogButtonBox::RejectRole);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, dialog, [=] {
        const std::optional<double> millilitres = doseAmount(amount->text(), "ml");
        const QString what =
            text ? cleanCaseText(text->text(), CaseFacts::longestShortText) : QString();
        if (!millilitres)
            problem->setText("Množství pište jako číslo v ml (desetinná čárka je v pořádku).");
        else if (text && what.isEmpty())
            problem->setText("Napište, o jakou ztrátu jde.");
        else {
            mark(name, what, millilitres);
            dialog->accept();
        }
    });
    dialog->open();
}

void EventControls::confirmRemoval(int event, const QString& question)
{
    auto* box = new QMessageBox(QMessageBox::Question, "Odstranit událost", question,
                                QMessageBox::Yes | QMessageBox::No, window);
    box->setObjectName("confirmRemoveEvent");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->button(QMessageBox::Yes)->setText("Odstranit");
    box->button(QMessageBox::No)->setText("Ponechat");
    box->setDefaultButton(QMessageBox::No);
    connect(box, &QMessageBox::accepted, this, [this, event] {
        session.removeEvent(event);
        showEvents();
    });
    box->open();
}

void EventControls::showChartMenu(int chart, const QPoint& pos)
{
    auto* menu = new QMenu(charts[chart]);
    menu->setObjectName("chartMenu");
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const int event = markers[chart]->eventAt(pos);
    if (event >= 0) {
        const RecordEvent& shown = session.events()[event];
        // A section's text is not drawn by every style; a disabled first item always is.
        QAction* title = menu->addAction(eventLabel(shown) + " (" +
                                         stampText(shown.stamp, session.utcOffsetSeconds()) + ")");
        title->setObjectName("eventMenuTitle");
        title->setEnabled(false);
        menu->addSeparator();
        const QString question = QString("Opravdu odstranit událost %1 %2?")
                                     .arg(eventLabel(shown), clockText(shown.stamp.clockTime,
                                                                       session.utcOffsetSeconds()));
        menu->addAction("Odstranit událost", this,
                        [this, event, question] { confirmRemoval(event, question); })
            ->setObjectName("removeEvent");
        menu->addAction("Opravit čas…", this,
                        [this, event, stamp = shown.stamp] {
                            askForStampTime(
                                window, session, stamp,
                                [this, event](qint64 seconds, QString* reason) {
                                    if (!session.correctEventTime(event, seconds, reason))
                                        return false;
                                    showEvents();
                                    return true;
                                });
                        })
            ->setObjectName("correctEventTime");
    } else {
        fillMomentMenu(menu);
    }
    if (extendChartMenu)
        extendChartMenu(menu, charts[chart], pos);
    menu->popup(charts[chart]->mapToGlobal(pos));
}
