// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

// The start screen's offer of a recording that was not exported (recovery/). It is built only
// when there is something to offer or to report, so that otherwise the screen is as it always is.
#include "recording/mainBase.h"
#include "recovery/recoverycopy.h"
#include "shell/base.h"
#include "shell/table.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpacerItem>

namespace {

QLabel* addLine(QWidget* parent, QGridLayout* layout, const char* name, int row)
{
    auto* line = new QLabel(parent);
    line->setObjectName(name);
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    layout->addWidget(line, row, 0, 1, 3);
    return line;
}

} // namespace

void Ui_Base::offerRecovery()
{
    const RecoveryReview review = reviewRecoveryCopies(recoveryFolderIn(workingFolder));
    if (!review.offer && review.problems.isEmpty())
        return;

    // The offer takes the rows below "Historie"; the error line moves below it.
    gridLayout->removeItem(verticalSpacer_2);
    gridLayout->removeWidget(error);
    auto tr = [](const char* text) { return QCoreApplication::translate("MainWindow", text); };
    recover = new QPushButton(tr("Obnovit záznam"), centralwidget);
    recover->setObjectName("recover");
    recover->setMinimumSize(100, 25);
    gridLayout->addWidget(recover, 3, 1);
    discard = new QPushButton(tr("Zahodit"), centralwidget);
    discard->setObjectName("discard");
    gridLayout->addWidget(discard, 3, 2, Qt::AlignLeft);
    recoveryOffer = addLine(centralwidget, gridLayout, "recoveryOffer", 4);
    recoveryProblems = addLine(centralwidget, gridLayout, "recoveryProblems", 5);
    gridLayout->addItem(verticalSpacer_2, 6, 1);
    gridLayout->addWidget(error, 6, 1);

    confirmDiscard = [this](const QString& question) {
        return QMessageBox::question(window, "Zahodit záznam", question) == QMessageBox::Yes;
    };
    tellPartlyRecovered = [this](const QString& message) {
        QMessageBox::warning(window, "Obnovit záznam", message);
    };
    QObject::connect(recover, &QPushButton::clicked, window, [this] { recover_clicked(); });
    QObject::connect(discard, &QPushButton::clicked, window, [this] { discard_clicked(); });
    showRecoveryOffer(review);
}

void Ui_Base::showRecoveryOffer(const RecoveryReview& review)
{
    offered = review.offer;
    recover->setVisible(offered.has_value());
    discard->setVisible(offered.has_value());
    recoveryOffer->setVisible(offered.has_value());
    recoveryOffer->setText(offered ? offerText(*offered) : QString());
    recoveryProblems->setVisible(!review.problems.isEmpty());
    recoveryProblems->setText(review.problems.join('\n'));
}

// After a recovery or a discard that did not go through: what the folder holds now, and why.
void Ui_Base::reviewRecoveryAgain(const QString& problem)
{
    RecoveryReview review = reviewRecoveryCopies(recoveryFolderIn(workingFolder));
    review.problems.prepend(problem);
    showRecoveryOffer(review);
}

void Ui_Base::recover_clicked()
{
    if (!offered)
        return;
    // A long copy shows how far its reading is, once it takes more than half a second; a short
    // one shows nothing.
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QProgressDialog> reading;
    QString reason;
    std::optional<RecoveredRecording> recovered = recoverRecording(
        offered->folder, syncFileToDisk,
        [&](qint64 done, qint64 total) {
            if (!reading && clock.elapsed() < 500)
                return;
            if (!reading) {
                reading = std::make_unique<QProgressDialog>("Načítám záchrannou kopii…", QString(),
                                                            0, 1000, window);
                reading->setWindowModality(Qt::WindowModal);
                reading->setMinimumDuration(0);
            }
            reading->setValue(int(done * 999 / std::max<qint64>(total, 1)));
        },
        &reason);
    reading.reset();
    if (!recovered) {
        reviewRecoveryAgain("Záznam nelze obnovit: " + reason);
        return;
    }
    if (recovered->damaged())
        tellPartlyRecovered(recoveredDamageText(*recovered));
    // Settings that could not be read are asked for again before the recording goes on.
    if (recovered->settingsUnreadable)
        handOff<Ui_Table>(*this, window, MainWindow, ui, std::move(*recovered));
    else
        handOff<Ui_MainWindow>(*this, window, MainWindow, ui, std::move(*recovered));
}

void Ui_Base::discard_clicked()
{
    if (!offered || !confirmDiscard(discardQuestion(*offered)))
        return;
    QString reason;
    if (discardRecoveryCopy(offered->folder, &reason))
        showRecoveryOffer(reviewRecoveryCopies(recoveryFolderIn(workingFolder)));
    else
        reviewRecoveryAgain("Záznam nelze zahodit: " + reason);
}
