// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/about_box.h"

#include "platform/label.h"
#include "platform/panel.h"
#include "platform/placement.h"
#include "ui/look.h"
#include "ui/product.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace lunivar::ui {

// Builds a fixed-size modal box, with an icon and labels on a black panel and an OK button below,
// and keeps the shared instance in a global pointer. EnsureAboutBox creates that instance when the
// pointer is null, and the destructor nulls it, so a later call builds a new box instead of
// returning a dangling one. showModalOver places the box once, then blocks in exec() until the box
// is closed.
TAboutBox* AboutBox = nullptr;

using namespace look;

// CustomizeWindowHint switches off the default title-bar hints and only the title is asked for
// again, so the window requests no close button.
TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(kClientWidth, kClientHeight);
    setFont(SansSerif());
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, kBlack);
    setPalette(p);

    Panel1 = new platform::Panel(this);
    Panel1->setGeometry(2, 3, 214, 193);
    Panel1->setColor(kBlack);
    Panel1->setBevels(platform::Panel::Bevel::Lowered, platform::Panel::Bevel::Raised, 1);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setGeometry(8, 8, 33, 33);
    ProgramIcon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ProgramIcon->setPixmap(QPixmap(QStringLiteral(":/lunivar.png")));

    const QFont sansSerif = SansSerif();
    const QFont arial = Arial();
    // The short lines are sized to their texts.
    ProductName = CreateLabel(Panel1, ui::ProductName(), {48, 8, 0, 0}, sansSerif, kWhite, kBlack);
    Version = CreateLabel(Panel1, VersionText(), {48, 24, 0, 0}, sansSerif, kWhite, kBlack);
    Copyright = CreateLabel(Panel1, QStringLiteral("Written by the Lunivar developers"),
                            {8, 48, 0, 0}, sansSerif, kWhite, kBlack);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setGeometry(2, 202, 214, 21);
    OKButton->setFont(Arial(true));
    // The default button is what QDialog clicks when Enter is pressed, which is why keyPressEvent
    // must pass other keys on.
    OKButton->setDefault(true);
    // done() ends the exec() in showModalOver and hides the box without deleting it, so the next
    // showing reuses it with its position.
    connect(OKButton, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });

    Comments = CreateLabel(Panel1,
                           QStringLiteral("This simple tool shows the Julian Date, Day of Year and "
                                          "Moon Phase (good to about a half day) for user "
                                          "specified dates/times."),
                           {8, 68, 201, 57}, arial, kAqua, kBlack);
    Label1 = CreateLabel(Panel1,
                         QStringLiteral("Daylight Saving Time calculated for US Time Zones only."),
                         {8, 130, 201, 60}, arial, kAqua, kBlack);
    // Runs after Comments and Label1 are built, as it dereferences all five pointers.
    for (platform::Label* label : {ProductName, Version, Copyright, Comments, Label1})
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Comments->setWordWrap(true);
    Label1->setWordWrap(true);
}

TAboutBox::~TAboutBox() {
    // A box constructed directly, not through EnsureAboutBox, must not clear the pointer to the
    // shared one.
    if (AboutBox == this)
        AboutBox = nullptr;
}

int TAboutBox::showModalOver(const QWidget* owner) {
    // Without an owner nothing is moved and placed_ stays false, so a later call with an owner
    // still centres the box.
    if (!placed_ && owner) {
        placed_ = true;
        move(platform::CentredOver(owner->frameGeometry(), platform::FramedSize(*this, owner)));
    }
    OKButton->setFocus();
    return exec();
}

void TAboutBox::keyPressEvent(QKeyEvent* event) {
    // No cancel button: Escape does not close the box.
    if (event->key() == Qt::Key_Escape) {
        // QDialog's own handler would call reject() for Escape, so the key is consumed before
        // reaching it.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

TAboutBox* EnsureAboutBox(QWidget* owner) {
    // The owner counts only when a box is built; a later call with another owner gets the existing
    // box under its first parent.
    if (!AboutBox)
        AboutBox = new TAboutBox(owner);
    return AboutBox;
}

} // namespace lunivar::ui
