// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "recording/stamptimedialog.h"

#include "charts/recordmarks.h"
#include "record/recordclock.h"
#include "session/recordingsession.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QString typedForm(const SupplementStamp& stamp, TypedTimeForm form)
{
    if (form == TypedTimeForm::Clock)
        return stamp.clockTime.toLocalTime().toString("HH:mm");
    return elapsedText(stamp.elapsedSeconds);
}

class StampTimeDialog : public QDialog
{
public:
    StampTimeDialog(QWidget* window, const RecordingSession& session,
                    const SupplementStamp& current, StampMove move)
        : QDialog(window), session(session), move(std::move(move))
    {
        setObjectName("stampTimeDialog");
        setWindowTitle("Opravit čas");
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(
            new QLabel("Dosavadní čas: " + stampText(current, session.utcOffsetSeconds()), this));
        auto* recordingForm = new QRadioButton("Čas záznamu (m:ss nebo h:mm:ss)", this);
        recordingForm->setObjectName("recordingTimeForm");
        recordingForm->setChecked(true);
        clockForm = new QRadioButton("Čas na hodinách (hh:mm)", this);
        clockForm->setObjectName("clockTimeForm");
        clockForm->setEnabled(current.clockTime.isValid());
        time = new QLineEdit(typedForm(current, TypedTimeForm::Recording), this);
        time->setObjectName("stampTime");
        error = new QLabel(this);
        error->setObjectName("stampTimeError");
        error->setStyleSheet("color:#b00000");
        auto* buttons = new QDialogButtonBox(this);
        buttons->addButton("Opravit", QDialogButtonBox::AcceptRole)->setObjectName("correct");
        buttons->addButton("Zrušit", QDialogButtonBox::RejectRole);
        layout->addWidget(recordingForm);
        layout->addWidget(clockForm);
        layout->addWidget(time);
        layout->addWidget(error);
        layout->addWidget(buttons);

        // The field shows the stamp so far in the form chosen, ready to be overwritten.
        connect(clockForm, &QRadioButton::toggled, this, [this, current] {
            time->setText(typedForm(current, form()));
            time->selectAll();
            time->setFocus();
            error->clear();
        });
        connect(buttons, &QDialogButtonBox::accepted, this, &StampTimeDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        time->selectAll();
        time->setFocus();
    }

    void accept() override
    {
        QString reason;
        const std::optional<qint64> seconds =
            session.typedRecordingTime(time->text(), form(), &reason);
        if (!seconds || !move(*seconds, &reason)) {
            error->setText(reason);
            return;
        }
        QDialog::accept();
    }

private:
    TypedTimeForm form() const
    {
        return clockForm->isChecked() ? TypedTimeForm::Clock : TypedTimeForm::Recording;
    }

    const RecordingSession& session;
    StampMove move;
    QRadioButton* clockForm = nullptr;
    QLineEdit* time = nullptr;
    QLabel* error = nullptr;
};

} // namespace

void askForStampTime(QWidget* window, const RecordingSession& session,
                     const SupplementStamp& current, StampMove move)
{
    auto* dialog = new StampTimeDialog(window, session, current, std::move(move));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}
