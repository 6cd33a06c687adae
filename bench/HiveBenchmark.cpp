// What the hive's size costs the program: the start's restore of the saved alarm and an arming's
// store, against hives of 1,000, 10,000 and 100,000 other keys, one with a 100 MB value, and one of
// 1 GB (past the bound, so set aside). The other keys are ordinary ones, or crafted ones whose paths
// all agree in the low 24 bits of an unkeyed FNV-1a (support/CraftedHiveNames.h), as a hostile
// hive would make them to fill one run of the index's slots; the two kinds should cost alike. The
// hive is a real file in a temporary folder, written and flushed as the program writes it.
//   bench_hive [Google Benchmark options]
//   bench_hive --write-hive PATH KEYS    writes such a hive of KEYS other keys, with an armed
//                                        alarm-clock alarm a day after now, for a start of the
//                                        real program to read (scripts/bench.sh)
// Besides the times: the hive's size, and the process's peak RSS so far (the cases run from the
// smallest hive up, so each figure is that of the largest hive yet).

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/AlarmRecord.h"
#include "platform/os/Registry.h"
#include "platform/sysutils/Clock.h"
#include "store/SavedAlarm.h"
#include "support/CraftedHiveNames.h"

namespace {

namespace fs = std::filesystem;

// One instant for the whole run (25 December 2026, noon): the saved alarm is a day after it.
class FixedClock : public sysutils::Clock {
public:
    sysutils::TDateTime LocalNow() override { return 46381.5; }
    sysutils::MonotonicInstant MonotonicNow() override { return {}; }
    sysutils::ElapsedInstant ElapsedNow() override { return {}; }
};

const fs::path& Folder()
{
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "tavenor-bench-hive-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        return fs::path(pattern);
    }();
    return folder;
}

std::string UserKeyLine()
{
    std::string key = tavenor::SavedAlarm::UserKey(); // "\SOFTWARE\...\<user>\"
    return "[HKEY_LOCAL_MACHINE" + key.substr(0, key.size() - 1) + "]\n";
}

enum class OtherKeys { Ordinary, Crafted };

constexpr const char* kOtherKeyPrefix = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Jiný výrobce\\Program ";

// The names of the other programs' keys: numbers, or names crafted to collide in FNV-1a.
std::vector<std::string> OtherKeyNames(long keys, OtherKeys kind)
{
    if (kind == OtherKeys::Crafted) {
        int blocks = 0;
        while ((1L << blocks) < keys)
            ++blocks;
        return tavenor::testing::FnvCollidingNames(kOtherKeyPrefix, blocks, static_cast<std::size_t>(keys));
    }
    std::vector<std::string> names;
    for (long key = 0; key < keys; ++key)
        names.push_back(std::to_string(key));
    return names;
}

// A hive as one that other programs share: `keys` keys of theirs, three values each, a value of
// `blob` bytes under one more, and the user's key with an armed alarm a day ahead.
std::string HiveText(long keys, std::size_t blob, double now = sysutils::Now(), OtherKeys kind = OtherKeys::Ordinary)
{
    std::string text = "Windows Registry Editor Version 5.00\n";
    long key = 0;
    for (const std::string& name : OtherKeyNames(keys, kind)) {
        const std::string number = std::to_string(key++);
        text += "\n[" + std::string(kOtherKeyPrefix) + name + "\\Nastavení]\n"
                "\"Cesta\"=\"C:\\\\Program Files\\\\Program " + number + "\\\\data\"\n"
                "\"Verze\"=dword:0000002a\n"
                "\"Okno\"=hex:2c,00,00,00,00,00,00,00,01,00,00,00\n";
    }
    if (blob > 0)
        text += "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Jiný výrobce\\Obrázek]\n\"Data\"=\"" + std::string(blob, 'x') + "\"\n";
    const double tomorrow = now + 1;
    std::string kdy = "hex:";
    const auto* bytes = reinterpret_cast<const unsigned char*>(&tomorrow);
    for (int i = 0; i < 8; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, i == 0 ? "%02x" : ",%02x", bytes[i]);
        kdy += hex;
    }
    text += '\n';
    text += UserKeyLine();
    text += "\"Alarm\"=dword:00000001\n\"BUpozorneni\"=dword:00000000\n\"Vcas\"=dword:00000001\n"
            "\"Zprava\"=\"Porada\"\n\"Zvuk upozorneni\"=\"\"\n\"Zvuk alarmu\"=\"\"\n"
            "\"Kdy\"=" + kdy + "\n\"Start\"=" + kdy + "\n\"Upozorneni\"=hex:00,00,00,00,00,00,00,00\n"
            "\"Typ\"=dword:00000000\n";
    return text;
}

std::string WriteHive(const std::string& name, long keys, std::size_t blob, OtherKeys kind = OtherKeys::Ordinary)
{
    const std::string path = (Folder() / name).string();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << HiveText(keys, blob, sysutils::Now(), kind);
    return path;
}

void Report(benchmark::State& state, const std::string& path)
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["hive_MB"] = static_cast<double>(fs::exists(path) ? fs::file_size(path) : 0) / 1e6;
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The start: the saved alarm read from the hive, as the first show does.
void Start(benchmark::State& state, const std::string& path)
{
    for (auto _ : state) {
        os::TRegistry registry(path);
        tavenor::SavedAlarm saved(registry);
        tavenor::AlarmRecord record;
        saved.RestoreAlarm(record, [](const std::string&) {});
        if (!record.Armed) {
            state.SkipWithError("the saved alarm was not restored");
            break;
        }
    }
    Report(state, path);
}

// An arming: a new alarm stored over the old one, as the mirror does (one save, flushed), by an
// accessor that has read the hive at the start, as the program's has.
void Arm(benchmark::State& state, const std::string& path)
{
    os::TRegistry registry(path);
    tavenor::SavedAlarm saved(registry);
    {
        tavenor::AlarmRecord restored;
        saved.RestoreAlarm(restored, [](const std::string&) {});
    }
    tavenor::AlarmRecord record;
    record.Armed = true;
    record.AtSetTime = true;
    record.ArmedAt = sysutils::Now();
    record.AlarmMessage = "Porada";
    for (auto _ : state) {
        record.AlarmAt = record.ArmedAt + 1 + static_cast<double>(state.iterations()) / 86400.0;
        if (saved.StoreAlarm(record, 0) != tavenor::SavedAlarm::StoreResult::Stored) {
            state.SkipWithError("the key did not open");
            break;
        }
    }
    Report(state, path);
}

void BM_StartWithKeys(benchmark::State& state)
{
    const long keys = state.range(0);
    const std::string path = WriteHive("start-" + std::to_string(keys) + ".reg", keys, 0);
    Start(state, path);
    state.SetComplexityN(keys);
}
BENCHMARK(BM_StartWithKeys)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_ArmWithKeys(benchmark::State& state)
{
    const long keys = state.range(0);
    const std::string path = WriteHive("arm-" + std::to_string(keys) + ".reg", keys, 0);
    Arm(state, path);
    state.SetComplexityN(keys);
}
BENCHMARK(BM_ArmWithKeys)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_StartWithCraftedKeys(benchmark::State& state)
{
    const long keys = state.range(0);
    const std::string path = WriteHive("start-crafted-" + std::to_string(keys) + ".reg", keys, 0, OtherKeys::Crafted);
    Start(state, path);
    state.SetComplexityN(keys);
}
BENCHMARK(BM_StartWithCraftedKeys)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_ArmWithCraftedKeys(benchmark::State& state)
{
    const long keys = state.range(0);
    const std::string path = WriteHive("arm-crafted-" + std::to_string(keys) + ".reg", keys, 0, OtherKeys::Crafted);
    Arm(state, path);
    state.SetComplexityN(keys);
}
BENCHMARK(BM_ArmWithCraftedKeys)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();

constexpr std::size_t kHundredMegabytes = 100'000'000;

void BM_StartWith100MBValue(benchmark::State& state)
{
    Start(state, WriteHive("start-blob.reg", 0, kHundredMegabytes));
}
BENCHMARK(BM_StartWith100MBValue)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ArmWith100MBValue(benchmark::State& state)
{
    Arm(state, WriteHive("arm-blob.reg", 0, kHundredMegabytes));
}
BENCHMARK(BM_ArmWith100MBValue)->Unit(benchmark::kMillisecond)->Iterations(3);

// A 1 GB hive (sparse: a valid head, then zeros) is past the bound: each start sets it aside
// unparsed and begins a fresh hive, without the alarm.
void BM_StartWith1GBHive(benchmark::State& state)
{
    const std::string path = (Folder() / "huge.reg").string();
    for (auto _ : state) {
        state.PauseTiming();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << HiveText(0, 0) << ";";
        fs::resize_file(path, std::uintmax_t(1) << 30);
        state.ResumeTiming();
        os::TRegistry registry(path);
        tavenor::SavedAlarm saved(registry);
        tavenor::AlarmRecord record;
        saved.RestoreAlarm(record, [](const std::string&) {});
        if (record.Armed) {
            state.SkipWithError("a hive past the bound was read");
            break;
        }
        state.PauseTiming();
        for (const auto& entry : fs::directory_iterator(Folder()))
            if (entry.path().filename().string().rfind("huge.reg.damaged-", 0) == 0)
                fs::remove(entry.path());
        state.ResumeTiming();
    }
    Report(state, path);
    state.counters["hive_MB"] = 1073.741824;
}
BENCHMARK(BM_StartWith1GBHive)->Unit(benchmark::kMillisecond)->Iterations(3);

// The console's report, and at its end how the crafted keys compare with the ordinary ones at
// each size both were run with: the crafted hive should cost about what its size does.
class CraftedAgainstOrdinary : public benchmark::ConsoleReporter {
public:
    // Coloured on a terminal only, as the library's own report is.
    CraftedAgainstOrdinary() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Color : OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // One run of each, or with repetitions their median.
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            if (run.run_type == Run::RT_Iteration && run.repetitions <= 1)
                times_[run.run_name.str()] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                times_[run.run_name.str()] = run.GetAdjustedRealTime();
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const char* step : {"Start", "Arm"}) {
            for (const long keys : {1000L, 10000L, 100000L}) {
                const std::string size = "/" + std::to_string(keys);
                const auto ordinary = times_.find(std::string("BM_") + step + "WithKeys" + size);
                const auto crafted = times_.find(std::string("BM_") + step + "WithCraftedKeys" + size);
                if (ordinary == times_.end() || crafted == times_.end() || ordinary->second <= 0)
                    continue;
                std::printf("%s, %ld keys: crafted %.1f ms, ordinary %.1f ms, %.2fx\n",
                            std::string(step) == "Start" ? "start" : "arming", keys, crafted->second,
                            ordinary->second, crafted->second / ordinary->second);
            }
        }
    }

private:
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--write-hive") {
        // The real program reads the real clock: the alarm is a day after the machine's now
        // (days since 30.12.1899 in local time, as the hive keeps instants).
        const std::time_t now = std::time(nullptr);
        std::tm local {};
        localtime_r(&now, &local);
        const double today = static_cast<double>(now + local.tm_gmtoff) / 86400.0 + 25569.0;
        fs::create_directories(fs::path(argv[2]).parent_path());
        std::ofstream(argv[2], std::ios::binary | std::ios::trunc) << HiveText(std::atol(argv[3]), 0, today);
        return 0;
    }
    FixedClock clock;
    sysutils::InstallClock(&clock);
    benchmark::Initialize(&argc, argv);
    CraftedAgainstOrdinary reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(Folder(), ignored);
    return 0;
}
