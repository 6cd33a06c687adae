// The model-based soak: random weeks of a user's and the machine's doings on the headless
// program, with the rules checked after every step and tick. CI runs one fixed seed; any seed
// and length can be run by hand:
//   TAVENOR_SOAK_SEED=12345 TAVENOR_SOAK_STEPS=20000 build/tests/soak_test
// A failing run prints its seed and the shortest list of steps found that still fails.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "soak/SoakSteps.h"
#include "soak/SoakWorld.h"

#ifndef TAVENOR_SOAK_DEFAULT_STEPS
#define TAVENOR_SOAK_DEFAULT_STEPS 10000
#endif

namespace tavenor::soak {
namespace {

std::uint64_t FromEnvironment(const char* name, std::uint64_t fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
}

std::optional<std::string> RunFromScratch(const std::vector<Step>& steps)
{
    SoakWorld world;
    return world.Run(steps);
}

// Deletes ever smaller runs of steps while the rest still fails; the runs are deterministic, so
// every try starts from scratch. Stops after a bounded number of tries.
std::vector<Step> Shrink(std::vector<Step> steps, std::string& failure)
{
    int tries = 0;
    for (std::size_t chunk = steps.size() / 2; chunk >= 1 && tries < 400; chunk /= 2) {
        for (std::size_t start = 0; start + chunk <= steps.size() && tries < 400;) {
            std::vector<Step> shorter(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(start));
            shorter.insert(shorter.end(), steps.begin() + static_cast<std::ptrdiff_t>(start + chunk), steps.end());
            ++tries;
            if (auto again = RunFromScratch(shorter)) {
                steps = std::move(shorter);
                failure = *again;
            } else {
                start += chunk;
            }
        }
        if (chunk == 1)
            break;
    }
    return steps;
}

TEST(SoakTest, RandomWeeksKeepEveryRule)
{
    const std::uint64_t seed = FromEnvironment("TAVENOR_SOAK_SEED", 20261222);
    const int count = static_cast<int>(FromEnvironment("TAVENOR_SOAK_STEPS", TAVENOR_SOAK_DEFAULT_STEPS));
    const std::vector<Step> steps = GenerateSteps(seed, count);

    const auto started = std::chrono::steady_clock::now();
    std::optional<std::string> failure;
    double days = 0;
    std::string summary;
    {
        SoakWorld world;
        failure = world.Run(steps);
        days = world.SimulatedDays();
        summary = world.Summary();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("soak: seed %llu, %d steps, %.1f simulated days in %.1f s: %s\n",
                static_cast<unsigned long long>(seed), count, days, seconds, summary.c_str());
    if (!failure)
        return;

    std::string shortest = *failure;
    const std::vector<Step> minimal = Shrink(steps, shortest);
    ADD_FAILURE() << "soak seed " << seed << " (" << count << " steps) broke a rule: " << *failure
                  << "\nshortest failing list (" << minimal.size() << " steps), failing with: " << shortest << "\n"
                  << Describe(minimal) << "rerun: TAVENOR_SOAK_SEED=" << seed << " TAVENOR_SOAK_STEPS=" << count;
}

} // namespace
} // namespace tavenor::soak
