// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// One moment's answer on the command line, whole and by stage: parse the text, run the
// change cycle, compute the display values, format the JSON line. The cost per moment
// is the time per iteration.
#include "cli/moment_report.h"
#include "cli/moment_text.h"
#include "cli/report_format.h"
#include "model/change_cycle.h"
#include "model/display_values.h"

#include "calendar/moon.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace lunivar;
using namespace lunivar::cli;
using namespace lunivar::model;

constexpr std::size_t kInputCount = 4096;

// Moments like the batch benchmark's: years 1900-2100, to the millisecond.
const std::vector<std::string>& Texts() {
    static const std::vector<std::string> texts = [] {
        std::mt19937 random(20261216);
        std::uniform_int_distribution<int> year(1900, 2100), month(1, 12), day(1, 28), hour(0, 23),
            sixty(0, 59), milli(0, 999);
        std::vector<std::string> v;
        for (std::size_t i = 0; i < kInputCount; ++i) {
            char text[32];
            std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", year(random),
                          month(random), day(random), hour(random), sixty(random), sixty(random),
                          milli(random));
            v.emplace_back(text);
        }
        return v;
    }();
    return texts;
}

// Start-up as in New York, without reading the machine's zone or clock.
StartUp NewYork() {
    StartUp startUp;
    startUp.Zone = {300.0 / 1440.0, -60.0 / 1440.0};
    startUp.USZone = true;
    startUp.Now = ComputeChange(PickerRole::LocalDate, 45658.5, startUp.Zone, 0.0);
    startUp.Decimal = std::string("."); // a move: GCC 12 warns wrongly on assigning "."
    return startUp;
}

void BM_ParseMomentText(benchmark::State& state) {
    const auto& texts = Texts();
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseMomentText(texts[i++ % kInputCount]));
}
BENCHMARK(BM_ParseMomentText);

void BM_ComputeChangeFromUTC(benchmark::State& state) {
    const StartUp startUp = NewYork();
    std::vector<Moment> values;
    for (const std::string& text : Texts())
        values.push_back(ParseMomentText(text));
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputeChange(PickerRole::UTCDate, values[i++ % kInputCount],
                                               startUp.Zone, startUp.Now.DSTOffsetDays));
}
BENCHMARK(BM_ComputeChangeFromUTC);

void BM_ComputeDisplay(benchmark::State& state) {
    std::vector<std::pair<Moment, TDateTime>> values;
    for (const std::string& text : Texts()) {
        const TDateTime utc = ParseMomentText(text).Value;
        values.emplace_back(MomentOf(utc - 0.25), utc);
    }
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& [local, utc] = values[i++ % kInputCount];
        benchmark::DoNotOptimize(ComputeDisplay(local, utc, MoonEpoch, "."));
    }
}
BENCHMARK(BM_ComputeDisplay);

void BM_AppendJsonLine(benchmark::State& state) {
    const StartUp startUp = NewYork();
    std::vector<MomentReport> reports;
    for (const std::string& text : Texts())
        reports.push_back(ReportMoment(startUp, PickerRole::UTCDate, ParseMomentText(text)));
    std::string out;
    std::size_t i = 0;
    for (auto _ : state) {
        out.clear();
        AppendJsonLine(out, reports[i++ % kInputCount]);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_AppendJsonLine);

// The whole answer to one line of `--print --utc - --json`.
void BM_OneMomentAnswer(benchmark::State& state) {
    const StartUp startUp = NewYork();
    const auto& texts = Texts();
    std::string out;
    std::size_t i = 0;
    for (auto _ : state) {
        out.clear();
        AppendJsonLine(out, ReportMoment(startUp, PickerRole::UTCDate,
                                         ParseMomentText(texts[i++ % kInputCount])));
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_OneMomentAnswer);

} // namespace

BENCHMARK_MAIN();
