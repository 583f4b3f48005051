// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Runs under a German locale: the Julian Date takes the user's decimal comma.
#include "form_fixture.h"

#include "platform/label.h"

namespace lunivar::ui::testing {
namespace {

using CommaLocaleTest = FormFixture;

TEST_F(CommaLocaleTest, JulianDateUsesTheRegionalDecimalSeparator) {
    const TDateTime utc = EncodeMoment(2000, 1, 1, 12, 0, 0, 0);
    ShowMoment(*form_, utc, utc);
    EXPECT_EQ(form_->JDValueLabel->text(), "2451545,0000");
}

} // namespace
} // namespace lunivar::ui::testing
