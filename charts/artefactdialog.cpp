// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "charts/artefactdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <qcustomplot.h>

#include <algorithm>
#include <cmath>

#include <map>

namespace {

// Lets a user mark a run of chart samples as an artefact, starting from the chart's context menu
// or a Shift-drag over the chart. Pixel positions become sample indexes, which prefill a dialog
// where the range, the affected values and the reason can be changed. The dialog judges nothing
// itself: it hands a request to the caller's callback and closes only once that accepts. The menu
// can also withdraw an existing mark through its id. Callbacks are kept by value, because they run
// after the function that received them has returned.
class ArtefactDialog : public QDialog
{
public:
    ArtefactDialog(QWidget* window, int first, int last, int sampleCount,
                   std::function<QString(int)> sampleText, ArtefactMarking mark)
        : QDialog(window), mark(std::move(mark))
    {
        setObjectName("artefactDialog");
        setWindowTitle("Označit artefakt");
        auto* layout = new QVBoxLayout(this);
        auto* range = new QFormLayout;
        // Each end names the sample's time beside its number, as the time axis reads.
        const auto sampleField = [&](const char* name, int sample) {
            auto* field = new QSpinBox(this);
            field->setObjectName(name);
            // Sample indexes count from zero, so 240 samples allow 0 to 239. With no samples the
            // range collapses to 0 to 0 instead of ending at -1.
            field->setRange(0, std::max(sampleCount - 1, 0));
            field->setValue(sample);
            auto* time = new QLabel(sampleText(sample), this);
            // The lambda holds its own copy of sampleText because the constructor's parameter is
            // gone by the time the user edits the field. With the label as context, the connection
            // ends when the label is destroyed.
            connect(field, QOverload<int>::of(&QSpinBox::valueChanged), time,
                    [time, sampleText](int value) { time->setText(sampleText(value)); });
            auto* row = new QHBoxLayout;
            row->addWidget(field);
            row->addWidget(time, 1);
            return std::make_pair(field, row);
        };
        const auto [fromField, fromRow] = sampleField("artefactFrom", first);
        const auto [toField, toRow] = sampleField("artefactTo", last);
        from = fromField;
        to = toField;
        range->addRow("Od měření:", fromRow);
        range->addRow("Do měření:", toRow);
        layout->addLayout(range);
        layout->addWidget(new QLabel("Hodnoty:", this));
        auto* signRow = new QHBoxLayout;
        for (const VitalSignInfo& info : vitalSigns()) {
            auto* box = new QCheckBox(info.caption, this);
            box->setObjectName(QString("artefactSign_") + info.key);
            signRow->addWidget(box);
            // Keyed by sign, so accept() collects the ticked signs in VitalSign order, whatever
            // order the boxes are shown in.
            signs[info.sign] = box;
        }
        layout->addLayout(signRow);
        layout->addWidget(new QLabel("Důvod:", this));
        reason = new QComboBox(this);
        reason->setObjectName("artefactReason");
        // The listed reasons are only suggestions; accept() takes whatever text stands in the box.
        reason->setEditable(true);
        reason->addItems(artefactReasons());
        layout->addWidget(reason);
        error = new QLabel(this);
        error->setObjectName("artefactError");
        error->setStyleSheet("color:#b00000");
        layout->addWidget(error);
        auto* buttons = new QDialogButtonBox(this);
        buttons->addButton("Označit", QDialogButtonBox::AcceptRole)->setObjectName("markArtefact");
        buttons->addButton("Zrušit", QDialogButtonBox::RejectRole);
        layout->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::accepted, this, &ArtefactDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    }

    // Closes the dialog only when mark returns true. On refusal the explanation is shown and the
    // entries stay, so the user can correct them and try again. The two ends are passed on as
    // entered, neither swapped nor compared, and the list of signs may be empty.
    void accept() override
    {
        ArtefactRequest request{from->value(), to->value(), {}, reason->currentText()};
        for (const auto& [sign, box] : signs) {
            if (box->isChecked())
                request.signs.append(sign);
        }
        QString why;
        if (!mark(request, &why)) {
            error->setText(why);
            return;
        }
        QDialog::accept();
    }

private:
    ArtefactMarking mark;
    QSpinBox* from = nullptr;
    QSpinBox* to = nullptr;
    std::map<VitalSign, QCheckBox*> signs;
    QComboBox* reason = nullptr;
    QLabel* error = nullptr;
};

// Turns the chart's selection rectangle on for a press with Shift and off for any other, before
// the chart itself takes the press.
class ShiftDragFilter : public QObject
{
public:
    ShiftDragFilter(QCustomPlot* chart, std::function<int()> sampleCount)
        : QObject(chart), chart(chart), sampleCount(std::move(sampleCount))
    {}

protected:
    // Returns false for every event, so the chart still handles the press, now with the mode
    // chosen here.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* press = static_cast<QMouseEvent*>(event);
            // The count is asked for last, so the callback runs only for a left press with Shift.
            // An empty chart never starts a marking drag.
            const bool marking = press->modifiers().testFlag(Qt::ShiftModifier) &&
                                 press->button() == Qt::LeftButton && sampleCount() > 0;
            // In srmCustom mode QCustomPlot draws the rectangle but neither zooms nor selects,
            // leaving the result to the slot connected to accepted.
            chart->setSelectionRectMode(marking ? QCP::srmCustom : QCP::srmNone);
        }
        return false;
    }

private:
    QCustomPlot* chart;
    std::function<int()> sampleCount;
};

// Needs sampleCount of at least 1, since std::clamp is undefined when its upper bound is below the
// lower; both callers check this first. The x axis counts in samples, so with 240 samples a
// coordinate of 12.6 gives 13, -3 gives 0 and 250 gives 239.
int sampleAt(const QCustomPlot* chart, int x, int sampleCount)
{
    return std::clamp(int(std::lround(chart->xAxis->pixelToCoord(x))), 0, sampleCount - 1);
}

} // namespace

void askForArtefact(QWidget* window, int first, int last, int sampleCount,
                    std::function<QString(int)> sampleText, ArtefactMarking mark)
{
    auto* dialog = new ArtefactDialog(window, first, last, sampleCount, std::move(sampleText),
                                      std::move(mark));
    // open() returns at once, so the dialog lives on the heap and deletes itself when closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void addArtefactItems(QMenu* menu, QCustomPlot* chart, const QPoint& pos, int sampleCount,
                      const QVector<ArtefactMark>& marks, bool markable,
                      ArtefactMenuActions actions)
{
    // Leaves the menu untouched, without even a separator, and keeps sampleAt() within its
    // precondition.
    if (sampleCount <= 0)
        return;
    const int sample = sampleAt(chart, pos.x(), sampleCount);
    QWidget* window = chart->window();
    menu->addSeparator();
    // The clicked sample serves as both ends; the user can widen the range in the dialog.
    QAction* mark = menu->addAction("Označit artefakt…", menu, [=] {
        askForArtefact(window, sample, sample, sampleCount, actions.sampleText, actions.mark);
    });
    mark->setObjectName("markArtefact");
    mark->setEnabled(markable);
    // A null result means no active mark covers this sample, and the withdraw entry is left out.
    // That entry does not depend on markable.
    if (const ArtefactMark* marked = activeArtefactAt(marks, sample)) {
        menu->addSection("Artefakt " + artefactSignsText(marked->signs) + ": " + marked->reason);
        // Copies the id instead of the pointer, as marks is only borrowed for this call and may be
        // gone when the entry is triggered.
        menu->addAction("Zrušit označení artefaktu", menu,
                        [withdraw = actions.withdraw, id = marked->id] { withdraw(id); })
            ->setObjectName("withdrawArtefact");
    }
}

// Call once per chart: a second call would add another connection, and each drag would then ask
// twice.
void markArtefactsByShiftDrag(QCustomPlot* chart, std::function<int()> sampleCount,
                              std::function<void(int first, int last)> ask)
{
    // The filter is a child of the chart and is destroyed with it.
    chart->installEventFilter(new ShiftDragFilter(chart, sampleCount));
    QObject::connect(chart->selectionRect(), &QCPSelectionRect::accepted, chart,
                     [chart, sampleCount, ask](const QRect& dragged) {
                         // A drag to the left spans the same samples as one to the right.
                         const QRect span = dragged.normalized();
                         chart->setSelectionRectMode(QCP::srmNone);
                         // Counted afresh, because the number of samples may have changed since
                         // the press.
                         const int samples = sampleCount();
                         if (samples > 0)
                             ask(sampleAt(chart, span.left(), samples),
                                 sampleAt(chart, span.right(), samples));
                     });
}
