// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as a person sees it: places, stacking, fonts, colours, hints, tab order.
#include "form_fixture.h"

#include "platform/datetime_picker.h"
#include "platform/group_box.h"
#include "platform/label.h"
#include "platform/panel.h"
#include "platform/picture_box.h"
#include "platform/step_bar.h"

#include <QDateTimeEdit>
#include <QPushButton>
#include <QTest>

namespace lunivar::ui::testing {
namespace {

using LayoutTest = FormFixture;

// Looks at the window before it is shown: its size and frame buttons are settled by construction,
// not by activation.
TEST_F(LayoutTest, WindowIsFixedWithoutMaximise) {
    EXPECT_EQ(form_->windowTitle(), "Lunivar V2.0");
    EXPECT_EQ(form_->size(), QSize(213, 301));
    // Equal limits are what keep the user from resizing the window; the maximise button is ruled
    // out separately by the flags below.
    EXPECT_EQ(form_->minimumSize(), form_->maximumSize());
    const Qt::WindowFlags flags = form_->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_EQ(form_->palette().color(QPalette::Window), QColor(255, 0, 255));
}

// Each rectangle is relative to the widget's parent. UTCDatePicker at (9, 15) lies in a group box,
// a panel and the main panel, each at (4, 4) in its own parent, and so at (21, 27) in the window.
// The panels inside MainPanel follow one another without gaps: tops 4, 54, 104, 134 and 164 are
// each the previous top plus its height. A changed height therefore moves every panel below it.
TEST_F(LayoutTest, EveryControlSitsAtItsPlace) {
    TForm1& f = *form_;
    struct Row {
        const char* name;
        QWidget* widget;
        QWidget* parent;
        QRect geometry;
    } const rows[] = {
        {"MainPanel", f.MainPanel, &f, {4, 4, 205, 293}},
        {"Panel3", f.Panel3, f.MainPanel, {4, 4, 197, 50}},
        {"UTCDateTimeGroupBox", f.UTCDateTimeGroupBox, f.Panel3, {4, 4, 189, 40}},
        {"UTCDatePicker", f.UTCDatePicker, f.UTCDateTimeGroupBox, {9, 15, 90, 21}},
        {"UTCTimePicker", f.UTCTimePicker, f.UTCDateTimeGroupBox, {105, 15, 75, 21}},
        {"DateTimePanel", f.DateTimePanel, f.MainPanel, {4, 54, 197, 50}},
        {"LocalDateTimeGroupBox", f.LocalDateTimeGroupBox, f.DateTimePanel, {4, 4, 189, 40}},
        {"DSTLabel", f.DSTLabel, f.LocalDateTimeGroupBox, {104, 0, 73, 15}},
        {"LocalDatePicker", f.LocalDatePicker, f.LocalDateTimeGroupBox, {9, 15, 90, 21}},
        {"LocalTimePicker", f.LocalTimePicker, f.LocalDateTimeGroupBox, {105, 15, 75, 21}},
        {"Panel4", f.Panel4, f.MainPanel, {4, 104, 197, 30}},
        {"DayScrollBar", f.DayScrollBar, f.Panel4, {4, 5, 190, 21}},
        {"NowButton", f.NowButton, f.Panel4, {23, 5, 153, 21}},
        {"DisplayPanel", f.DisplayPanel, f.MainPanel, {4, 164, 197, 125}},
        {"JDTitleLabel", f.JDTitleLabel, f.DisplayPanel, {15, 23, 80, 13}},
        {"DOYTitleLabel", f.DOYTitleLabel, f.DisplayPanel, {14, 63, 80, 13}},
        {"JDValueLabel", f.JDValueLabel, f.DisplayPanel, {15, 39, 80, 13}},
        {"DOYValueLabel", f.DOYValueLabel, f.DisplayPanel, {29, 79, 50, 13}},
        {"MoonImage", f.MoonImage, f.DisplayPanel, {92, 5, 100, 100}},
        {"PhaseLabel", f.PhaseLabel, f.DisplayPanel, {100, 97, 93, 13}},
        {"AboutLabel", f.AboutLabel, f.DisplayPanel, {10, 105, 30, 15}},
        {"Panel1", f.Panel1, f.MainPanel, {4, 134, 197, 30}},
        {"MoonScrollBar", f.MoonScrollBar, f.Panel1, {4, 5, 190, 21}},
        {"NewMoonButton", f.NewMoonButton, f.Panel1, {23, 5, 76, 21}},
        {"FullMoonButton", f.FullMoonButton, f.Panel1, {100, 5, 76, 21}},
    };
    for (const Row& row : rows) {
        // Fatal, because the next checks dereference the widget.
        ASSERT_NE(row.widget, nullptr) << row.name;
        // The parent is checked along with the place, since the same rectangle in another parent
        // would be another spot on screen.
        EXPECT_EQ(row.widget->parentWidget(), row.parent) << row.name;
        EXPECT_EQ(row.widget->geometry(), row.geometry) << row.name;
    }
}

// What the mouse reaches at a point: buttons over the bars' middles, the bars' ends and
// the one column between the lunation buttons, the phase name over the picture's foot.
TEST_F(LayoutTest, StackingLeavesOnlyTheBarsEndsInView) {
    // The edges behind the probes: NewMoonButton covers columns 23 to 98 and FullMoonButton starts
    // at 100, so only column 99 between them reaches the bar. Both bars span 4 to 193, which
    // leaves their ends free at 10 and 185. At (150, 100) the picture (rows 5 to 104) and the
    // phase name (rows 97 to 109) overlap, and the name must win.
    TForm1& f = *form_;
    struct Probe {
        QWidget* parent;
        QPoint at;
        QWidget* expected;
    } const probes[] = {
        {f.Panel4, {10, 15}, f.DayScrollBar},       {f.Panel4, {185, 15}, f.DayScrollBar},
        {f.Panel4, {100, 15}, f.NowButton},         {f.Panel1, {10, 15}, f.MoonScrollBar},
        {f.Panel1, {99, 15}, f.MoonScrollBar},      {f.Panel1, {60, 15}, f.NewMoonButton},
        {f.Panel1, {140, 15}, f.FullMoonButton},    {f.Panel1, {185, 15}, f.MoonScrollBar},
        {f.DisplayPanel, {150, 100}, f.PhaseLabel}, {f.DisplayPanel, {150, 50}, f.MoonImage},
    };
    for (const Probe& p : probes) {
        QWidget* hit = p.parent->childAt(p.at);
        // childAt() gives the deepest widget, which may be a part inside a control, so this climbs
        // to the panel's direct child. Where nothing is hit, the null ends the loop and fails the
        // comparison.
        while (hit != nullptr && hit->parentWidget() != p.parent)
            hit = hit->parentWidget();
        EXPECT_EQ(hit, p.expected)
            << p.expected->metaObject()->className() << " at " << p.at.x() << "," << p.at.y();
    }
}

// The window is not activated here, so the value labels still show the texts they are built with;
// the first display update replaces them.
TEST_F(LayoutTest, TextsFontsColoursAndHints) {
    TForm1& f = *form_;
    const QColor aqua(0, 255, 255), white(255, 255, 255), red(255, 0, 0), black(0, 0, 0);
    struct Row {
        QLabel* label;
        const char* text;
        const char* family;
        int pixelSize;
        QColor color;
        const char* hint;
    } const labels[] = {
        {f.JDTitleLabel, "Julian Date: ", "Arial", 11, aqua, "Based on UTC"},
        {f.DOYTitleLabel, "Day Of Year:", "Arial", 11, aqua, "Based on Local Time"},
        {f.JDValueLabel, "JDValueLabel", "Arial", 11, white, "Based on UTC"},
        {f.DOYValueLabel, "DOY", "Arial", 11, white, "Based on Local Time"},
        {f.PhaseLabel, "Phase", "Arial Narrow", 11, aqua, "Percent of Cycle"},
        {f.AboutLabel, "About", "Arial Narrow", 9, red, ""},
    };
    for (const Row& row : labels) {
        EXPECT_EQ(row.label->text(), row.text);
        EXPECT_EQ(row.label->font().family(), row.family) << row.text;
        // Qt answers -1 here for a font sized in points, so this also requires sizes set in
        // pixels, which do not vary with the screen's resolution.
        EXPECT_EQ(row.label->font().pixelSize(), row.pixelSize) << row.text;
        EXPECT_TRUE(row.label->font().bold()) << row.text;
        EXPECT_EQ(row.label->palette().color(QPalette::WindowText), row.color) << row.text;
        EXPECT_EQ(row.label->palette().color(QPalette::Window), black) << row.text;
        // Without the fill, the black Window colour checked above would be set but not painted by
        // the label, and the picture would show through behind PhaseLabel.
        EXPECT_TRUE(row.label->autoFillBackground()) << row.text; // opaque
        EXPECT_EQ(row.label->toolTip(), row.hint) << row.text;
        EXPECT_FALSE(row.label->wordWrap()) << row.text;
    }
    EXPECT_EQ(f.DisplayPanel->palette().color(QPalette::Window), black);
    // Only some hint is required here; its wording is left open.
    EXPECT_FALSE(f.MoonImage->toolTip().isEmpty());

    struct ButtonRow {
        QPushButton* button;
        const char* text;
        const char* hint;
    } const buttons[] = {
        {f.NowButton, "Today / Now", ""},
        {f.NewMoonButton, "New Moon", "Click for new moon, then use <> for previous/next"},
        {f.FullMoonButton, "Full Moon", "Click for full moon, then use <> for previous/next"},
    };
    for (const ButtonRow& row : buttons) {
        EXPECT_EQ(row.button->text(), row.text);
        EXPECT_EQ(row.button->toolTip(), row.hint);
        EXPECT_EQ(row.button->font().family(), "MS Sans Serif");
        EXPECT_EQ(row.button->font().pixelSize(), 11);
        EXPECT_TRUE(row.button->font().bold());
        // With neither property set, Enter pressed in another control does not click one of these
        // buttons.
        EXPECT_FALSE(row.button->autoDefault() || row.button->isDefault());
    }
    EXPECT_EQ(f.DayScrollBar->toolTip(), "<Dec  Inc>");
    EXPECT_EQ(f.MoonScrollBar->toolTip(), "<Prev  Next>");
    for (platform::GroupBox* box : {f.UTCDateTimeGroupBox, f.LocalDateTimeGroupBox}) {
        EXPECT_EQ(box->font().family(), "Arial Narrow");
        EXPECT_EQ(box->font().pixelSize(), 11);
        EXPECT_TRUE(box->font().bold());
        EXPECT_TRUE(box->toolTip().isEmpty());
    }
    EXPECT_EQ(f.UTCDateTimeGroupBox->title(), "UTC Date/Time");
    EXPECT_EQ(f.LocalDateTimeGroupBox->title(), "Local Date/Time");
    EXPECT_EQ(f.DSTLabel->text(), "DST");
    for (platform::DateTimePicker* picker :
         {f.UTCDatePicker, f.UTCTimePicker, f.LocalDatePicker, f.LocalTimePicker}) {
        EXPECT_EQ(picker->font().family(), "MS Sans Serif");
        EXPECT_FALSE(picker->font().bold());
        // Compared exactly, without a tolerance: date pickers must keep the time of day and time
        // pickers the day, each holding the whole moment unrounded.
        EXPECT_EQ(picker->dateTime(), 37773.6663220255); // the fixed starting moment
    }
}

TEST_F(LayoutTest, TabVisitsTheControlsInOrderAndWraps) {
    TForm1& f = *form_;
    // The application has a focus widget only while one of its windows is active, so Tab could not
    // be followed without this.
    showAndActivate();
    // The first control stands again at the end, so the ninth and last Tab checks the wrap from
    // FullMoonButton to UTCDatePicker.
    QWidget* const order[] = {
        f.UTCDatePicker, f.UTCTimePicker, f.LocalDatePicker, f.LocalTimePicker, f.NowButton,
        f.DayScrollBar,  f.NewMoonButton, f.MoonScrollBar,   f.FullMoonButton,  f.UTCDatePicker};
    // Focus may sit on a part inside a control, such as a picker's edit, so this maps it to the
    // listed control that contains it. Focus elsewhere, or none, gives null, which matches no
    // entry.
    const auto owner = [&](QWidget* w) {
        for (QWidget* candidate : order)
            if (w == candidate || candidate->isAncestorOf(w))
                return candidate;
        return static_cast<QWidget*>(nullptr);
    };
    ASSERT_EQ(owner(QApplication::focusWidget()), f.UTCDatePicker);
    // One Tab must leave each picker, although a plain QDateTimeEdit uses Tab to move between its
    // own sections. The key goes to whatever has the focus, so one wrong stop also shifts the
    // later ones: the first failure is the one to read.
    for (std::size_t i = 1; i < std::size(order); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(owner(QApplication::focusWidget()), order[i]) << "after Tab " << i;
    }
}

} // namespace
} // namespace lunivar::ui::testing
