// The message loop and its timers on the native backend: the tick that the program's warning and
// boxes rely on, re-entering inside the system's own message box.

#include <gtest/gtest.h>

#include <string>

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
