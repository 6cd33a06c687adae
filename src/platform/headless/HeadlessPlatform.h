#pragma once

#include "platform/headless/FakeDesktopNotices.h"
#include "platform/headless/FakePower.h"
#include "platform/headless/FakeScriptChannel.h"
#include "platform/headless/FakeSound.h"
#include "platform/headless/FakeSystemHolds.h"
#include "platform/headless/ScriptedUser.h"
#include "platform/headless/VirtualLoop.h"

namespace headless {

// The whole headless backend, installed for as long as it lives: virtual clock and loop, the
// scripted user, fake sound, a fake power manager, a script channel the tests talk through, and
// the system's holds (sleep, wake, start at login) and the desktop's notices as fakes.
class HeadlessPlatform {
public:
    HeadlessPlatform();
    ~HeadlessPlatform();
    HeadlessPlatform(const HeadlessPlatform&) = delete;
    HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;

    VirtualLoop loop;
    ScriptedUser user{loop};
    FakeSoundSystem sound;
    FakePowerService power{loop};
    FakeScriptChannel scripts;
    FakeSleepInhibitor sleepInhibitor;
    FakeWakeTimer wakeTimer;
    FakeLoginStart loginStart;
    FakeDesktopNotices notices;

    // Puts another power manager in place of the fake one (nullptr: back to the fake).
    void UsePowerService(os::PowerService* service);
};

} // namespace headless
