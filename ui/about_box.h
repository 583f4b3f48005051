// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The about box: the program icon, name, version, a credit and what the tool does.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace lunivar::platform {
class Label;
class Panel;
} // namespace lunivar::platform

namespace lunivar::ui {

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 217;
    static constexpr int kClientHeight = 226;

    explicit TAboutBox(QWidget* parent = nullptr);
    ~TAboutBox() override;

    platform::Panel* Panel1 = nullptr;
    QLabel* ProgramIcon = nullptr;
    platform::Label* ProductName = nullptr;
    platform::Label* Version = nullptr;
    platform::Label* Copyright = nullptr;
    QPushButton* OKButton = nullptr;
    platform::Label* Comments = nullptr;
    platform::Label* Label1 = nullptr;

    // Shows the box modally: centred over `owner` the first time, where the user left it
    // afterwards. Returns when OK has closed it.
    int showModalOver(const QWidget* owner);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool placed_ = false;
};

// The one about box; cleared when that box is destroyed.
extern TAboutBox* AboutBox;

// Gives AboutBox, first building it, hidden, over `owner` (which then owns it) when there is
// none. The program builds it when "About" is first clicked, not at start-up: it is hidden
// until then, so nothing on the way to the complete window needs it, and what it shows does
// not depend on when it was built.
TAboutBox* EnsureAboutBox(QWidget* owner);

} // namespace lunivar::ui
