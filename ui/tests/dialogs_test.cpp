// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The about box and the zone names message, opened by real clicks and inspected while
// their modal loops run.
#include "form_fixture.h"
#include "window_checks.h"

#include "platform/group_box.h"
#include "platform/label.h"
#include "platform/panel.h"

#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>

namespace lunivar::ui::testing {
namespace {

using AboutBoxTest = FormFixture;
using ZoneNamesTest = FormFixture;

// The window is moved to (120, 90); both windows have the same frame, which cancels out: the
// box's frame goes to 120 + (213 - 217) / 2 = 118 and 90 + (301 - 226) / 2 = 127 (37.5 cut
// to whole pixels).
const QPoint kWindowAt(120, 90);
const QPoint kAboutBoxCentredOverIt(118, 127);

TEST_F(AboutBoxTest, ShowsModallyWithItsTextsAndOnlyOKClosesIt) {
    showAndActivate();
    form_->move(kWindowAt);
    const QPoint movedTo(37, 52);
    int showing = 0;
    ModalWatcher watcher([&](QWidget* modal) {
        ++showing;
        ASSERT_EQ(modal, AboutBox);
        TAboutBox& box = *AboutBox;
        EXPECT_TRUE(box.isModal());
        if (showing == 1) {
            EXPECT_EQ(box.frameGeometry().topLeft(), kAboutBoxCentredOverIt);
            EXPECT_EQ(box.windowTitle(), "About");
            EXPECT_EQ(box.size(), QSize(217, 226));
            EXPECT_EQ(box.minimumSize(), box.maximumSize());
            const Qt::WindowFlags flags = box.windowFlags();
            for (Qt::WindowType button :
                 {Qt::WindowCloseButtonHint, Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint,
                  Qt::WindowMaximizeButtonHint, Qt::WindowContextHelpButtonHint})
                EXPECT_FALSE(flags & button) << button;
            EXPECT_EQ(box.palette().color(QPalette::Window), QColor(0, 0, 0));
            EXPECT_TRUE(box.autoFillBackground());

            const QColor white(255, 255, 255), aqua(0, 255, 255);
            struct Row {
                QLabel* label;
                const char* text;
                const char* family;
                QColor color;
            } const rows[] = {
                {box.ProductName, "Lunivar", "MS Sans Serif", white},
                {box.Version, "Version 2.0", "MS Sans Serif", white},
                {box.Comments,
                 "This simple tool shows the Julian Date, Day of Year and Moon Phase (good to "
                 "about a half day) for user specified dates/times.",
                 "Arial", aqua},
                {box.Label1, "Daylight Saving Time calculated for US Time Zones only.", "Arial",
                 aqua},
            };
            for (const Row& row : rows) {
                EXPECT_EQ(row.label->text(), row.text);
                EXPECT_EQ(row.label->font().family(), row.family) << row.text;
                EXPECT_EQ(row.label->font().pixelSize(), 11) << row.text;
                EXPECT_EQ(row.label->palette().color(QPalette::WindowText), row.color) << row.text;
                EXPECT_TRUE(row.label->toolTip().isEmpty()) << row.text;
            }
            EXPECT_FALSE(box.Copyright->text().isEmpty());
            EXPECT_FALSE(box.Copyright->text().contains('\n'));
        } else {
            // Where the user left it, though the main window has moved since.
            EXPECT_EQ(box.pos(), movedTo);
        }
        EXPECT_EQ(box.OKButton->text(), "OK");
        EXPECT_TRUE(box.OKButton->isDefault());
        EXPECT_EQ(QApplication::focusWidget(), box.OKButton);

        TypeKey(&box, Qt::Key_Escape); // no cancel button
        EXPECT_TRUE(box.isVisible());
        if (showing == 1) {
            box.move(movedTo); // as the user drags it by its caption
            ClickAt(box.OKButton, box.OKButton->rect().center());
        } else {
            TypeKey(&box, Qt::Key_Return);
        }
        EXPECT_FALSE(box.isVisible()) << "OK did not close the box";
    });

    ClickAt(form_->AboutLabel, form_->AboutLabel->rect().center());
    EXPECT_EQ(showing, 1);
    form_->move(260, 240);
    ClickAt(form_->AboutLabel, form_->AboutLabel->rect().center());
    EXPECT_EQ(showing, 2);
    EXPECT_FALSE(AboutBox->isVisible());
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('|').toStdString();
}

// The program builds no about box at start-up: the first click on "About" builds it, hidden
// and owned by the window, then shows it as a box built beforehand would be shown; later
// clicks show that same box.
TEST_F(AboutBoxTest, TheFirstClickBuildsTheBoxWhenThereIsNone) {
    about_.reset();
    ASSERT_EQ(AboutBox, nullptr) << "a destroyed box is still AboutBox";
    showAndActivate();
    form_->move(kWindowAt);
    QList<QWidget*> shown;
    ModalWatcher watcher([&](QWidget* modal) {
        shown.append(modal);
        ASSERT_EQ(modal, AboutBox);
        EXPECT_EQ(modal->parentWidget(), form_.get());
        if (shown.size() == 1) {
            EXPECT_EQ(modal->frameGeometry().topLeft(), kAboutBoxCentredOverIt);
        }
        EXPECT_EQ(QApplication::focusWidget(), AboutBox->OKButton);
        TypeKey(modal, Qt::Key_Return);
        EXPECT_FALSE(modal->isVisible());
    });

    for (int click = 0; click < 2; ++click)
        ClickAt(form_->AboutLabel, form_->AboutLabel->rect().center());
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], shown[1]);
    EXPECT_FALSE(AboutBox->isVisible());
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('|').toStdString();
    form_.reset(); // the window owns the box it built
    EXPECT_EQ(AboutBox, nullptr);
}

// Only a double click on the group box itself opens the message: its caption, its frame
// and the gaps between its children, not the pickers nor the visible daylight label.
TEST_F(ZoneNamesTest, DoubleClickOnTheGroupBoxShowsTheZonesNames) {
    showAndActivate();
    ASSERT_TRUE(form_->DSTLabel->isVisible());
    // The offscreen platform's one screen; the window in its corner, so that a message
    // centred over the window could not pass for one centred on the screen.
    const QRect screen = form_->screen()->geometry();
    ASSERT_EQ(screen, QRect(0, 0, 800, 800));
    form_->move(0, 0);
    int shown = 0;
    ModalWatcher watcher([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), "Time Zone Standard Name = Eastern Standard Time\n\r"
                               "Time Zone Daylight Name = Eastern Daylight Time");
        EXPECT_EQ(box->windowTitle(), "Lunivar V2.0");
        EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
        ASSERT_EQ(box->buttons().size(), 1);
        QAbstractButton* ok = box->buttons().front();
        EXPECT_EQ(box->standardButton(ok), QMessageBox::Ok);
        EXPECT_EQ(box->defaultButton(), ok);
        EXPECT_EQ(box->escapeButton(), ok);
        // Its size follows the message font, so the check is on the margins it leaves: equal,
        // or one pixel more on the right and at the bottom, where whole pixels leave the rest.
        const QRect frame = box->frameGeometry();
        const int leftGap = frame.left() - screen.left(), rightGap = screen.right() - frame.right();
        const int topGap = frame.top() - screen.top(), bottomGap = screen.bottom() - frame.bottom();
        EXPECT_GT(leftGap, 0);
        EXPECT_GT(topGap, 0);
        EXPECT_TRUE(rightGap == leftGap || rightGap == leftGap + 1) << leftGap << " " << rightGap;
        EXPECT_TRUE(bottomGap == topGap || bottomGap == topGap + 1) << topGap << " " << bottomGap;
        switch (shown++ % 3) {
        case 0:
            TypeKey(box, Qt::Key_Return);
            break;
        case 1:
            TypeKey(box, Qt::Key_Escape);
            break;
        default:
            ClickAt(ok, ok->rect().center());
            break;
        }
    });

    platform::GroupBox* group = form_->LocalDateTimeGroupBox;
    struct Probe {
        const char* where;
        QPoint at;
        bool opens;
    } const probes[] = {
        {"caption", {30, 5}, true},          {"gap between the pickers", {102, 26}, true},
        {"bottom frame", {60, 38}, true},    {"left frame", {2, 25}, true},
        {"date picker", {40, 25}, false},    {"time picker", {130, 25}, false},
        {"daylight label", {140, 7}, false},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.where);
        const int before = watcher.seen();
        DoubleClickAt(group, p.at);
        if (p.opens)
            EXPECT_TRUE(QTest::qWaitFor([&] { return watcher.seen() > before; }, 5000));
        else // whatever the click posted is delivered before counting
            QCoreApplication::processEvents();
        EXPECT_EQ(watcher.seen() - before, p.opens ? 1 : 0);
        // As a window manager does when the message has closed (offscreen does not).
        form_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    }
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('|').toStdString();
}

} // namespace
} // namespace lunivar::ui::testing
