// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "window_checks.h"

#include "calendar/julian_date_text.h"
#include "calendar/timezone.h"
#include "platform/datetime_picker.h"
#include "platform/label.h"
#include "platform/picture_box.h"
#include "platform/regional_settings.h"
#include "platform/step_bar.h"
#include "ui/display_state.h"

#include <QApplication>
#include <QDate>
#include <QDateTimeEdit>
#include <QDialog>
#include <QFile>
#include <QTest>
#include <QTime>
#include <QWindow>

#include <cerrno>
#include <cstdio>
#include <sys/inotify.h>
#include <unistd.h>
#include <utility>

namespace lunivar::ui::testing {

std::string Text(TDateTime value) {
    const TMomentFields f = DecodeMoment(value);
    // The longest usual result, such as "2010-03-14 12:00:00.000", takes 23 characters and a
    // terminator, so the buffer has ample room. The braces in unsigned{...} refuse a narrowing
    // conversion, which keeps every argument the type that %u expects.
    char text[64];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u", unsigned{f.Year},
                  unsigned{f.Month}, unsigned{f.Day}, unsigned{f.Hour}, unsigned{f.Minute},
                  unsigned{f.Second}, unsigned{f.MilliSecond});
    return text;
}

// Each picker gives both its held value and the text of its edit field, so a field that was not
// refreshed, or was refreshed alone, also makes two results differ.
std::string WhatIsShown(const TForm1& form) {
    std::string shown;
    const std::pair<const char*, const platform::DateTimePicker*> pickers[] = {
        {"local date", form.LocalDatePicker},
        {"local time", form.LocalTimePicker},
        {"UTC date", form.UTCDatePicker},
        {"UTC time", form.UTCTimePicker},
    };
    for (const auto& [name, picker] : pickers)
        shown += std::string(name) + ": " + Text(picker->dateTime()) + " shown as " +
                 picker->edit()->text().toStdString() + "\n";
    const std::pair<const char*, const platform::Label*> labels[] = {
        {"Julian Date", form.JDValueLabel},
        {"day of year", form.DOYValueLabel},
        {"daylight saving", form.DSTLabel},
        {"phase", form.PhaseLabel},
    };
    for (const auto& [name, label] : labels)
        shown += std::string(name) + ": " + label->text().toStdString() + "\n";
    // Only the address of the picture goes into the text. It reveals that another picture object
    // was put in place, not that pixels changed, and it can be compared only within one run.
    char picture[32];
    std::snprintf(picture, sizeof picture, "%p",
                  static_cast<const void*>(form.MoonImage->picture()));
    shown += std::string("picture: ") + picture + "\n";
    shown += "bars: " + std::to_string(form.DayScrollBar->value()) + " " +
             std::to_string(form.MoonScrollBar->value()) + "\n";
    return shown;
}

::testing::AssertionResult InAgreement(const TForm1& form, Source source) {
    // The date pickers serve as the reference for their pairs. Each picker holds a full date and
    // time, so the time pickers must equal them exactly, date part included.
    const TDateTime local = form.LocalDatePicker->dateTime();
    const TDateTime utc = form.UTCDatePicker->dateTime();
    // Builds the failure with the whole state already in it; each check below appends its own
    // reason and returns at once, so the first broken rule is the one reported.
    const auto fail = [&]() {
        return ::testing::AssertionFailure()
               << "local " << Text(local) << " / " << Text(form.LocalTimePicker->dateTime())
               << ", UTC " << Text(utc) << " / " << Text(form.UTCTimePicker->dateTime())
               << ", label \"" << form.DSTLabel->text().toStdString() << "\", offset "
               << DisplayState.DSTOffsetDays << ", bars " << form.DayScrollBar->value() << " "
               << form.MoonScrollBar->value() << ": ";
    };
    if (form.LocalTimePicker->dateTime() != local)
        return fail() << "the local pickers differ";
    if (form.UTCTimePicker->dateTime() != utc)
        return fail() << "the UTC pickers differ";
    // The doubles are compared exactly, so the conversion is repeated in the direction the edit
    // took; converting back could differ in the last bits. In New York, with 300/1440 and -60/1440
    // in force, local 2010-03-15 12:00 must give UTC 16:00.
    if (source == Source::Local &&
        utc != LocalToUTC(local, DisplayState.BiasDays, DisplayState.DSTOffsetDays))
        return fail() << "UTC is not the local time converted";
    if (source == Source::Utc &&
        local != UTCToLocal(utc, DisplayState.BiasDays, DisplayState.DSTOffsetDays))
        return fail() << "local is not the UTC time converted";

    // The label is read as the record of the last classification. Before the first change cycle it
    // holds another text, so agreement can be checked only after activation or StartAt.
    const QString label = form.DSTLabel->text();
    if (label != "Daylight Saving" && label != "Standard Time")
        return fail() << "the label names no classification";
    const bool daylight = label == "Daylight Saving";
    // In a zone without daylight saving DaylightBiasDays is 0, so either label then requires an
    // offset of 0.
    if (DisplayState.DSTOffsetDays != (daylight ? DisplayState.DaylightBiasDays : 0.0))
        return fail() << "the offset does not match the label";
    // A UTC edit classifies a provisional local value, not the final one.
    if (source == Source::Local && daylight != InDaylightSaving(local))
        return fail() << "the label does not classify the local time";

    if (form.DayScrollBar->value() != 0 || form.MoonScrollBar->value() != 0)
        return fail() << "a bar is off rest";

    // The expected text uses the system's decimal separator, because the label is compared as
    // text.
    const std::string decimal = platform::RegionalSettings::FromSystem().Decimal;
    if (form.JDValueLabel->text().toStdString() != JulianDateText(JulianDateOf(utc), decimal))
        return fail() << "Julian Date " << form.JDValueLabel->text().toStdString();
    // The day of year follows the local date while the Julian Date follows UTC. In Honolulu, local
    // 2010-07-15 20:00 is day 196 although UTC is already on July 16.
    if (form.DOYValueLabel->text() != QString::number(DayOfYearOf(local)))
        return fail() << "day of year " << form.DOYValueLabel->text().toStdString();
    return ::testing::AssertionSuccess();
}

namespace {

// The native window handle exists only once the top-level widget has been created, normally by
// showing it, so show the form before sending input.
QWindow* WindowOf(QWidget* widget) {
    QWindow* window = widget->window()->windowHandle();
    EXPECT_NE(window, nullptr) << "the window is not shown";
    return window;
}

// QTest delivers the event to the top-level window, so the point must be in that window's
// coordinates, not the widget's.
QPoint InWindow(QWidget* widget, QPoint at) {
    return widget->mapTo(widget->window(), at);
}

} // namespace

// The local date picker is passed as the sender, so a following InAgreement call uses its default,
// Source::Local.
void StartAt(TForm1& form, TDateTime local) {
    form.LocalDatePicker->setDateTime(local);
    form.DateTimeChange(form.LocalDatePicker);
}

// The half that the picker does not edit is dropped: At(2000, 1, 1, 22) on a time picker passes
// only 22:00:00.
void UserEdit(platform::DateTimePicker* picker, TDateTime edit) {
    const TMomentFields f = DecodeMoment(edit);
    if (picker->kind() == platform::DateTimePicker::Kind::Date)
        picker->userEdit(QDate(f.Year, f.Month, f.Day));
    else
        picker->userEdit(QTime(f.Hour, f.Minute, f.Second));
}

void ClickAt(QWidget* widget, QPoint at) {
    QTest::mouseClick(WindowOf(widget), Qt::LeftButton, {}, InWindow(widget, at));
}

void DoubleClickAt(QWidget* widget, QPoint at) {
    QTest::mouseDClick(WindowOf(widget), Qt::LeftButton, {}, InWindow(widget, at));
}

// Leaves the button down, so follow it with ReleaseAt.
void PressAt(QWidget* widget, QPoint at) {
    QTest::mousePress(WindowOf(widget), Qt::LeftButton, {}, InWindow(widget, at));
}

void ReleaseAt(QWidget* widget, QPoint at) {
    QTest::mouseRelease(WindowOf(widget), Qt::LeftButton, {}, InWindow(widget, at));
}

void TypeKey(QWidget* window, Qt::Key key) {
    QTest::keyClick(WindowOf(window), key);
}

// Non-blocking mode is what lets take() stop when the queue is empty instead of waiting for
// another event.
FileOpens::FileOpens(const QString& folder)
    : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    EXPECT_GE(fd_, 0) << "inotify: " << errno;
    if (fd_ >= 0) {
        EXPECT_GE(inotify_add_watch(fd_, QFile::encodeName(folder).constData(),
                                    IN_OPEN | IN_CLOSE_NOWRITE),
                  0)
            << "inotify watch on " << folder.toStdString();
    }
}

FileOpens::~FileOpens() {
    if (fd_ >= 0)
        close(fd_);
}

// Reading removes the events from the queue, so a test calls this once before an edit to discard
// the opens its setup caused.
int FileOpens::take() {
    int opens = 0;
    // The buffer is aligned for the cast to inotify_event below, and large enough for an event
    // with the longest file name.
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t length = read(fd_, buffer, sizeof buffer);
        // An empty queue makes the non-blocking read return -1, which is the normal way out.
        if (length <= 0)
            break;
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            // The closes are read but not counted: open, close, open gives 2.
            if (event->mask & IN_OPEN)
                ++opens;
            // Events vary in length: a fixed header is followed by len bytes of padded name, so
            // the step must include both.
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return opens;
}

ModalWatcher::ModalWatcher(std::function<void(QWidget*)> handle)
    : handle_(std::move(handle)) {
    // The timer also fires inside the nested event loop of a modal window, so the handler runs
    // while the test is still blocked in the click that opened it. Create the watcher before that
    // click.
    timer_.setInterval(5);
    // The timer, a member, is the context: the connection ends with the watcher.
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { poll(); });
    timer_.start();
}

void ModalWatcher::poll() {
    // The QPointer turns null if the handler destroys the window, which keeps the check after the
    // call valid.
    QPointer<QWidget> modal = QApplication::activeModalWidget();
    // Handled once the window system has activated it, as a person first meets it: until
    // then its focus is not yet given, and keys would go elsewhere.
    if (modal == nullptr || !modal->isVisible() || !modal->isActiveWindow())
        return;
    ++seen_;
    handle_(modal);
    // The window must be gone before the next tick, or it would be handled and counted again.
    if (modal != nullptr && modal->isVisible()) {
        ADD_FAILURE() << "a modal window was left open: " << modal->windowTitle().toStdString();
        modal->close();
        // A dialog may ignore close(), as a message box without an escape button does; done() ends
        // its event loop regardless.
        if (auto* dialog = qobject_cast<QDialog*>(modal.data()))
            dialog->done(0);
    }
}

} // namespace lunivar::ui::testing
