// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "form_fixture.h"

#include "calendar/moon.h"
#include "platform/application.h"
#include "platform/datetime_picker.h"
#include "ui/product.h"

#include <QFile>
#include <QTest>

namespace lunivar::ui::testing {

QString SourceImagesDir() {
    return QStringLiteral(LUNIVAR_SOURCE_DIR "/images");
}

// Exceptions from the display update pass through to the caller, which the tests of bad pictures
// rely on.
void ShowMoment(TForm1& form, TDateTime utc, TDateTime local) {
    form.UTCDatePicker->setDateTime(utc);
    form.UTCTimePicker->setDateTime(utc);
    form.LocalDatePicker->setDateTime(local);
    form.LocalTimePicker->setDateTime(local);
    // SetUp leaves a default TDisplayState and tests may call this on a window never activated, so
    // the epoch is supplied here.
    DisplayState.MoonEpoch = MoonEpoch;
    form.GetMoonPhase(form.LocalDatePicker);
}

void FormFixture::SetUp() {
    ASSERT_TRUE(workDir_.isValid());
    const QDir source(SourceImagesDir());
    QDir(workDir_.path()).mkdir(QStringLiteral("images"));
    for (const QString& name : source.entryList({QStringLiteral("*.jpg")}, QDir::Files))
        ASSERT_TRUE(QFile::copy(source.filePath(name), workDir_.filePath("images/" + name)));
    // Remembered before the change, for TearDown to restore. Picture paths are relative, so the
    // scratch directory must be current before the window looks for one.
    previousDir_ = QDir::currentPath();
    QDir::setCurrent(workDir_.path());

    // DisplayState is global and would otherwise carry values over from the previous test.
    DisplayState = TDisplayState{};
    platform::Application::SetTitle(ProgramTitle()); // as the program's main does
    errors_.clear();
    // The presenter captures this fixture, so TearDown has to remove it before the fixture is
    // gone.
    platform::Application::SetErrorPresenter([this](const QString& text) { errors_.append(text); });
    form_ = std::make_unique<TForm1>();
    Form1 = form_.get();
    about_ = std::make_unique<TAboutBox>(form_.get());
    AboutBox = about_.get();
}

void FormFixture::TearDown() {
    // The box goes before the window it was built with: a Qt parent deletes its children, and
    // about_ would then delete the box again.
    about_.reset();
    form_.reset();
    AboutBox = nullptr;
    Form1 = nullptr;
    platform::Application::SetErrorPresenter({});
    // Leaves the scratch directory before workDir_ removes it.
    QDir::setCurrent(previousDir_);
}

void FormFixture::showAndActivate() {
    form_->show();
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
}

void FormFixture::writeFile(const QString& relativePath, const QByteArray& bytes) {
    const QString path = workDir_.filePath(relativePath);
    // Makes missing folders and accepts existing ones, so a file can be written even after
    // removeImages().
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

void FormFixture::removeImages() {
    QDir(workDir_.filePath(QStringLiteral("images"))).removeRecursively();
}

} // namespace lunivar::ui::testing
