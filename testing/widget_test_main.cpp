// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The main of every widget test: one application object for the whole run, the program's
// own, so that exceptions leaving a handler reach its error display as in the program.
#include "platform/application.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Test discovery lists the cases by running the binary without the tests' environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    lunivar::platform::Application app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
