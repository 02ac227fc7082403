// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Velmora developers

#include "recording/mainBase.h"
#include "shell/table.h"

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QtTest>

namespace {
// Object names in the order in which the form is tabbed through and in which vent lists the
// values. fillAll pairs texts with these names by index, so index 6 is the refresh period.
const QStringList fieldNames = {"Rezim", "PIP", "V1", "rr", "IE", "PEEP", "renew"};
}

class VentilationFormTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        window = std::make_unique<QMainWindow>();
        form = std::make_unique<Ui_Table>();
        form->setupUi(window.get());
        window->show();
        // The tests below set focus and send keys, which needs the window to be on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup()
    {
        // The form goes before the window it was set up on.
        form.reset();
        window.reset();
    }

    void showsCaptionsAndEmptyFields()
    {
        QCOMPARE(window->windowTitle(), QString("Velmora"));
        QCOMPARE(label("label_VENT")->text(), QString("VENTILACE"));
        QCOMPARE(label("label")->text(), QString("Režim"));
        QCOMPARE(label("label_IE")->text(), QString("I:E"));
        QCOMPARE(label("label_renew")->text(), QString("Obnova[s]"));
        QCOMPARE(button()->text(), QString("Pokračovat"));
        for (const QString& name : fieldNames)
            QVERIFY(field(name)->text().isEmpty());
    }

    void refusesAnEmptyRequiredField_data()
    {
        QTest::addColumn<QString>("emptyField");
        for (const QString& name : fieldNames)
            QTest::newRow(qPrintable(name)) << name;
    }
    void refusesAnEmptyRequiredField()
    {
        QFETCH(QString, emptyField);
        // Fills everything and then clears one field, so each row has exactly one gap.
        fillAll({"SIMV", "25", "450", "12", "1:2", "5", "5"});
        field(emptyField)->clear();
        QTest::mouseClick(button(), Qt::LeftButton);
        QCOMPARE(label("error")->text(), QString("Něco si nevyplnil"));
        // vent is filled only when the whole form passes, so a refusal leaves it empty.
        QVERIFY(form->vent.isEmpty());
        QVERIFY(window->isVisible());
        QVERIFY(!form->MainWindow && !form->ui);
        // What was typed elsewhere survives the refusal; PIP is checked for all rows but its own,
        // where it is the empty one.
        QCOMPARE(field("PIP")->text(), emptyField == "PIP" ? QString() : QString("25"));
        for (const QString& name : fieldNames)
            QCOMPARE(marked(name), name == emptyField);
    }

    void allEmptyIsRefused()
    {
        QTest::mouseClick(button(), Qt::LeftButton);
        QCOMPARE(label("error")->text(), QString("Něco si nevyplnil"));
        QVERIFY(form->vent.isEmpty());
    }

    void acceptsSettingsInOrder_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::newRow("all filled") << QStringList{"SIMV", "25", "450", "12", "1:2", "5", "5"};
        // A space is text, so the six settings pass. The period is trimmed before it is read as a
        // number: " 5" gives 5.
        QTest::newRow("spaces count as filled") << QStringList{" ", " ", " ", " ", " ", " ", " 5"};
        QTest::newRow("period with zero and spaces")
            << QStringList{"SIMV", "25", "450", "12", "1:2", "5", "05 "};
    }
    void acceptsSettingsInOrder()
    {
        QFETCH(QStringList, typed);
        fillAll(typed);
        QTest::mouseClick(button(), Qt::LeftButton);
        QVERIFY(label("error")->text().isEmpty());
        // The texts are kept just as typed, spaces included; they are not trimmed on the way.
        QCOMPARE(form->vent, typed);
        QVERIFY(!window->isVisible());
        QVERIFY(form->MainWindow && form->MainWindow->isVisible());
        const auto* recording = dynamic_cast<Ui_MainWindow*>(form->ui.get());
        QVERIFY(recording);
        QCOMPARE(form->MainWindow->findChild<QPushButton*>("Start")->text(), QString("Start"));
        // The recording window gets the same seven texts, and only the period is also turned into
        // a number.
        QCOMPARE(recording->vent, typed);
        // For "05 " this is 5, while vent still holds "05 ".
        QCOMPARE(recording->interval, typed[6].trimmed().toInt());
    }

    void refusesABadRefreshPeriod_data()
    {
        QTest::addColumn<QString>("period");
        QTest::newRow("zero") << "0";
        QTest::newRow("negative") << "-5";
        QTest::newRow("fraction") << "2.5";
        QTest::newRow("word") << "pet";
        // Not empty, so it is refused as a bad number and not as a missing field.
        QTest::newRow("only spaces") << "  ";
        // The timer takes milliseconds as an int: 2147484 × 1000 = 2147484000 is above the largest
        // int, 2147483647, while 2147483 s would still fit.
        QTest::newRow("beyond the timer") << "2147484";
    }
    void refusesABadRefreshPeriod()
    {
        QFETCH(QString, period);
        fillAll({"SIMV", "25", "450", "12", "1:2", "5", period});
        QTest::mouseClick(button(), Qt::LeftButton);
        QCOMPARE(label("error")->text(), QString("Obnova musí být celé kladné číslo"));
        QVERIFY(form->vent.isEmpty());
        QVERIFY(window->isVisible());
        QVERIFY(!form->MainWindow && !form->ui);
        // The bad text stays in the field for the user to correct.
        QCOMPARE(field("renew")->text(), period);
        QCOMPARE(field("Rezim")->text(), QString("SIMV"));
    }

    void tabVisitsFieldsInOrder()
    {
        field("Rezim")->setFocus();
        // Focus may arrive only after events have been handled, so this waits for it.
        QTRY_VERIFY(field("Rezim")->hasFocus());
        QStringList visited{"Rezim"};
        // Seven presses from the first field pass the other six and end on the button, which makes
        // eight names in all.
        for (int i = 0; i < 7; ++i) {
            // Each key goes to the widget that has the focus at that moment, so a field out of
            // order shows up in the list.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, QStringList({"Rezim", "PIP", "V1", "rr", "IE", "PEEP", "renew", "Next"}));
    }

    void returnOnNextRunsTheCheck()
    {
        button()->setFocus();
        QTRY_VERIFY(button()->hasFocus());
        QTest::keyClick(button(), Qt::Key_Return);
        // The form is empty, so this message can only come from the check having run.
        QCOMPARE(label("error")->text(), QString("Něco si nevyplnil"));
    }

    void enterInAnyFieldGoesOn_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("key");
        for (const QString& name : fieldNames)
            QTest::newRow(qPrintable(name)) << name << int(Qt::Key_Return);
        // The keypad's Enter has a key code of its own and needs its own row.
        QTest::newRow("keypad Enter") << "PEEP" << int(Qt::Key_Enter);
    }
    void enterInAnyFieldGoesOn()
    {
        QFETCH(QString, name);
        QFETCH(int, key);
        const QStringList typed{"SIMV", "25", "450", "12", "1:2", "5", "5"};
        fillAll(typed);
        // The key is stored in the table as an int and is turned back here.
        QTest::keyClick(field(name), Qt::Key(key));
        QCOMPARE(form->vent, typed);
        QVERIFY(form->MainWindow && form->MainWindow->isVisible());
        QVERIFY(!window->isVisible());
    }

    // Enter on an incomplete form marks exactly the missing fields; filling a field takes its
    // mark away, and the message goes with the last mark.
    void missingFieldsAreMarkedUntilFilled()
    {
        fillAll({"SIMV", "", "450", "", "1:2", "", "5"});
        // Pressed in a field that is filled, so the marks come from checking the whole form and
        // not just the field with the focus.
        QTest::keyClick(field("renew"), Qt::Key_Return);
        QCOMPARE(label("error")->text(), QString("Něco si nevyplnil"));
        QVERIFY(!form->MainWindow);
        for (const QString& name : fieldNames)
            QCOMPARE(marked(name), name == "PIP" || name == "rr" || name == "PEEP");

        // Only the mark of the edited field goes; the message stays while another field is marked.
        QTest::keyClicks(field("PIP"), "25");
        QVERIFY(!marked("PIP"));
        QVERIFY(marked("PEEP"));
        QCOMPARE(label("error")->text(), QString("Něco si nevyplnil"));
        QTest::keyClicks(field("rr"), "12");
        QVERIFY(!marked("rr"));
        QCOMPARE(label("error")->text(), QString("Něco si nevyplnil"));
        QTest::keyClicks(field("PEEP"), "5");
        QVERIFY(!marked("PEEP"));
        QVERIFY(label("error")->text().isEmpty());

        // With no gap left, the same key now lets the form through.
        QTest::keyClick(field("PEEP"), Qt::Key_Return);
        QCOMPARE(form->vent, QStringList({"SIMV", "25", "450", "12", "1:2", "5", "5"}));
    }

    void badPeriodIsMarkedUntilMended()
    {
        fillAll({"SIMV", "25", "450", "12", "1:2", "5", "0"});
        QTest::keyClick(field("renew"), Qt::Key_Return);
        QCOMPARE(label("error")->text(), QString("Obnova musí být celé kladné číslo"));
        QVERIFY(marked("renew"));
        QCOMPARE(field("renew")->toolTip(), QString("Obnova musí být celé kladné číslo"));
        // The field now reads "0-", still no valid period, so an edit alone does not remove the
        // mark.
        QTest::keyClick(field("renew"), Qt::Key_Minus);
        QVERIFY(marked("renew"));
        // Two presses take away "-" and "0"; the field then holds just the "10" typed next.
        QTest::keyClick(field("renew"), Qt::Key_Backspace);
        QTest::keyClick(field("renew"), Qt::Key_Backspace);
        QTest::keyClicks(field("renew"), "10");
        QVERIFY(!marked("renew"));
        QVERIFY(label("error")->text().isEmpty());
    }

    void nothingMovesWhenTheMessageAppears_data()
    {
        QTest::addColumn<QString>("period");
        QTest::newRow("field missing") << "";
        QTest::newRow("bad period") << "0";
    }
    void nothingMovesWhenTheMessageAppears()
    {
        QFETCH(QString, period);
        fillAll({"", "25", "450", "12", "1:2", "5", period});
        QMap<QString, QRect> before;
        for (QWidget* widget : window->findChildren<QWidget*>())
            before[widget->objectName()] = widget->geometry();
        QTest::mouseClick(button(), Qt::LeftButton);
        QVERIFY(!label("error")->text().isEmpty());
        // Lets a pending layout run first; otherwise a shift caused by the message could come
        // after the comparison.
        QCoreApplication::processEvents();
        for (QWidget* widget : window->findChildren<QWidget*>())
            QCOMPARE(widget->geometry(), before.value(widget->objectName()));
        // The whole message is in sight.
        QVERIFY(label("error")->width() >=
                label("error")->fontMetrics().horizontalAdvance(label("error")->text()));
    }

private:
    // An amber frame around the field.
    bool marked(const QString& name)
    {
        QLineEdit* edit = field(name);
        // Samples the left edge at half height, on the frame and away from its corners. The colour
        // must match exactly.
        return edit->grab().toImage().pixelColor(0, edit->height() / 2) == QColor(255, 176, 0);
    }
    QLineEdit* field(const QString& name) { return window->findChild<QLineEdit*>(name); }
    QLabel* label(const char* name) { return window->findChild<QLabel*>(name); }
    QPushButton* button() { return window->findChild<QPushButton*>("Next"); }
    // Types key by key as a user would, so each field's edit handling runs. Text is added to what
    // the field already holds, and an empty entry types nothing. texts needs one entry for each
    // name in fieldNames.
    void fillAll(const QStringList& texts)
    {
        for (int i = 0; i < fieldNames.size(); ++i)
            QTest::keyClicks(field(fieldNames[i]), texts[i]);
    }

    std::unique_ptr<QMainWindow> window;
    std::unique_ptr<Ui_Table> form;
};

QTEST_MAIN(VentilationFormTest)
#include "tst_ventilationform.moc"
