// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "recording/selectorguard.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QWheelEvent>

namespace {

const char* const chosenProperty = "chosen";

class WheelGuard : public QObject
{
public:
    explicit WheelGuard(QComboBox* selector) : QObject(selector) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Wheel)
            return false;
        auto* selector = static_cast<QComboBox*>(watched);
        if (selector->view()->isVisible())
            return true; // the open popup takes the wheel itself
        if (selector->hasFocus())
            return false;
        QWidget* holder = selector->parentWidget();
        if (holder) {
            const auto* wheel = static_cast<QWheelEvent*>(event);
            QWheelEvent passed(QPointF(selector->mapToParent(wheel->position().toPoint())),
                               wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(),
                               wheel->buttons(), wheel->modifiers(), wheel->phase(),
                               wheel->inverted(), wheel->source());
            QCoreApplication::sendEvent(holder, &passed);
        }
        return true;
    }
};

} // namespace

void guardSelector(QComboBox* selector)
{
    // The default, WheelFocus, would let the wheel give the focus and with it the choice.
    selector->setFocusPolicy(Qt::StrongFocus);
    selector->installEventFilter(new WheelGuard(selector));
    QObject::connect(selector, qOverload<int>(&QComboBox::activated), selector,
                     [selector] { setSelectorChosen(selector, true); });
}

bool selectorChosen(const QComboBox* selector)
{
    return selector->property(chosenProperty).toBool();
}

void setSelectorChosen(QComboBox* selector, bool chosen)
{
    selector->setProperty(chosenProperty, chosen);
}
