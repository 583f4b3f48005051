// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The date-time picker: one edit that shows either the date or the time of a whole
// TDateTime, which the picker keeps itself (a QDateTime could not hold the double).
#pragma once

#include "calendar/datetime.h"

#include <QWidget>

#include <stdexcept>

class QDate;
class QDateTimeEdit;
class QTime;

namespace lunivar::platform {

// Raised when a picker is given a value it cannot show; what() is the user's message.
class EDateTimeError : public std::runtime_error {
public:
    EDateTimeError();
};

class DateTimePicker : public QWidget {
    Q_OBJECT

public:
    enum class Kind { Date, Time };

    explicit DateTimePicker(Kind kind, QWidget* parent = nullptr);

    Kind kind() const { return kind_; }

    // The stored value, unchanged.
    TDateTime dateTime() const { return value_; }

    // Stores and shows a value from code; emits nothing. Throws EDateTimeError, keeping the
    // old value and display, for a value outside 0100-01-01 .. 9999-12-31 23:59:59.999 once
    // rounded to the millisecond, or not finite.
    void setDateTime(TDateTime value);

    // The user's edits, as a real edit of the fields or the drop-down calendar makes them:
    // the date kind replaces the calendar date, the time kind hour, minute and second; the
    // value is stored, then changed() is emitted once.
    void userEdit(const QDate& date);
    void userEdit(const QTime& time);

    // The edit the user types into (tests drive it with keys).
    QDateTimeEdit* edit() const { return edit_; }

    // The date kind's format: the short date format with every year field widened to four
    // digits ("M/d/yy" gives "M/d/yyyy"); quoted text is kept.
    static QString FourDigitYearFormat(const QString& format);

signals:
    // A user edit was stored.
    void changed();

private:
    static bool IsShowable(TDateTime value) noexcept;
    void display(TDateTime value);
    void storeUserValue(TDateTime value);

    Kind kind_;
    TDateTime value_ = 0.0;
    QDateTimeEdit* edit_ = nullptr;
};

} // namespace lunivar::platform
