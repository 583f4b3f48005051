// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's update cycle on the offscreen platform: one change cycle, one day step
// (two cycles), and the picture load that each cycle makes.
#include "platform/application.h"
#include "platform/datetime_picker.h"
#include "platform/picture/picture.h"
#include "platform/step_bar.h"
#include "ui/about_box.h"
#include "ui/form1.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using lunivar::ui::TForm1;

TForm1* form = nullptr;

void DateTimeChangeCycle(benchmark::State& state) {
    for (auto _ : state)
        form->DateTimeChange(form->LocalDatePicker);
}
BENCHMARK(DateTimeChangeCycle)->Unit(benchmark::kMicrosecond);

// A step as the bar's arrow makes it: the position leaves 0, the handler steps, the reset
// to 0 runs the nested zero step. Forward and back in turn, so the date stays put.
void DayStep(benchmark::State& state) {
    int direction = 1;
    for (auto _ : state) {
        form->DayScrollBar->setValue(direction);
        direction = -direction;
    }
}
BENCHMARK(DayStep)->Unit(benchmark::kMicrosecond);

// The step and the repaint that shows it: the picture is decoded at its first paint.
void DayStepPainted(benchmark::State& state) {
    int direction = 1;
    for (auto _ : state) {
        form->DayScrollBar->setValue(direction);
        form->repaint();
        direction = -direction;
    }
}
BENCHMARK(DayStepPainted)->Unit(benchmark::kMicrosecond);

// What each cycle spends on the picture: the file read, the header parsed and the box decoded.
void PictureLoad(benchmark::State& state) {
    for (auto _ : state) {
        auto picture = lunivar::platform::JpegPicture::LoadFromFile("images\\moonphase12.jpg",
                                                                    QSize(100, 100));
        benchmark::DoNotOptimize(picture.get());
    }
}
BENCHMARK(PictureLoad)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    lunivar::platform::Application app(argc, argv);
    benchmark::Initialize(&argc, argv);

    // The pictures are read relative to the working directory.
    QTemporaryDir work;
    const QDir source(QStringLiteral(LUNIVAR_SOURCE_DIR "/images"));
    QDir(work.path()).mkdir(QStringLiteral("images"));
    for (const QString& name : source.entryList({QStringLiteral("*.jpg")}, QDir::Files)) {
        if (!QFile::copy(source.filePath(name), work.filePath("images/" + name)))
            return EXIT_FAILURE;
    }
    QDir::setCurrent(work.path());

    // A failing cycle would measure nothing worth having; the error box would also wait.
    lunivar::platform::Application::SetErrorPresenter([](const QString& text) {
        std::fprintf(stderr, "window_bench: %s\n", qPrintable(text));
        std::exit(EXIT_FAILURE);
    });

    auto window = std::make_unique<TForm1>();
    form = window.get();
    lunivar::ui::Form1 = form;
    lunivar::ui::TAboutBox about(form);
    lunivar::ui::AboutBox = &about;
    form->show();
    form->activateWindow();
    if (!QTest::qWaitForWindowActive(form)) // the first activation sets the zone up
        return EXIT_FAILURE;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    lunivar::ui::AboutBox = nullptr;
    lunivar::ui::Form1 = nullptr;
    return EXIT_SUCCESS;
}
