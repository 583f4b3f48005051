// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A main window in a scratch working directory that holds a copy of the Moon pictures;
// error boxes are captured instead of shown.
#pragma once

#include "ui/about_box.h"
#include "ui/display_state.h"
#include "ui/form1.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace lunivar::ui::testing {

class FormFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Shows the window and waits for its first activation (which runs FormActivate).
    void showAndActivate();

    // Writes a file into the scratch directory (creating folders).
    void writeFile(const QString& relativePath, const QByteArray& bytes);
    void removeImages();

    QTemporaryDir workDir_;
    QString previousDir_;
    std::unique_ptr<TForm1> form_;
    std::unique_ptr<TAboutBox> about_;
    QStringList errors_;
};

// The source tree's Moon pictures.
QString SourceImagesDir();

// Puts a moment in all four pickers (as if synchronised with a zero offset) and runs the
// display part of the change cycle.
void ShowMoment(TForm1& form, TDateTime utc, TDateTime local);

} // namespace lunivar::ui::testing
