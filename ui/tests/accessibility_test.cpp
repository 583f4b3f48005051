// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What assistive technology reads: a name for every control, and the displayed values.
#include "form_fixture.h"

#include "platform/datetime_picker.h"
#include "platform/group_box.h"
#include "platform/label.h"
#include "platform/panel.h"
#include "platform/picture_box.h"
#include "platform/step_bar.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAccessibleTextInterface>
#include <QAccessibleValueInterface>
#include <QDateTimeEdit>
#include <QPushButton>

namespace lunivar::ui::testing {
namespace {

using AccessibilityTest = FormFixture;

// An object without an accessible interface gives an empty name, so it fails the callers' checks
// as an unnamed control would, and null is never dereferenced.
QString NameOf(QObject* object) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(object);
    return a ? a->text(QAccessible::Name) : QString();
}

// Runs on the window as built, never shown: the names must exist before the first activation fills
// in values.
TEST_F(AccessibilityTest, EveryControlThatTakesInputOrShowsDataHasAName) {
    TForm1& f = *form_;
    QWidget* const controls[] = {
        f.UTCDatePicker,
        f.UTCTimePicker,
        f.LocalDatePicker,
        f.LocalTimePicker,
        f.NowButton,
        f.DayScrollBar,
        f.NewMoonButton,
        f.MoonScrollBar,
        f.FullMoonButton,
        f.UTCDateTimeGroupBox,
        f.LocalDateTimeGroupBox,
        f.MoonImage,
        f.JDTitleLabel,
        f.DOYTitleLabel,
        f.JDValueLabel,
        f.DOYValueLabel,
        f.PhaseLabel,
        f.AboutLabel,
        f.DSTLabel,
    };
    for (QWidget* control : controls)
        EXPECT_FALSE(NameOf(control).isEmpty()) << control->metaObject()->className();
    // One name equals the button's own caption; the other belongs to a picker, which shows a value
    // and no caption.
    EXPECT_EQ(NameOf(f.NowButton), "Today / Now");
    EXPECT_EQ(NameOf(f.UTCDatePicker), "UTC date");
}

TEST_F(AccessibilityTest, TheDisplayedValuesAreReadableAsText) {
    // Activation runs the first display update. Without it the labels still hold placeholders such
    // as "JDValueLabel", and the check for "24" below would fail.
    showAndActivate();
    TForm1& f = *form_;
    for (platform::Label* label : {f.JDValueLabel, f.DOYValueLabel, f.PhaseLabel}) {
        // The live text, not a fixed name, and what it is in the description.
        EXPECT_EQ(NameOf(label), label->text());
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(label);
        ASSERT_NE(a, nullptr);
        EXPECT_FALSE(a->text(QAccessible::Description).isEmpty());
    }
    // The value depends on the clock, so only its start is checked: Julian Dates run from 2400000
    // to 2499999 between 1858 and 2132.
    EXPECT_TRUE(NameOf(f.JDValueLabel).startsWith("24")) << NameOf(f.JDValueLabel).toStdString();

    // A picker's field text is its displayed value.
    for (platform::DateTimePicker* picker : {f.UTCDatePicker, f.LocalTimePicker}) {
        // Asked of the inner edit, which holds the text, and not of the picker around it.
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(picker->edit());
        ASSERT_NE(a, nullptr);
        QAccessibleTextInterface* text = a->textInterface();
        ASSERT_NE(text, nullptr);
        // The end offset is exclusive, so 0 to characterCount() reads the whole field.
        EXPECT_EQ(text->text(0, text->characterCount()), picker->edit()->text());
    }
    // A step bar reports its position and range.
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(f.DayScrollBar);
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->valueInterface(), nullptr);
    // At rest the bar stands midway in its range, with room to step either way.
    EXPECT_EQ(bar->valueInterface()->currentValue().toInt(), 0);
    EXPECT_EQ(bar->valueInterface()->minimumValue().toInt(), -1000);
    EXPECT_EQ(bar->valueInterface()->maximumValue().toInt(), 1000);
}

} // namespace
} // namespace lunivar::ui::testing
