// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/step_bar.h"
#include "testing/widget_helpers.h"

#include <QSignalSpy>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

namespace lunivar::platform {
namespace {

// The bar with its style option in reach, to find where the arrows and track are drawn.
class ProbeBar : public StepBar {
public:
    using StepBar::StepBar;
    QPoint centreOf(QStyle::SubControl control) const {
        return test_support::ArrowCentre(this, control);
    }
    // The action that the bar's repeat timer would trigger next; none once it is stopped.
    using StepBar::repeatAction;
};

// GoogleTest builds a new fixture, and with it a new bar, for each test, so a test starts from the
// bar's initial value whatever the one before it did.
class StepBarTest : public testing::Test {
protected:
    void SetUp() override {
        bar.setFixedSize(190, 21); // the window's step bars
        bar.show();
        // The bar must be on screen before the tests work out click points from its layout. A
        // fatal failure in SetUp makes GoogleTest skip the test's body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
        bar.setFocus();
    }

    ProbeBar bar;
};

TEST_F(StepBarTest, StartsAtRestWithTheFixedRangeAndSteps) {
    EXPECT_EQ(bar.orientation(), Qt::Horizontal);
    EXPECT_EQ(bar.minimum(), -1000);
    EXPECT_EQ(bar.maximum(), 1000);
    EXPECT_EQ(bar.value(), 0);
    EXPECT_EQ(bar.singleStep(), 1);
    // A page is one step here, which agrees with the tables below: the page keys and the track
    // move the value by 1, just as the arrows do.
    EXPECT_EQ(bar.pageStep(), 1);
    EXPECT_TRUE(bar.focusPolicy() & Qt::TabFocus);
    EXPECT_EQ(bar.contextMenuPolicy(), Qt::NoContextMenu);
}

TEST_F(StepBarTest, EachKeyMovesAsTheTableSays) {
    const struct {
        Qt::Key key;
        int position;
    } table[] = {
        {Qt::Key_Left, -1},   {Qt::Key_Up, -1},      {Qt::Key_Right, 1},    {Qt::Key_Down, 1},
        {Qt::Key_PageUp, -1}, {Qt::Key_PageDown, 1}, {Qt::Key_Home, -1000}, {Qt::Key_End, 1000},
    };
    for (const auto& row : table) {
        // The reset comes before the spy is made, so that the jump back from the last row's
        // position is not counted as a change of this row.
        bar.setValue(0);
        QSignalSpy changes(&bar, &StepBar::valueChanged);
        QTest::keyClick(&bar, row.key);
        EXPECT_EQ(bar.value(), row.position) << QTest::toString(row.key);
        // Fatal, because the next line reads the first recorded signal and the list must not be
        // empty.
        ASSERT_EQ(changes.size(), 1) << QTest::toString(row.key);
        EXPECT_EQ(changes.front().front().toInt(), row.position);
    }
}

TEST_F(StepBarTest, AHeldKeyStepsAgainAtEachRepetition) {
    QSignalSpy changes(&bar, &StepBar::valueChanged);
    for (int i = 0; i < 3; ++i) {
        // Only the first event is a fresh press; for i = 1 and 2 the auto-repeat flag is set, as
        // it is while a key is held down.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), i > 0);
        QApplication::sendEvent(&bar, &repeat);
    }
    EXPECT_EQ(bar.value(), 3);
    EXPECT_EQ(changes.size(), 3);
}

TEST_F(StepBarTest, EachMouseClickMovesAsTheTableSays) {
    const struct {
        QStyle::SubControl control;
        int position;
    } table[] = {
        {QStyle::SC_ScrollBarSubLine, -1},
        {QStyle::SC_ScrollBarAddLine, 1},
        {QStyle::SC_ScrollBarSubPage, -1},
        {QStyle::SC_ScrollBarAddPage, 1},
    };
    for (const auto& row : table) {
        // Zero is the middle of the range, which puts the thumb halfway and leaves track to click
        // on either side. The click point is worked out after this, since the track's parts move
        // with the value.
        bar.setValue(0);
        const QPoint where = bar.centreOf(row.control);
        ASSERT_TRUE(bar.rect().contains(where)) << row.control;
        QSignalSpy changes(&bar, &StepBar::valueChanged);
        QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, where);
        EXPECT_EQ(bar.value(), row.position) << row.control;
        EXPECT_EQ(changes.size(), 1) << row.control;
    }
}

TEST_F(StepBarTest, AHeldArrowRepeats) {
    QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier,
                      bar.centreOf(QStyle::SC_ScrollBarAddLine));
    // The number of steps depends on the timers, so the test waits for at least 3 and for 5
    // seconds at most. qWaitFor runs the event loop, without which no timer would fire.
    EXPECT_TRUE(QTest::qWaitFor([this] { return bar.value() >= 3; }, 5000)) << bar.value();
    EXPECT_EQ(bar.repeatAction(), QAbstractSlider::SliderSingleStepAdd);
    QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier,
                        bar.centreOf(QStyle::SC_ScrollBarAddLine));
    const int released = bar.value();
    // The release stops the repeat timer itself: nothing is left that could step again.
    EXPECT_EQ(bar.repeatAction(), QAbstractSlider::SliderNoAction);
    // Delivers whatever is still queued, so that a late step would show up in the value.
    QCoreApplication::processEvents();
    EXPECT_EQ(bar.value(), released);
}

TEST_F(StepBarTest, ChangeEventOnlyWhenThePositionChanges) {
    QSignalSpy changes(&bar, &StepBar::valueChanged);
    bar.setValue(0); // from code, no change
    EXPECT_EQ(changes.size(), 0);
    bar.setValue(5); // from code, a change
    EXPECT_EQ(changes.size(), 1);
    bar.setValue(1000);
    QTest::keyClick(&bar, Qt::Key_End); // already at the end
    QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier,
                      bar.centreOf(QStyle::SC_ScrollBarAddLine));
    EXPECT_EQ(bar.value(), 1000);
    // The two changes are 0 to 5 and 5 to 1000. End and the arrow click find the value at its
    // maximum already and add none.
    EXPECT_EQ(changes.size(), 2);
}

TEST_F(StepBarTest, TheWheelDoesNotStep) {
    QSignalSpy changes(&bar, &StepBar::valueChanged);
    const QPointF centre = QRectF(bar.rect()).center();
    // The angle is in eighths of a degree: -120 is 15 degrees, a common wheel notch. At 0 the bar
    // has room both ways, so a step in either direction would be seen.
    QWheelEvent wheel(centre, bar.mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&bar, &wheel);
    EXPECT_EQ(bar.value(), 0);
    EXPECT_EQ(changes.size(), 0);
}

} // namespace
} // namespace lunivar::platform
