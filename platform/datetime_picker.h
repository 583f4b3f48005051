// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The date-time picker: one edit that shows either the date or the time of a whole
// TDateTime, which the picker keeps itself (a QDateTime could not hold the double).
#pragma once

#include "calendar/datetime.h"
#include "platform/picker_range.h"

#include <QWidget>

class QDate;
class QDateTimeEdit;
class QTime;

namespace lunivar::platform {

class DateTimePicker : public QWidget {
    Q_OBJECT

public:
    enum class Kind { Date, Time };

    explicit DateTimePicker(Kind kind, QWidget* parent = nullptr);

    Kind kind() const { return kind_; }

    // The stored value, unchanged.
    TDateTime dateTime() const { return value_; }

    // Stores and shows a value from code; emits nothing. Throws EDateTimeError, keeping the
    // old value and display, for a value that PickerCanShow refuses.
    void setDateTime(TDateTime value);

    // Puts back and shows the value held before the last store, a user edit or an
    // assignment; emits nothing. A change that cannot be carried through undoes its edit.
    void revert();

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
    void display(TDateTime value);
    void storeUserValue(TDateTime value);

    Kind kind_;
    TDateTime value_ = 0.0;
    TDateTime previous_ = 0.0;
    QDateTimeEdit* edit_ = nullptr;
};

} // namespace lunivar::platform
