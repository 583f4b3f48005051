// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's construction: every control at its place, with its looks and bindings.
#include "ui/form1.h"

#include "platform/application.h"
#include "platform/datetime_picker.h"
#include "platform/group_box.h"
#include "platform/label.h"
#include "platform/panel.h"
#include "platform/picture/picture.h"
#include "platform/picture_box.h"
#include "platform/placement.h"
#include "platform/step_bar.h"
#include "ui/look.h"
#include "ui/product.h"

#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

#include <initializer_list>
#include <utility>

namespace lunivar::ui {

// Builds the main window and routes its events to the handlers. The constructor sets the window's
// own looks and reads the regional settings, then creates the rows, the tab order, the accessible
// names and the bindings; the last three use the control pointers that createRows fills, so they
// must follow it. Controls are placed in pixels relative to their parent, which also owns them
// through Qt. Signals reach the handlers through one guarded binding, and the first activation of
// the window runs FormActivate once.
TForm1* Form1 = nullptr;

namespace {

using namespace look;

// The default colour is an invalid QColor, which stands for "none given": the panel then keeps the
// colour it was constructed with.
platform::Panel* CreatePanel(QWidget* parent, const QRect& geometry,
                             const QColor& color = QColor()) {
    auto* panel = new platform::Panel(parent);
    panel->setGeometry(geometry);
    if (color.isValid())
        panel->setColor(color);
    return panel;
}

// The starting value counts days from 1899-12-30: 37773 is 2003-06-01, and 0.6663220255 of 86400
// seconds is 57570.223 seconds, or 15:59:30.223. It is set before bindEvents connects the picker,
// so it starts no DateTimeChange.
platform::DateTimePicker* CreatePicker(QWidget* parent, platform::DateTimePicker::Kind kind,
                                       const QRect& geometry) {
    auto* picker = new platform::DateTimePicker(kind, parent);
    picker->setGeometry(geometry);
    picker->setFont(SansSerif());
    // A fixed moment, 2003-06-01 15:59:30.223, until the first activation shows the current
    // time.
    picker->setDateTime(37773.6663220255);
    return picker;
}

QPushButton* CreateButton(QWidget* parent, const QString& text, const QRect& geometry,
                          const QString& hint = QString()) {
    auto* button = new QPushButton(text, parent);
    button->setGeometry(geometry);
    button->setFont(SansSerif(true));
    button->setAutoDefault(false); // the window has no default button
    // An empty hint means that Qt shows no tooltip; the "Today / Now" button is made that way.
    button->setToolTip(hint);
    return button;
}

// Both bars share this geometry, x 4 to 193 in their panel. The buttons laid over them cover x 23
// to 175, which leaves 19 pixels free on the left and 18 on the right for the arrows; move a bar
// or its buttons only together.
platform::StepBar* CreateStepBar(QWidget* parent, const QString& hint) {
    auto* bar = new platform::StepBar(parent);
    bar->setGeometry(4, 5, 190, 21);
    bar->setToolTip(hint);
    return bar;
}

} // namespace

// CustomizeWindowHint turns off the default title bar set, so only the hints listed here apply:
// there is no maximize button, in keeping with the fixed size below.
TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(ProgramTitle());
    setFixedSize(kClientWidth, kClientHeight);
    setFont(SansSerif());
    setAutoFillBackground(true);
    QPalette p = palette();
    // Only the Window role changes. The colour stays visible as a 4-pixel border, as MainPanel
    // covers 205 by 293 of the 213 by 301 pixels from (4, 4), and the Button role that MainPanel
    // takes its colour from is untouched.
    p.setColor(QPalette::Window, kFuchsia);
    setPalette(p);

    // GetMoonPhase takes the decimal separator of the Julian Date text from here, so this must be
    // filled before the first activation; event() renews it when the locale changes.
    regional_ = platform::RegionalSettings::FromSystem();
    createRows();
    setUpTabOrder();
    setAccessibleNames();
    bindEvents();
}

// The rows stack without gaps inside MainPanel: tops at 4, 54, 104, 134 and 164 with heights 50,
// 50, 30, 30 and 125, ending at 289 and leaving 4 of its 293 pixels. A change of one height shifts
// every row below it. The lunation row sits above the display although it is created after it;
// they do not overlap, so that order does not affect what covers what.
void TForm1::createRows() {
    MainPanel = CreatePanel(this, {4, 4, 205, 293}, palette().color(QPalette::Button));
    MainPanel->setObjectName(QStringLiteral("MainPanel"));
    createUtcRow();
    createLocalRow();
    createDayRow();
    createDisplay();
    createLunationRow();
}

void TForm1::createUtcRow() {
    Panel3 = CreatePanel(MainPanel, {4, 4, 197, 50});
    UTCDateTimeGroupBox = new platform::GroupBox(QStringLiteral("UTC Date/Time"), Panel3);
    UTCDateTimeGroupBox->setGeometry(4, 4, 189, 40);
    UTCDateTimeGroupBox->setFont(ArialNarrowBold());
    UTCDatePicker =
        CreatePicker(UTCDateTimeGroupBox, platform::DateTimePicker::Kind::Date, {9, 15, 90, 21});
    UTCTimePicker =
        CreatePicker(UTCDateTimeGroupBox, platform::DateTimePicker::Kind::Time, {105, 15, 75, 21});
}

void TForm1::createLocalRow() {
    DateTimePanel = CreatePanel(MainPanel, {4, 54, 197, 50});
    LocalDateTimeGroupBox =
        new platform::GroupBox(QStringLiteral("Local Date/Time"), DateTimePanel);
    LocalDateTimeGroupBox->setGeometry(4, 4, 189, 40);
    LocalDateTimeGroupBox->setFont(ArialNarrowBold());
    // On the group box's top edge, right of its caption, hiding the frame line under it.
    DSTLabel = CreateLabel(LocalDateTimeGroupBox, QStringLiteral("DST"), {104, 0, 73, 15},
                           ArialNarrowBold(), palette().color(QPalette::WindowText),
                           palette().color(QPalette::Button));
    // The pickers start at y 15, just below the 15 rows of the DST label, so the label covers the
    // frame line but no part of a picker.
    LocalDatePicker =
        CreatePicker(LocalDateTimeGroupBox, platform::DateTimePicker::Kind::Date, {9, 15, 90, 21});
    LocalTimePicker = CreatePicker(LocalDateTimeGroupBox, platform::DateTimePicker::Kind::Time,
                                   {105, 15, 75, 21});
}

void TForm1::createDayRow() {
    Panel4 = CreatePanel(MainPanel, {4, 104, 197, 30});
    // Created first, so the button lies over the bar's middle and only its arrows show.
    DayScrollBar = CreateStepBar(Panel4, QStringLiteral("<Dec  Inc>"));
    // Qt stacks a later sibling above an earlier one, which is what puts the button on top of the
    // bar.
    NowButton = CreateButton(Panel4, QStringLiteral("Today / Now"), {23, 5, 153, 21});
}

void TForm1::createDisplay() {
    DisplayPanel = CreatePanel(MainPanel, {4, 164, 197, 125}, kBlack);
    const QString basedOnUtc = QStringLiteral("Based on UTC");
    const QString basedOnLocal = QStringLiteral("Based on Local Time");
    JDTitleLabel = CreateLabel(DisplayPanel, QStringLiteral("Julian Date: "), {15, 23, 80, 13},
                               Arial(true), kAqua, kBlack, basedOnUtc);
    DOYTitleLabel = CreateLabel(DisplayPanel, QStringLiteral("Day Of Year:"), {14, 63, 80, 13},
                                Arial(true), kAqua, kBlack, basedOnLocal);
    // This text and the "DOY" and "Phase" below only hold the place until GetMoonPhase and
    // UpdateDisplay set the real values.
    JDValueLabel = CreateLabel(DisplayPanel, QStringLiteral("JDValueLabel"), {15, 39, 80, 13},
                               Arial(true), kWhite, kBlack, basedOnUtc);
    DOYValueLabel = CreateLabel(DisplayPanel, QStringLiteral("DOY"), {29, 79, 50, 13}, Arial(true),
                                kWhite, kBlack, basedOnLocal);

    MoonImage = new platform::PictureBox(DisplayPanel);
    // Must precede the loading below, which passes MoonImage->size(), here 100 by 100, to the JPEG
    // loader.
    MoonImage->setGeometry(92, 5, 100, 100);
    MoonImage->setToolTip(QStringLiteral("Moon pictures rendered by the Lunivar image generator"));
    QFile initial(QStringLiteral(":/initial_moon.jpg"));
    // When the resource cannot be opened the box just starts without this picture; GetMoonPhase
    // loads the one for the current phase later.
    if (initial.open(QIODevice::ReadOnly))
        MoonImage->setPicture(
            platform::JpegPicture::LoadFromMemory(initial.readAll(), MoonImage->size()));

    // Opaque and created after the picture: it hides the picture's bottom 8 rows.
    PhaseLabel = CreateLabel(DisplayPanel, QStringLiteral("Phase"), {100, 97, 93, 13},
                             ArialNarrowBold(), kAqua, kBlack, QStringLiteral("Percent of Cycle"));
    AboutLabel = CreateLabel(DisplayPanel, QStringLiteral("About"), {10, 105, 30, 15},
                             ArialNarrowBold(9), kRed, kBlack);
    AboutLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TForm1::createLunationRow() {
    Panel1 = CreatePanel(MainPanel, {4, 134, 197, 30});
    // Created before the two buttons so that they lie over it. They meet at x 99, where a single
    // column of the bar stays uncovered.
    MoonScrollBar = CreateStepBar(Panel1, QStringLiteral("<Prev  Next>"));
    NewMoonButton =
        CreateButton(Panel1, QStringLiteral("New Moon"), {23, 5, 76, 21},
                     QStringLiteral("Click for new moon, then use <> for previous/next"));
    FullMoonButton =
        CreateButton(Panel1, QStringLiteral("Full Moon"), {100, 5, 76, 21},
                     QStringLiteral("Click for full moon, then use <> for previous/next"));
}

void TForm1::setUpTabOrder() {
    QWidget* const order[] = {UTCDatePicker,   UTCTimePicker, LocalDatePicker,
                              LocalTimePicker, NowButton,     DayScrollBar,
                              NewMoonButton,   MoonScrollBar, FullMoonButton};
    // Links each control to the next, eight links for nine controls. The order is explicit because
    // creation order differs: MoonScrollBar is created before both buttons but is reached between
    // them.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
    // Nothing else on the window takes the focus.
    for (QWidget* w : std::initializer_list<QWidget*>{MainPanel, Panel3, DateTimePanel, Panel4,
                                                      DisplayPanel, Panel1, UTCDateTimeGroupBox,
                                                      LocalDateTimeGroupBox, MoonImage})
        w->setFocusPolicy(Qt::NoFocus);
}

// The push buttons are in neither table, as Qt uses a button's text as its accessible name when
// none is set.
void TForm1::setAccessibleNames() {
    // Screen readers announce a label's accessible name instead of its text, so the labels
    // whose text is the information keep no name (their name is their live text) and say
    // what they show in their description.
    const std::pair<QWidget*, const char*> named[] = {
        {UTCDatePicker, "UTC date"},
        {UTCTimePicker, "UTC time"},
        {LocalDatePicker, "Local date"},
        {LocalTimePicker, "Local time"},
        {DayScrollBar, "Step one day back or forward"},
        {MoonScrollBar, "Step one lunation back or forward"},
        {MoonImage, "Picture of the Moon's phase"},
    };
    for (const auto& [widget, name] : named)
        widget->setAccessibleName(QString::fromLatin1(name));
    const std::pair<QWidget*, const char*> described[] = {
        {JDValueLabel, "Julian Date, from UTC"},
        {DOYValueLabel, "Day of the year, from local time"},
        {PhaseLabel, "Phase of the Moon"},
        {DSTLabel, "Daylight-saving state of the local time"},
    };
    for (const auto& [widget, description] : described)
        widget->setAccessibleDescription(QString::fromLatin1(description));
}

void TForm1::bindEvents() {
    using platform::Application;
    using platform::DateTimePicker;
    // Every handler is guarded: its failure goes to the error box without unwinding
    // through Qt's frames.
    const auto bind = [this](auto* sender, auto signal, void (TForm1::*handler)(QObject*)) {
        // The handler is told which control raised the event, so the four pickers can share
        // DateTimeChange. With the window as context object, Qt drops the connection when the
        // window is destroyed.
        connect(sender, signal, this,
                Application::Guarded([this, sender, handler] { (this->*handler)(sender); }));
    };
    for (DateTimePicker* picker : {UTCDatePicker, UTCTimePicker, LocalDatePicker, LocalTimePicker})
        bind(picker, &DateTimePicker::changed, &TForm1::DateTimeChange);
    bind(NowButton, &QPushButton::clicked, &TForm1::NowButtonClick);
    bind(DayScrollBar, &platform::StepBar::valueChanged, &TForm1::DayScrollBarChange);
    bind(MoonScrollBar, &platform::StepBar::valueChanged, &TForm1::MoonScrollBarChange);
    bind(NewMoonButton, &QPushButton::clicked, &TForm1::NewMoonButtonClick);
    bind(FullMoonButton, &QPushButton::clicked, &TForm1::FullMoonButtonClick);
    bind(LocalDateTimeGroupBox, &platform::GroupBox::doubleClicked,
         &TForm1::LocalDateTimeGroupBoxDblClick);
    bind(AboutLabel, &platform::Label::clicked, &TForm1::AboutLabelClick);
}

// The centre is that of the whole desktop, not of one screen: two 1920 by 1080 screens side by
// side give an area 3840 wide, with its centre at x 1920, where they meet. Without a screen the
// window is not moved.
void TForm1::placeCentred() {
    // Over the desktop that spans all screens.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(platform::CentredOver(screen->virtualGeometry(), platform::FramedSize(*this)));
}

// QWidget handles the event first and its answer is returned unchanged; the work added here never
// alters whether the event counts as handled.
bool TForm1::event(QEvent* e) {
    const bool handled = QWidget::event(e);
    // Only the settings are renewed; the Julian Date already shown gets the new separator at the
    // next GetMoonPhase.
    if (e->type() == QEvent::LocaleChange)
        regional_ = platform::RegionalSettings::FromSystem();
    if (e->type() == QEvent::WindowActivate && !activated_) {
        // Set before the handler runs, so an activation that arrives meanwhile, or after an error
        // box closes, does not run it again.
        activated_ = true; // once per run, also when the handler fails
        UTCDatePicker->setFocus(Qt::ActiveWindowFocusReason);
        // Guarded returns a callable, and the trailing parentheses run it at once. A failure in
        // FormActivate thus stays out of Qt's event dispatch, as with the bound handlers.
        platform::Application::Guarded([this] { FormActivate(this); })();
    }
    return handled;
}

} // namespace lunivar::ui
