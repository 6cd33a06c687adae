#pragma once

// The soak test's steps: what a user and the machine can do to the program, each with its own
// seed for the details (which fields, which answers), so that a run is a pure function of its
// list of steps and a failing list can be shrunk by deleting steps and running it again.

#include <cstdint>
#include <string>
#include <vector>

namespace tavenor::soak {

enum class StepKind {
    ArmClock,       // fill the fields for an alarm clock and press "Aktivovat"
    ArmTimer,       // the same for a kitchen timer
    Fiddle,         // random keystrokes, arrows and focus moves in the fields, no arming
    CancelFromTray, // "Zrušit alarm" in the tray menu, when it is offered
    PickColour,     // a colour from the list
    HideShow,       // the tray menu's first item
    Minimize,       // the main window's minimize box
    CloseBox,       // the main window's close box; the program ends and starts again
    TrayExit,       // the tray menu's "Konec"; likewise
    ExitButton,     // the main window's "Konec" button: ends without storing; starts again
    Standby,        // the wall clock jumps ahead while nothing runs
    DaylightSaving, // the wall clock jumps by an hour, either way
    Advance,        // time passes
};

struct Step {
    StepKind kind = StepKind::Advance;
    std::uint64_t seed = 0;
};

std::string StepName(StepKind kind);
std::string Describe(const std::vector<Step>& steps);

// A list of `count` steps drawn from `seed`, weighted like a user's weeks with the program:
// mostly time passing, often arming, now and then everything else.
std::vector<Step> GenerateSteps(std::uint64_t seed, int count);

} // namespace tavenor::soak
