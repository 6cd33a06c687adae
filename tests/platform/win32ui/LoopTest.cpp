// The message loop and its timers on the native backend: the tick that the program's warning and
// boxes rely on, re-entering inside the system's own message box.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/vcl/Application.h"
#include "platform/vcl/Timer.h"
#include "platform/vcl/WidgetSet.h"
#include "platform/win32ui/WideText.h"
#include "platform/win32ui/WinApi.h"

namespace win32ui {
namespace {

// The box's static text, as the system numbers it.
constexpr int BoxTextId = 0xFFFF;

std::wstring BoxText(HWND box)
{
    wchar_t text[256] = {};
    GetDlgItemTextW(box, BoxTextId, text, 256);
    return text;
}

TEST(LoopTest, ATimerWhoseHandlerWaitsInAMessageBoxKeepsTicking)
{
    vcl::TTimer timer(nullptr);
    timer.SetInterval(50);
    int ticks = 0;
    int ticksWhileOpen = 0;
    bool open = false;
    int answer = 0;
    std::wstring shownText;
    timer.SetOnTimer([&](vcl::TComponent*) {
        ++ticks;
        if (open) {
            // A nested tick of this very timer, delivered by the box's own loop.
            ++ticksWhileOpen;
            if (ticksWhileOpen == 5) {
                HWND box = FindWindowW(L"#32770", L"Upozornění");
                shownText = box ? BoxText(box) : L"";
                if (box)
                    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDYES)));
            }
            return;
        }
        if (ticks == 1) {
            open = true;
            answer = vcl::CurrentWidgetSet().MessageBox(nullptr, "Opravdu zrušit alarm?", "Upozornění", 0x24);
            open = false;
        }
    });
    timer.Loaded();
    const ULONGLONG giveUp = GetTickCount64() + 10000;
    vcl::CurrentEventLoop().RunUntil([&] { return (answer != 0 && ticks > ticksWhileOpen + 2) || GetTickCount64() > giveUp; });
    timer.SetEnabled(false);

    EXPECT_EQ(answer, IDYES) << "Yes, pressed inside the box";
    EXPECT_GE(ticksWhileOpen, 5) << "the timer kept ticking inside the handler that waits in the box";
    EXPECT_EQ(shownText, L"Opravdu zrušit alarm?") << "the box shows the Czech text";
    EXPECT_GT(ticks, ticksWhileOpen + 2) << "and ticks on after it closed";
}

TEST(LoopTest, ATimerRestartedFromItsOwnTickCountsAFreshInterval)
{
    vcl::TTimer timer(nullptr);
    timer.SetInterval(40);
    std::vector<ULONGLONG> at;
    timer.SetOnTimer([&](vcl::TComponent*) {
        at.push_back(GetTickCount64());
        if (at.size() == 2)
            timer.SetInterval(400); // restarts the countdown
    });
    timer.Loaded();
    const ULONGLONG giveUp = GetTickCount64() + 5000;
    vcl::CurrentEventLoop().RunUntil([&] { return at.size() >= 3 || GetTickCount64() > giveUp; });
    timer.SetEnabled(false);
    ASSERT_EQ(at.size(), 3u);
    EXPECT_GE(at[2] - at[1], 350u) << "the third tick waited for the new interval";
}

// A scheduled timer ticks only when its schedule wants a tick: none while it wants none, one as
// soon as the loop runs after TickSoon, then the delays its schedule gives, inside a box too.
TEST(LoopTest, AScheduledTimerTicksOnlyWhenItsScheduleSaysAndInsideABox)
{
    vcl::TTimer timer(nullptr);
    std::optional<std::chrono::milliseconds> wanted;
    int ticks = 0;
    int ticksWhileOpen = 0;
    bool open = false;
    int answer = 0;
    timer.SetInterval(500);
    timer.SetSchedule([&] { return wanted; });
    timer.SetOnTimer([&](vcl::TComponent*) {
        ++ticks;
        if (open) {
            if (++ticksWhileOpen == 4)
                if (HWND box = FindWindowW(L"#32770", L"Upozornění"))
                    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
            return;
        }
        if (ticks == 1) {
            wanted = std::chrono::milliseconds(30);
            timer.Reschedule();
            open = true;
            answer = vcl::CurrentWidgetSet().MessageBox(nullptr, "Alarm", "Upozornění", 0x40);
            open = false;
            wanted.reset();
            timer.Reschedule();
        }
    });
    timer.Loaded();
    const auto runFor = [](ULONGLONG ms) {
        const ULONGLONG until = GetTickCount64() + ms;
        vcl::CurrentEventLoop().RunUntil([&] { return GetTickCount64() > until; });
    };
    // The loop is kept turning by a plain timer of its own meanwhile, so that the waits end.
    vcl::TTimer keepAwake(nullptr);
    keepAwake.SetInterval(20);
    keepAwake.SetOnTimer([](vcl::TComponent*) {});
    keepAwake.Loaded();
    runFor(300);
    EXPECT_EQ(ticks, 0) << "nothing is wanted: no tick, not even after its interval";

    timer.TickSoon();
    const ULONGLONG giveUp = GetTickCount64() + 10000;
    vcl::CurrentEventLoop().RunUntil([&] { return answer != 0 || GetTickCount64() > giveUp; });
    EXPECT_EQ(answer, IDOK);
    EXPECT_GE(ticksWhileOpen, 4) << "the schedule's ticks came inside the box";
    const int afterTheBox = ticks;
    runFor(300);
    EXPECT_EQ(ticks, afterTheBox) << "rescheduled with nothing wanted: the ticks stop";
    timer.SetEnabled(false);
    keepAwake.SetEnabled(false);
}

TEST(LoopTest, TheModelMessageBoxFlagsAreTheSystems)
{
    // An OK box answers OK however it is closed.
    int answer = 0;
    vcl::TTimer closer(nullptr);
    closer.SetInterval(100);
    closer.SetOnTimer([&](vcl::TComponent*) {
        if (HWND box = FindWindowW(L"#32770", L"Tavenor"))
            PostMessageW(box, WM_CLOSE, 0, 0);
    });
    closer.Loaded();
    answer = vcl::CurrentWidgetSet().MessageBox(nullptr, "Soubor neexistuje!", "Tavenor", 0x30);
    closer.SetEnabled(false);
    EXPECT_EQ(answer, IDOK);
}

} // namespace
} // namespace win32ui
