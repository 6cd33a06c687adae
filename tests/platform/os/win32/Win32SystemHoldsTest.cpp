// What the Windows program asks of the system for an alarm: the power request that holds off
// sleep, the wake timer with its request after a wake (both through test doubles of the system
// calls, and once for real), and the Run value for the next login, read back from the registry.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/Files.h"
#include "platform/os/TemporaryFolder.h"
#include "platform/sysutils/DateTime.h"
#include "platform/win32/WideText.h"
#include "platform/win32/Win32LoginStart.h"
#include "platform/win32/Win32SleepInhibitor.h"
#include "platform/win32/Win32WakeTimer.h"

namespace os {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// What the doubles were asked, in order, and what they answer.
struct Doubles {
    std::vector<std::string> calls;
    bool createWorks = true;
    unsigned long errorAfterSet = ERROR_SUCCESS;
    void (*fired)(void*) = nullptr;
    void* firedContext = nullptr;
    int nextHandle = 1;
};
Doubles doubles;

void* Handle()
{
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(0x100 + doubles.nextHandle++));
}

std::string Name(void* handle)
{
    return "h" + std::to_string(reinterpret_cast<std::intptr_t>(handle) - 0x100);
}

Win32PowerRequestCalls FakePowerCalls()
{
    Win32PowerRequestCalls calls{};
    calls.create = [](const wchar_t* reason) -> void* {
        if (!doubles.createWorks) {
            doubles.calls.push_back("PowerCreateRequest failed");
            return nullptr;
        }
        void* handle = Handle();
        doubles.calls.push_back("PowerCreateRequest(" + Utf8FromWide(reason) + ") = " + Name(handle));
        return handle;
    };
    calls.setSystemRequired = [](void* request) {
        doubles.calls.push_back("PowerSetRequest(" + Name(request) + ", SystemRequired)");
        return 1;
    };
    calls.clearSystemRequired = [](void* request) {
        doubles.calls.push_back("PowerClearRequest(" + Name(request) + ", SystemRequired)");
        return 1;
    };
    calls.closeHandle = [](void* handle) {
        doubles.calls.push_back("CloseHandle(" + Name(handle) + ")");
        return 1;
    };
    return calls;
}

Win32WakeCalls FakeWakeCalls()
{
    Win32WakeCalls calls{};
    calls.createTimer = []() -> void* {
        void* handle = Handle();
        doubles.calls.push_back("CreateWaitableTimerExW = " + Name(handle));
        return handle;
    };
    calls.setTimer = [](void* timer, long long due) {
        doubles.calls.push_back("SetWaitableTimer(" + Name(timer) + ", " + std::to_string(due) + ", fResume)");
        return 1;
    };
    calls.cancelTimer = [](void* timer) {
        doubles.calls.push_back("CancelWaitableTimer(" + Name(timer) + ")");
        return 1;
    };
    calls.lastError = [] { return doubles.errorAfterSet; };
    calls.closeHandle = [](void* handle) {
        doubles.calls.push_back("CloseHandle(" + Name(handle) + ")");
        return 1;
    };
    calls.watch = [](void* timer, void (*fired)(void*), void* context) -> void* {
        doubles.fired = fired;
        doubles.firedContext = context;
        void* handle = Handle();
        doubles.calls.push_back("watch(" + Name(timer) + ") = " + Name(handle));
        return handle;
    };
    calls.unwatch = [](void* wait) { doubles.calls.push_back("unwatch(" + Name(wait) + ")"); };
    // The doubles' time zone is an hour east of UTC: 25.12.2026 22:00:00 local is 21:00:00 UTC.
    calls.localToUtc = [](int year, int month, int day, int hour, int minute, int second, int) -> long long {
        SYSTEMTIME utc{};
        utc.wYear = static_cast<WORD>(year);
        utc.wMonth = static_cast<WORD>(month);
        utc.wDay = static_cast<WORD>(day);
        utc.wHour = static_cast<WORD>(hour - 1);
        utc.wMinute = static_cast<WORD>(minute);
        utc.wSecond = static_cast<WORD>(second);
        FILETIME file{};
        SystemTimeToFileTime(&utc, &file);
        return static_cast<long long>((static_cast<unsigned long long>(file.dwHighDateTime) << 32) | file.dwLowDateTime);
    };
    calls.power = FakePowerCalls();
    return calls;
}

// 25.12.2026 21:00:00 UTC as a FILETIME: 100 ns steps since 1.1.1601.
const std::string DueUtc = "134427060000000000";
constexpr sysutils::TDateTime ChristmasTen = 46381.0 + 22.0 / 24; // 25.12.2026 22:00:00

class Win32SystemHoldsTest : public ::testing::Test {
protected:
    void SetUp() override { doubles = Doubles{}; }
};

TEST_F(Win32SystemHoldsTest, TheSleepInhibitorIsASystemRequiredRequestWithItsReason)
{
    {
        Win32SleepInhibitor inhibitor(FakePowerCalls());
        inhibitor.Hold("Vypnutí počítače dne 25.12.2026 v 22:00:00: do té doby počítač neusne.");
        inhibitor.Hold("Restart počítače dne 25.12.2026 v 23:00:00: do té doby počítač neusne.");
        inhibitor.Release();
        inhibitor.Release();
        inhibitor.Hold("Odhlášení uživatele dne 25.12.2026 v 23:30:00: do té doby počítač neusne.");
    }
    EXPECT_THAT(doubles.calls,
                ElementsAre("PowerCreateRequest(Vypnutí počítače dne 25.12.2026 v 22:00:00: do té doby počítač "
                            "neusne.) = h1",
                            "PowerSetRequest(h1, SystemRequired)",
                            // the new request is set before the old one goes
                            "PowerCreateRequest(Restart počítače dne 25.12.2026 v 23:00:00: do té doby počítač "
                            "neusne.) = h2",
                            "PowerSetRequest(h2, SystemRequired)", "PowerClearRequest(h1, SystemRequired)",
                            "CloseHandle(h1)", "PowerClearRequest(h2, SystemRequired)", "CloseHandle(h2)",
                            "PowerCreateRequest(Odhlášení uživatele dne 25.12.2026 v 23:30:00: do té doby počítač "
                            "neusne.) = h3",
                            "PowerSetRequest(h3, SystemRequired)",
                            // the program's end lets go
                            "PowerClearRequest(h3, SystemRequired)", "CloseHandle(h3)"));

    doubles = Doubles{};
    doubles.createWorks = false;
    Win32SleepInhibitor refused(FakePowerCalls());
    refused.Hold("x");
    refused.Release();
    EXPECT_THAT(doubles.calls, ElementsAre("PowerCreateRequest failed")) << "a refused request is left at that";
}

TEST_F(Win32SystemHoldsTest, TheWakeTimerIsAbsoluteInUtcAndHoldsTheSystemAfterAWakeUntilCleared)
{
    Win32WakeTimer timer(FakeWakeCalls());
    timer.Set(ChristmasTen, "Tavenor: budík 25.12.2026 v 22:00:00");
    EXPECT_THAT(doubles.calls, ElementsAre("CreateWaitableTimerExW = h1", "SetWaitableTimer(h1, " + DueUtc + ", fResume)",
                                           "watch(h1) = h2"));
    ASSERT_NE(doubles.fired, nullptr);
    EXPECT_FALSE(timer.HoldingAfterWake());

    doubles.calls.clear();
    doubles.fired(doubles.firedContext); // the timer goes off, as after a wake
    EXPECT_TRUE(timer.HoldingAfterWake());
    EXPECT_THAT(doubles.calls, ElementsAre("PowerCreateRequest(Tavenor: budík 25.12.2026 v 22:00:00) = h3",
                                           "PowerSetRequest(h3, SystemRequired)"));

    doubles.calls.clear();
    timer.Set(ChristmasTen + 1.0 / 24, "Tavenor: budík 25.12.2026 v 23:00:00"); // re-armed: replaced
    EXPECT_THAT(doubles.calls, ElementsAre("unwatch(h2)", "CancelWaitableTimer(h1)", "CloseHandle(h1)",
                                           "PowerClearRequest(h3, SystemRequired)", "CloseHandle(h3)",
                                           "CreateWaitableTimerExW = h4",
                                           "SetWaitableTimer(h4, 134427096000000000, fResume)", "watch(h4) = h5"));
    doubles.calls.clear();
    timer.Clear();
    timer.Clear();
    EXPECT_THAT(doubles.calls, ElementsAre("unwatch(h5)", "CancelWaitableTimer(h4)", "CloseHandle(h4)"));
}

TEST_F(Win32SystemHoldsTest, WhereTheMachineCannotWakeFromTheTimerNothingIsSet)
{
    doubles.errorAfterSet = ERROR_NOT_SUPPORTED;
    Win32WakeTimer timer(FakeWakeCalls());
    timer.Set(ChristmasTen, "Tavenor: budík 25.12.2026 v 22:00:00");
    EXPECT_THAT(doubles.calls, ElementsAre("CreateWaitableTimerExW = h1", "SetWaitableTimer(h1, " + DueUtc + ", fResume)",
                                           "CancelWaitableTimer(h1)", "CloseHandle(h1)"));
    EXPECT_EQ(doubles.fired, nullptr) << "no watch, so no request after a wake";
    EXPECT_EQ(timer.Status(), os::WakeStatus::Unsupported) << "the program can tell the user the computer will not wake";
    timer.Clear();
    EXPECT_EQ(timer.Status(), os::WakeStatus::NotWanted);
}

// The system's own calls, as wine has them: the timer is set and goes off, and the request
// after it is taken.
TEST_F(Win32SystemHoldsTest, TheRealTimerGoesOffAndTheRequestAfterItIsTaken)
{
    Win32WakeTimer timer;
    SYSTEMTIME now{};
    GetLocalTime(&now);
    const sysutils::TDateTime soon = sysutils::EncodeDate(now.wYear, now.wMonth, now.wDay)
                                     + sysutils::EncodeTime(now.wHour, now.wMinute, now.wSecond, now.wMilliseconds)
                                     + 1.0 / 86400;
    timer.Set(soon, "Tavenor: budík");
    bool taken = false;
    for (int waited = 0; waited < 100 && !taken; ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        taken = timer.HoldingAfterWake();
    }
    EXPECT_TRUE(taken) << "the timer went off within 5 s and the system-required request followed";
    timer.Clear();
    EXPECT_FALSE(timer.HoldingAfterWake());
}

// The Run value under HKEY_CURRENT_USER, written and read back through the registry itself.
class RunValueTest : public ::testing::Test {
protected:
    static constexpr const wchar_t* Key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

    void SetUp() override { RegDeleteKeyValueW(HKEY_CURRENT_USER, Key, L"Tavenor"); }
    void TearDown() override { RegDeleteKeyValueW(HKEY_CURRENT_USER, Key, L"Tavenor"); }

    // The value as text; "(none)" when missing.
    static std::string RunValue()
    {
        wchar_t buffer[1024] = {};
        DWORD size = sizeof buffer;
        DWORD type = 0;
        if (RegGetValueW(HKEY_CURRENT_USER, Key, L"Tavenor", RRF_RT_ANY, &type, buffer, &size) != ERROR_SUCCESS)
            return "(none)";
        return (type == REG_SZ ? "REG_SZ " : "type " + std::to_string(type) + " ") + Utf8FromWide(buffer);
    }

    static void PutOwnValue(const std::wstring& text)
    {
        RegSetKeyValueW(HKEY_CURRENT_USER, Key, L"Tavenor", REG_SZ, text.c_str(),
                        static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }
};

TEST_F(RunValueTest, TheRunValueHoldsTheQuotedExecutableAndGoesAgain)
{
    Win32LoginStart start("C:\\Program Files\\Tavenor\\tavenor.exe");
    start.Enable();
    const std::string written = RunValue();
    std::printf("Run value under wine: HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run \"Tavenor\" = %s\n",
                written.c_str());
    EXPECT_EQ(written, "REG_SZ \"C:\\Program Files\\Tavenor\\tavenor.exe\"");
    start.Enable();
    EXPECT_EQ(RunValue(), written) << "enabling again changes nothing";
    start.Disable();
    EXPECT_EQ(RunValue(), "(none)");
    start.Disable();

    Win32LoginStart running; // the running executable, as the program writes it
    running.Enable();
    EXPECT_EQ(RunValue(), "REG_SZ " + running.Command());
    EXPECT_NE(running.Command().find(".exe\""), std::string::npos) << running.Command();
}

TEST_F(RunValueTest, AValueOfTheUsersOwnIsNeverChanged)
{
    for (const std::wstring& own : {std::wstring(L"\"D:\\Nástroje\\tavenor.exe\" --tichy"), std::wstring(L"jiný")}) {
        PutOwnValue(own);
        Win32LoginStart start("C:\\Program Files\\Tavenor\\tavenor.exe");
        start.Enable();
        EXPECT_EQ(RunValue(), "REG_SZ " + Utf8FromWide(own));
        start.Disable();
        EXPECT_EQ(RunValue(), "REG_SZ " + Utf8FromWide(own)) << "another value is not taken back";
    }
}

TEST_F(RunValueTest, AValueOfOursNamingATavenorExeNoLongerThereIsReplaced)
{
    // Another copy's, still there: left as it is.
    TemporaryFolder folder("tavenor-run");
    const std::string other = folder.Path() + "\\tavenor.exe";
    ASSERT_TRUE(FileCreate(other));
    const struct {
        const char* name;
        std::wstring value;
        bool replaced;
    } rows[] = {
        {"a moved portable folder's", L"\"C:\\Users\\Jiří\\Plocha\\Stará složka\\tavenor.exe\"", true},
        {"one in a folder gone, named in capitals", L"\"D:\\Zmizelo\\TAVENOR.EXE\"", true},
        {"another copy's that is still there", L"\"" + WideFromUtf8(other) + L"\"", false},
        {"one with arguments, the user's own", L"\"D:\\Zmizelo\\tavenor.exe\" --tichy", false},
        {"another program's gone", L"\"D:\\Zmizelo\\budik.exe\"", false},
    };
    for (const auto& row : rows) {
        PutOwnValue(row.value);
        Win32LoginStart start("C:\\Program Files\\Tavenor\\tavenor.exe");
        start.Enable();
        EXPECT_EQ(RunValue(), "REG_SZ " + (row.replaced ? start.Command() : Utf8FromWide(row.value)))
            << row.name << (row.replaced ? " is replaced" : " is kept");
    }
}

} // namespace
} // namespace os
