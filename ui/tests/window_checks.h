// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What the synchronisation, stepping and dialog tests share: the pickers' agreement, real
// input at a widget's pixels, a count of picture reads and a hand for modal windows.
#pragma once

#include "calendar/datetime.h"
#include "testing/moments.h"
#include "testing/widget_helpers.h"
#include "ui/form1.h"

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStyle>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace lunivar::platform {
class DateTimePicker;
class StepBar;
} // namespace lunivar::platform

namespace lunivar::ui::testing {

// Which pair of pickers the last change came from: the other pair is computed from it.
enum class Source { Local, Utc };

// Both local pickers hold one value L, both UTC pickers one value U, U = LocalToUTC(L) (or
// L = UTCToLocal(U) after a UTC edit) with the offset in force, the label tells that
// offset, both bars rest at 0, and the display shows the Julian Date of U and the day of
// year of L.
::testing::AssertionResult InAgreement(const TForm1& form, Source source = Source::Local);

// Everything the window shows of the chosen moment, one line per control: the four pickers'
// values and texts, the labels, the picture and the bars. Two calls compare as strings, so
// a difference names the control.
std::string WhatIsShown(const TForm1& form);

using test_support::At;

// "2010-03-14 12:00:00.000", for messages and comparisons of whole fields.
std::string Text(TDateTime value);

// Puts a local date-time into the window as "Today / Now" does: assigned to the local date
// picker, then one change cycle. (A user edit of the time keeps the milliseconds held, so
// it cannot give an exact starting moment.)
void StartAt(TForm1& form, TDateTime local);

// One user edit of a picker: the date of `edit` for a date picker, its time for a time one.
void UserEdit(platform::DateTimePicker* picker, TDateTime edit);

// Real mouse input through the window that holds the widget, at a point of the widget: the
// click lands on whatever the window shows there.
void ClickAt(QWidget* widget, QPoint at);
void DoubleClickAt(QWidget* widget, QPoint at);
void PressAt(QWidget* widget, QPoint at);
void ReleaseAt(QWidget* widget, QPoint at);

// A key typed into the window that holds the widget; it goes to the focused control.
void TypeKey(QWidget* window, Qt::Key key);

using test_support::ArrowCentre;

// Counts the opens of files in a folder (inotify), that is the picture loads. Closes are
// watched too: inotify merges an event with an identical one still unread, so two opens
// of one file in a row would count once.
class FileOpens {
public:
    explicit FileOpens(const QString& folder);
    ~FileOpens();
    FileOpens(const FileOpens&) = delete;
    FileOpens& operator=(const FileOpens&) = delete;

    // The opens since the last call.
    int take();

private:
    int fd_ = -1;
};

// Hands every modal window that opens while it lives to `handle`, which is expected to
// close it; one it leaves open is closed (and reported) so that a test cannot hang.
class ModalWatcher {
public:
    explicit ModalWatcher(std::function<void(QWidget*)> handle);
    int seen() const { return seen_; }

private:
    void poll();

    std::function<void(QWidget*)> handle_;
    QTimer timer_;
    int seen_ = 0;
};

} // namespace lunivar::ui::testing
