// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: the local and UTC pickers, the two step rows and the display.
#pragma once

#include "calendar/datetime.h"
#include "model/display_values.h"
#include "platform/regional_settings.h"

#include <QWidget>

class QObject;
class QPushButton;

namespace lunivar::platform {
class DateTimePicker;
class GroupBox;
class Label;
class Panel;
class PictureBox;
class StepBar;
} // namespace lunivar::platform

namespace lunivar::model {
struct ChangeOutcome;
}

namespace lunivar::ui {

using model::ChangeOutcome;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 213;
    static constexpr int kClientHeight = 301;

    explicit TForm1(QWidget* parent = nullptr);

    // Centres the window on the desktop (the area spanning all screens), not below 0.
    void placeCentred();

    // Controls, in the order of the window's layout.
    platform::Panel* MainPanel = nullptr;
    platform::Panel* Panel3 = nullptr;
    platform::Panel* DateTimePanel = nullptr;
    platform::GroupBox* LocalDateTimeGroupBox = nullptr;
    platform::DateTimePicker* LocalDatePicker = nullptr;
    platform::DateTimePicker* LocalTimePicker = nullptr;
    platform::Panel* Panel4 = nullptr;
    QPushButton* NowButton = nullptr;
    platform::Panel* DisplayPanel = nullptr;
    platform::Label* JDTitleLabel = nullptr;
    platform::Label* DOYTitleLabel = nullptr;
    platform::Label* JDValueLabel = nullptr;
    platform::Label* DOYValueLabel = nullptr;
    platform::PictureBox* MoonImage = nullptr;
    platform::Label* PhaseLabel = nullptr;
    platform::GroupBox* UTCDateTimeGroupBox = nullptr;
    platform::DateTimePicker* UTCDatePicker = nullptr;
    platform::DateTimePicker* UTCTimePicker = nullptr;
    platform::Panel* Panel1 = nullptr;
    QPushButton* NewMoonButton = nullptr;
    platform::StepBar* MoonScrollBar = nullptr;
    QPushButton* FullMoonButton = nullptr;
    platform::StepBar* DayScrollBar = nullptr;
    platform::Label* AboutLabel = nullptr;
    platform::Label* DSTLabel = nullptr;

    // Handlers and the methods they call. The handlers take the object that raised the
    // event; GetMoonPhase and UpdateDisplay take the sender of the handler that calls
    // them; CheckDSTOffset takes the change cycle's outcome, which it shows and keeps.
    void FormActivate(QObject* Sender);
    void UpdateDisplay(QObject* Sender);
    void NowButtonClick(QObject* Sender);
    void GetMoonPhase(QObject* Sender);
    void DateTimeChange(QObject* Sender);
    void DayScrollBarChange(QObject* Sender);
    void NewMoonButtonClick(QObject* Sender);
    void FullMoonButtonClick(QObject* Sender);
    void MoonScrollBarChange(QObject* Sender);
    void AboutLabelClick(QObject* Sender);
    void CheckDSTOffset(const ChangeOutcome& outcome);
    void LocalDateTimeGroupBoxDblClick(QObject* Sender);

protected:
    bool event(QEvent* event) override;

private:
    void createRows();
    void createUtcRow();
    void createLocalRow();
    void createDayRow();
    void createLunationRow();
    void createDisplay();
    void setUpTabOrder();
    void setAccessibleNames();
    void bindEvents();

    // Steps the local date-time by an amount of days and runs the change cycle.
    void stepLocalDateTime(long double amount);

    // The change cycle for a new value of one picker: every picker, the indicator, both
    // bars and the display, or, when a value cannot be shown, nothing (EDateTimeError).
    void runChangeCycle(platform::DateTimePicker* Sender, TDateTime value);
    // Both bars back to 0, running the handler of one that was off 0.
    void resetStepBars();
    // Both bars back to 0 without a step.
    void restStepBars();

    platform::RegionalSettings regional_;
    bool activated_ = false;
    // The update in progress: GetMoonPhase computes it whole, and it and UpdateDisplay
    // assign it step by step.
    model::DisplayValues displayInProgress_;
};

extern TForm1* Form1;

} // namespace lunivar::ui
