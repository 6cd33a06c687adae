// The cost of the program's work on the headless backend: one tick of the main window with an
// alarm counting down (and with none), and how fast virtual time runs with the 500 ms ticks.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/headless/HeadlessPlatform.h"
#include "platform/os/TemporaryProgramFolders.h"
#include "platform/sysutils/DateTime.h"
#include "platform/vcl/Application.h"
#include "ui/Startup.h"
#include "ui/Tavenor.h"

namespace {

using namespace std::chrono_literals;

headless::HeadlessPlatform& Program()
{
    static headless::HeadlessPlatform platform;
    if (!tavenor::Form1) {
        os::UseTemporaryProgramFolders("tavenor-bench", "bench", TAVENOR_SOURCE_DIR "/data/names.dat");
        platform.user.SetBoxResponder([](const headless::ShownBox& box) {
            std::fprintf(stderr, "unexpected box: %s: %s\n", box.caption.c_str(), box.text.c_str());
            std::abort();
            return 1;
        });
        tavenor::CreateProgram();
        vcl::Application->BeginRun();
    }
    return platform;
}

// An alarm-clock alarm far enough ahead that it neither warns nor fires while measured.
void ArmFarAhead(headless::HeadlessPlatform& platform)
{
    tavenor::AlarmRecord& record = tavenor::Form1->Record();
    record.Armed = true;
    record.AtSetTime = true;
    record.WarningPending = false;
    record.AlarmAt = platform.loop.LocalNow() + 30;
}

void BM_TickWithAnArmedAlarm(benchmark::State& state)
{
    auto& platform = Program();
    ArmFarAhead(platform);
    for (auto _ : state) {
        // Each tick sees the clock half a second later, as the real ticks do.
        platform.loop.JumpClock(500ms);
        tavenor::Form1->Timer1Timer();
    }
    tavenor::Form1->Record().Armed = false;
}
BENCHMARK(BM_TickWithAnArmedAlarm);

void BM_TickIdle(benchmark::State& state)
{
    auto& platform = Program();
    tavenor::Form1->Record().Armed = false;
    for (auto _ : state) {
        platform.loop.JumpClock(500ms);
        tavenor::Form1->Timer1Timer();
    }
}
BENCHMARK(BM_TickIdle);

void BM_SimulateOneDayArmed(benchmark::State& state)
{
    auto& platform = Program();
    for (auto _ : state) {
        ArmFarAhead(platform);
        platform.loop.AdvanceBy(24h);
    }
    state.counters["simulated_days_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                                benchmark::Counter::kIsRate);
    tavenor::Form1->Record().Armed = false;
}
BENCHMARK(BM_SimulateOneDayArmed)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
