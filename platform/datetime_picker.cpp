// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "datetime_picker.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLocale>
#include <QSignalBlocker>
#include <QTimeZone>
#include <QtGlobal>

#include <utility>

namespace lunivar::platform {

namespace {

// The time kind's edit shows no date; it keeps this one so that its range never moves.
constexpr int kTimeEditYear = 2000;

// Tab leaves the picker for the next control, as in any other control of the window;
// QDateTimeEdit would use it to move between its own fields (the arrow keys do that).
class FieldEdit : public QDateTimeEdit {
public:
    using QDateTimeEdit::QDateTimeEdit;

protected:
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};

} // namespace

DateTimePicker::DateTimePicker(Kind kind, QWidget* parent)
    : QWidget(parent)
    , kind_(kind)
    , edit_(new FieldEdit(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit_);
    setFocusProxy(edit_);
    setFocusPolicy(edit_->focusPolicy());

    // Wall-clock fields as they are: in the local zone Qt would move a time in a
    // daylight-saving gap (02:30 on a spring-forward day) to another hour. Qt 6.7 takes the
    // zone itself and deprecates setTimeSpec; Qt 6.4 has only setTimeSpec.
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
    edit_->setTimeZone(QTimeZone::utc());
#else
    edit_->setTimeSpec(Qt::UTC);
#endif
    if (kind_ == Kind::Date) {
        edit_->setDisplayFormat(
            FourDigitYearFormat(QLocale::system().dateFormat(QLocale::ShortFormat)));
        edit_->setDateTimeRange(
            QDateTime(QDate(kPickerFirstYear, 1, 1), QTime(0, 0), QTimeZone::utc()),
            QDateTime(QDate(kPickerLastYear, 12, 31), QTime(23, 59, 59, 999), QTimeZone::utc()));
        edit_->setCalendarPopup(true);
        connect(edit_, &QDateTimeEdit::dateChanged, this,
                qOverload<const QDate&>(&DateTimePicker::userEdit));
    } else {
        // With no date section Qt pins the edit's date range to its current date and keeps
        // the time range it had, the default range's times converted to UTC (in New York,
        // 04:56:02 to 04:59:59): give it one whole day in UTC first.
        const QDate day(kTimeEditYear, 1, 1);
        edit_->setDateTimeRange(QDateTime(day, QTime(0, 0), QTimeZone::utc()),
                                QDateTime(day, QTime(23, 59, 59, 999), QTimeZone::utc()));
        edit_->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        edit_->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        connect(edit_, &QDateTimeEdit::timeChanged, this,
                qOverload<const QTime&>(&DateTimePicker::userEdit));
    }
    display(value_);
}

void DateTimePicker::setDateTime(TDateTime value) {
    if (!PickerCanShow(value))
        throw EDateTimeError();
    previous_ = std::exchange(value_, value);
    display(value_);
}

void DateTimePicker::revert() {
    value_ = previous_;
    display(value_);
}

void DateTimePicker::userEdit(const QDate& date) {
    // The picked day with the time of day shown, encoded again like a time edit: the sum of
    // the day and the held time part would land on the next day for a value within half a
    // millisecond below midnight, which shows as 00:00:00.000 of that next day.
    const TMomentFields old = DecodeMoment(value_);
    storeUserValue(EncodeMoment(
        static_cast<std::uint16_t>(date.year()), static_cast<std::uint16_t>(date.month()),
        static_cast<std::uint16_t>(date.day()), old.Hour, old.Minute, old.Second, old.MilliSecond));
}

void DateTimePicker::userEdit(const QTime& time) {
    // The shown date and the held milliseconds with the new hour, minute and second: the
    // fields the user saw, encoded again, so the date cannot slip when the value lies
    // within half a millisecond below midnight.
    const TMomentFields old = DecodeMoment(value_);
    storeUserValue(EncodeMoment(old.Year, old.Month, old.Day,
                                static_cast<std::uint16_t>(time.hour()),
                                static_cast<std::uint16_t>(time.minute()),
                                static_cast<std::uint16_t>(time.second()), old.MilliSecond));
}

QString DateTimePicker::FourDigitYearFormat(const QString& format) {
    QString result;
    result.reserve(format.size() + 2);
    bool quoted = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            result += c;
            ++i;
        } else if (!quoted && c == QLatin1Char('y')) {
            qsizetype end = i;
            while (end < format.size() && format[end] == QLatin1Char('y'))
                ++end;
            result += QStringLiteral("yyyy");
            i = end;
        } else {
            result += c;
            ++i;
        }
    }
    return result;
}

void DateTimePicker::display(TDateTime value) {
    const TMomentFields f = DecodeMoment(value);
    const QSignalBlocker blocker(edit_);
    if (kind_ == Kind::Date) {
        const QDate date(f.Year, f.Month, f.Day);
        if (edit_->date() != date)
            edit_->setDate(date);
    } else {
        const QTime time(f.Hour, f.Minute, f.Second);
        if (edit_->time() != time)
            edit_->setTime(time);
    }
}

void DateTimePicker::storeUserValue(TDateTime value) {
    previous_ = std::exchange(value_, value);
    // Normally the edit already shows these fields and is left alone while the user types.
    if (PickerCanShow(value_))
        display(value_);
    emit changed();
}

} // namespace lunivar::platform
