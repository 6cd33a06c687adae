#pragma once

// The two states the crash helper stores in turn, known to the test that kills it.

#include <string>

#include "platform/vcl/Graphics.h"

namespace tavenor::crash {

struct StoredState {
    double alarmAt;
    std::string message; // long, so that a kill often lands inside a write
    std::string alarmSound;
    bool warningPending;
    int kind;
    vcl::TColor colour;
};

inline StoredState State(int which)
{
    const std::string filler(4000, which == 0 ? 'a' : 'b');
    if (which == 0)
        return {46400.25, "první " + filler, "/hudba/první.wav", true, 0, vcl::clSkyBlue};
    return {46500.75, "druhý " + filler, "/hudba/druhý.mp3", false, 2, vcl::clMoneyGreen};
}

inline constexpr const char* ReadyLine = "ready\n";

} // namespace tavenor::crash
