// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "widget_helpers.h"

#include <QScrollBar>
#include <QStyleOptionSlider>

namespace lunivar::test_support {

namespace {

// The style option the bar paints with, filled by the bar itself: initStyleOption is
// protected, and a copy of its logic here would miss whatever a later Qt adds to it.
struct OptionOf : QScrollBar {
    static QStyleOptionSlider of(const QScrollBar* bar) {
        QStyleOptionSlider option;
        (bar->*&OptionOf::initStyleOption)(&option);
        return option;
    }
};

} // namespace

QPoint ArrowCentre(const QScrollBar* bar, QStyle::SubControl arrow) {
    const QStyleOptionSlider option = OptionOf::of(bar);
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, arrow, bar).center();
}

} // namespace lunivar::test_support
