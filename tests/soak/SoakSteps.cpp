/*
 * Turns a seed into a weighted random list of steps and writes such a list out for a failure
 * report. One generator supplies both the kind of a step and the seed for its details, so equal
 * arguments give equal lists.
 */
#include "soak/SoakSteps.h"

#include <random>

namespace tavenor::soak {

std::string StepName(StepKind kind)
{
    switch (kind) {
    case StepKind::ArmClock: return "ArmClock";
    case StepKind::ArmTimer: return "ArmTimer";
    case StepKind::Fiddle: return "Fiddle";
    case StepKind::CancelFromTray: return "CancelFromTray";
    case StepKind::PickColour: return "PickColour";
    case StepKind::HideShow: return "HideShow";
    case StepKind::Minimize: return "Minimize";
    case StepKind::CloseBox: return "CloseBox";
    case StepKind::TrayExit: return "TrayExit";
    case StepKind::ExitButton: return "ExitButton";
    case StepKind::Standby: return "Standby";
    case StepKind::DaylightSaving: return "DaylightSaving";
    case StepKind::Advance: return "Advance";
    }
    // Reached just for a value outside the enumeration. The switch has no default, so a compiler
    // can warn when a new kind is left out.
    return "?";
}

// A line reads like "  1. Advance #42", with the place counted from 1 and the step's seed last.
std::string Describe(const std::vector<Step>& steps)
{
    std::string text;
    for (std::size_t i = 0; i < steps.size(); ++i)
        text += "  " + std::to_string(i + 1) + ". " + StepName(steps[i].kind) + " #" + std::to_string(steps[i].seed) + "\n";
    return text;
}

std::vector<Step> GenerateSteps(std::uint64_t seed, int count)
{
    struct Weighted {
        StepKind kind;
        int weight;
    };
    // The weights add up to 90, so time passes in 40 of 90 steps, about 44 in 100.
    static constexpr Weighted table[] = {
        {StepKind::Advance, 40},       {StepKind::ArmClock, 12},   {StepKind::ArmTimer, 10},
        {StepKind::Fiddle, 6},         {StepKind::CancelFromTray, 4}, {StepKind::PickColour, 3},
        {StepKind::HideShow, 4},       {StepKind::Minimize, 2},    {StepKind::CloseBox, 3},
        {StepKind::TrayExit, 2},       {StepKind::ExitButton, 1},  {StepKind::Standby, 2},
        {StepKind::DaylightSaving, 1},
    };
    int total = 0;
    for (const auto& row : table)
        total += row.weight;

    std::mt19937_64 random(seed);
    std::vector<Step> steps;
    steps.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        int pick = static_cast<int>(random() % static_cast<std::uint64_t>(total));
        StepKind kind = StepKind::Advance;
        // Walks down the table, taking off each weight passed. A pick of 55 leaves 15 after
        // Advance and 3 after ArmClock, which is below 10, so ArmTimer is chosen.
        for (const auto& row : table) {
            if (pick < row.weight) {
                kind = row.kind;
                break;
            }
            pick -= row.weight;
        }
        // Two draws are made per step, so a longer list from the same seed begins with the shorter
        // one.
        steps.push_back({kind, random()});
    }
    return steps;
}

} // namespace tavenor::soak
