// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The application object's own main: there can be only one per process.
#include "platform/application.h"

#include "platform/step_bar.h"
#include "testing/widget_helpers.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace lunivar::platform {
namespace {

// The cast is unchecked, so it holds only while the process's one application object is an
// Application, created before the tests run.
Application& App() {
    return *static_cast<Application*>(QCoreApplication::instance());
}

// Collects what the error display would have shown.
class ErrorCapture : public testing::Test {
protected:
    void SetUp() override {
        // The presenter captures this fixture, so it must not outlive it. TearDown replaces it
        // with an empty one before the fixture is destroyed.
        Application::SetErrorPresenter([this](const QString& text) { shown.append(text); });
    }
    void TearDown() override { Application::SetErrorPresenter({}); }

    QStringList shown;
};

TEST(ErrorBoxText, AppendsAFullStopAfterCharactersThatSortAfterIt) {
    // The last character decides: a full stop is added only when its code is above that of '.',
    // 0x2E. So '/' (0x2F), '3' (0x33) and the letters get one, while ')' (0x29), '-' (0x2D), a
    // blank (0x20) and '.' itself do not. An empty message has no last character and stays empty.
    const struct {
        const char* message;
        const char* text;
    } cases[] = {
        {"Cannot open file images\\moonphase3.jpg", "Cannot open file images\\moonphase3.jpg."},
        {"JPEG error #53", "JPEG error #53."},
        {"Failed to set calendar date or time", "Failed to set calendar date or time."},
        {"x.", "x."},
        {"x ", "x "},
        {"x)", "x)"},
        {"x-", "x-"},  // '-' sorts before '.'
        {"x/", "x/."}, // '/' sorts after '.'
        {"x\xc3\xa4", "x\xc3\xa4."},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Application::ErrorBoxText(QString::fromUtf8(c.message)),
                  QString::fromUtf8(c.text))
            << c.message;
}

TEST(ApplicationObject, CarriesTheTitle) {
    Application::SetTitle(QStringLiteral("Lunivar V2.0"));
    EXPECT_EQ(Application::Title(), QStringLiteral("Lunivar V2.0"));
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Lunivar V2.0"));
}

TEST_F(ErrorCapture, AGuardedHandlerShowsItsExceptionAndTheLoopGoesOn) {
    QPushButton button(QStringLiteral("Go"));
    int clicks = 0;
    // Only the first click throws, so the second shows whether the wrapped handler still runs
    // normally after a failure.
    QObject::connect(&button, &QPushButton::clicked, &button, Application::Guarded([&clicks] {
        if (++clicks == 1)
            throw std::runtime_error("Stream read error");
    }));
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));

    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(shown, QStringList{QStringLiteral("Stream read error.")});
    // The exception arises while the button handles the mouse release. Had it unwound through the
    // button's own code, the button could have been left drawn as pressed.
    EXPECT_FALSE(button.isDown());

    QTest::mouseClick(&button, Qt::LeftButton); // the next event is handled as usual
    EXPECT_EQ(clicks, 2);
    // The second click threw nothing, so the count is still the one message from the first.
    EXPECT_EQ(shown.size(), 1);
}

// An unguarded handler, run from a timer: notify() is the last line of defence.
TEST_F(ErrorCapture, NotifyCatchesAnythingThrownAndTheLoopGoesOn) {
    QTimer timer;
    int runs = 0;
    QObject::connect(&timer, &QTimer::timeout, &timer, [&runs] {
        // An int is not a std::exception and has no what(), so this run exercises the fallback
        // text; the runs after it exercise the ordinary path.
        if (++runs == 1)
            throw 42;
        throw std::runtime_error("JPEG error #53");
    });
    timer.start(0);
    // A timer with interval 0 fires on each pass of the event loop, so more than two messages may
    // arrive before it is stopped. Hence the test waits for at least two and looks only at the
    // first two.
    ASSERT_TRUE(QTest::qWaitFor([this] { return shown.size() >= 2; }, 5000));
    timer.stop();
    EXPECT_EQ(shown[0], QStringLiteral("Unknown exception."));
    EXPECT_EQ(shown[1], QStringLiteral("JPEG error #53."));
}

TEST_F(ErrorCapture, AFailureStopsAHeldScrollBarArrow) {
    // Makes the protected repeatAction() readable, so that the test can see whether the bar still
    // has a repetition pending.
    class Bar : public StepBar {
    public:
        QPoint addLine() const {
            return test_support::ArrowCentre(this, QStyle::SC_ScrollBarAddLine);
        }
        using StepBar::repeatAction;
    } bar;
    // The first repetition fails, as a step into an unloadable picture would.
    QObject::connect(&bar, &StepBar::valueChanged, &bar, [](int value) {
        // The press itself moves the bar from 0 to 1 and must succeed; the value 2 is reached only
        // by the automatic repetition while the button is held.
        if (value == 2)
            throw std::runtime_error("boom");
    });
    bar.setFixedSize(190, 21);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));

    QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, bar.addLine());
    EXPECT_EQ(bar.value(), 1);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !shown.isEmpty(); }, 5000));
    // The position is stored before valueChanged is emitted, so the failing step still counts. A
    // value above 2 would mean that the repetition went on after the error.
    EXPECT_EQ(bar.value(), 2);
    // The release that the error display sent ended the repetition: no action is pending.
    EXPECT_EQ(bar.repeatAction(), QAbstractSlider::SliderNoAction);
    EXPECT_EQ(shown, QStringList{QStringLiteral("boom.")});
    QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, bar.addLine());
}

TEST_F(ErrorCapture, AnExplicitMouseGrabIsReleased) {
    QWidget grabber;
    grabber.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grabber));
    grabber.grabMouse();
    ASSERT_EQ(QWidget::mouseGrabber(), &grabber);
    // Called directly, without a throw, to test the release of the grab by itself. A grab left in
    // place would keep mouse input from reaching an error box.
    App().showException(QStringLiteral("x"));
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_EQ(shown, QStringList{QStringLiteral("x.")});
}

TEST(ErrorBox, IsACriticalBoxWithTheTitleAndOneOk) {
    // With no presenter set, showException() opens a real message box, which this test needs to
    // inspect.
    Application::SetErrorPresenter({});
    Application::SetTitle(QStringLiteral("Lunivar V2.0"));
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    qsizetype buttonCount = 0;
    QTimer poll;
    // showException() does not return while the modal box is open, so the box can be examined only
    // from a timer that fires inside its event loop. The timer must therefore be started before
    // the call.
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // A tick that comes before the box is up finds nothing and leaves the work to the next
        // one.
        if (!box)
            return;
        poll.stop();
        caption = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = box->standardButtons();
        buttonCount = box->buttons().size();
        // Ends the modal loop and lets showException() return. Everything is copied out of the box
        // before this, as the pointer must not be used once the box is closed.
        box->button(QMessageBox::Ok)->click();
    });
    poll.start(10);
    App().showException(QStringLiteral("Cannot open file images\\moonphase3.jpg"));
    EXPECT_EQ(caption, QStringLiteral("Lunivar V2.0"));
    EXPECT_EQ(text, QStringLiteral("Cannot open file images\\moonphase3.jpg."));
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(buttonCount, 1);
}

} // namespace
} // namespace lunivar::platform
