// SPDX-FileCopyrightText: 2026 The Lunivar developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The core's operations, with std::chrono's days-to-civil conversion as the baseline.
#include "calendar/datetime.h"
#include "calendar/moon.h"
#include "calendar/timezone.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <vector>

namespace {

using namespace lunivar;

// Times calendar functions one call at a time over a shared table of 4096 pseudo-random day
// numbers, next to two std::chrono baselines. Each benchmark gets its inputs ready before its
// timed loop, then steps an index through them that wraps at the end, so generating inputs is not
// measured. DoNotOptimize keeps the compiler from dropping results that nothing reads.
constexpr std::size_t kInputCount = 4096;

// Moments spread over the calendar's whole range, so no branch is always taken.
const std::vector<double>& Moments() {
    static const std::vector<double> values = [] {
        // The fixed seed gives every run of the same build the same inputs, so timings can be
        // compared.
        std::mt19937_64 random(42);
        // The upper bound is exclusive, so adding 1.0 lets times of day within the last day occur
        // too.
        std::uniform_real_distribution<double> any(kFirstDayNumber, kLastDayNumber + 1.0);
        std::vector<double> v(kInputCount);
        for (double& x : v)
            x = any(random);
        return v;
    }();
    return values;
}

void BM_ChronoCivilFromDays(benchmark::State& state) {
    using namespace std::chrono;
    const auto& moments = Moments();
    std::size_t i = 0;
    for (auto _ : state) {
        const auto dayNumber = static_cast<int>(moments[i++ % kInputCount]);
        // Day number 25569 is 1970-01-01, where sys_days counts from: 45658 becomes 20089, which
        // is 2025-01-01.
        const year_month_day ymd{sys_days{days{dayNumber - 25569}}};
        benchmark::DoNotOptimize(ymd);
    }
}
BENCHMARK(BM_ChronoCivilFromDays);

// The same work as DecodeMoment done with std::chrono alone: a day count to the
// millisecond, then the civil date and the time of day.
void BM_ChronoCivilMomentFromDays(benchmark::State& state) {
    using namespace std::chrono;
    using FractionalDays = duration<double, days::period>;
    const auto& moments = Moments();
    std::size_t i = 0;
    for (auto _ : state) {
        // Rounding comes before the split, so a moment under half a millisecond short of midnight
        // carries into the next date.
        const auto since = round<milliseconds>(FractionalDays{moments[i++ % kInputCount]});
        const sys_time<milliseconds> t{since - days{25569}};
        // floor keeps the time of day non-negative before 1970: -0.25 days gives day -1 and 18:00.
        const sys_days day = floor<days>(t);
        const year_month_day ymd{day};
        const hh_mm_ss<milliseconds> time{t - day};
        benchmark::DoNotOptimize(ymd);
        benchmark::DoNotOptimize(time);
    }
}
BENCHMARK(BM_ChronoCivilMomentFromDays);

void BM_DecodeMoment(benchmark::State& state) {
    const auto& moments = Moments();
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeMoment(moments[i++ % kInputCount]));
}
BENCHMARK(BM_DecodeMoment);

void BM_EncodeMoment(benchmark::State& state) {
    // Decoded ahead of the loop, one entry per moment, so only encoding is timed and the index
    // stays in range.
    std::vector<TMomentFields> fields;
    for (double v : Moments())
        fields.push_back(DecodeMoment(v));
    std::size_t i = 0;
    for (auto _ : state) {
        const TMomentFields& f = fields[i++ % kInputCount];
        benchmark::DoNotOptimize(
            EncodeMoment(f.Year, f.Month, f.Day, f.Hour, f.Minute, f.Second, f.MilliSecond));
    }
}
BENCHMARK(BM_EncodeMoment);

void BM_JulianDateOf(benchmark::State& state) {
    const auto& moments = Moments();
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(JulianDateOf(moments[i++ % kInputCount]));
}
BENCHMARK(BM_JulianDateOf);

void BM_LunationFractionAt(benchmark::State& state) {
    const auto& moments = Moments();
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(LunationFractionAt(moments[i++ % kInputCount], MoonEpoch));
}
BENCHMARK(BM_LunationFractionAt);

void BM_InDaylightSaving(benchmark::State& state) {
    const auto& moments = Moments();
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(InDaylightSaving(moments[i++ % kInputCount]));
}
BENCHMARK(BM_InDaylightSaving);

} // namespace

// Supplies main, which runs the benchmarks that the BENCHMARK lines registered during static
// initialization.
BENCHMARK_MAIN();
