// The Windows power calls, with the system calls behind test doubles: the real ones would end
// the session or stop the machine the tests run on.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "platform/win32/WideText.h"
#include "platform/win32/Win32PowerService.h"

namespace os {
namespace {

// What the doubles were called with, and what they answer.
struct Calls {
    bool adjustFound = true;
    bool tokenWorks = false;
    int adjustCalls = 0;
    int tokenCalls = 0;
    unsigned long adjustedPrivilege = 0;
    unsigned char adjustedEnable = 0;
    unsigned char adjustedThread = 1;
    unsigned char previousBeforeCall = 0xFF;
    bool exitWindowsWorks = true;
    bool powerStateWorks = true;
    bool suspendStateWorks = true;
    unsigned long error = ERROR_PRIVILEGE_NOT_HELD;
    std::vector<std::string> made;
};
Calls calls;

long FakeAdjust(unsigned long privilege, unsigned char enable, unsigned char currentThread, unsigned char* previous)
{
    ++calls.adjustCalls;
    calls.adjustedPrivilege = privilege;
    calls.adjustedEnable = enable;
    calls.adjustedThread = currentThread;
    calls.previousBeforeCall = *previous;
    *previous = 1;
    return 0;
}

Win32PowerCalls::AdjustPrivilege FindFakeAdjust()
{
    return calls.adjustFound ? FakeAdjust : nullptr;
}

bool FakeToken()
{
    ++calls.tokenCalls;
    return calls.tokenWorks;
}

int FakeExitWindowsEx(unsigned int flags, unsigned long reason)
{
    calls.made.push_back("ExitWindowsEx(" + std::to_string(flags) + ", " + std::to_string(reason) + ")");
    return calls.exitWindowsWorks;
}

int FakeSetSystemPowerState(int suspend, int force)
{
    calls.made.push_back("SetSystemPowerState(" + std::to_string(suspend) + ", " + std::to_string(force) + ")");
    return calls.powerStateWorks;
}

int FakeSetSuspendState(unsigned char hibernate, unsigned char force, unsigned char wakeupEventsDisabled)
{
    calls.made.push_back("SetSuspendState(" + std::to_string(hibernate) + ", " + std::to_string(force) + ", " +
                         std::to_string(wakeupEventsDisabled) + ")");
    return calls.suspendStateWorks;
}

unsigned long FakeLastError()
{
    return calls.error;
}

class Win32Power : public ::testing::Test {
protected:
    void SetUp() override { calls = Calls{}; }

    Win32PowerService service{Win32PowerCalls{FindFakeAdjust, FakeToken, FakeExitWindowsEx, FakeSetSystemPowerState,
                                              FakeSetSuspendState, FakeLastError}};
};

TEST_F(Win32Power, EachRequestMakesItsSystemCall)
{
    const struct {
        PowerRequest request;
        std::vector<std::string> made;
    } rows[] = {
        {PowerRequest::LogOff, {"ExitWindowsEx(4, 0)"}},
        {PowerRequest::Restart, {"ExitWindowsEx(6, 0)"}},
        {PowerRequest::PowerOff, {"ExitWindowsEx(12, 0)"}},
        {PowerRequest::Standby, {"SetSystemPowerState(1, 1)"}},
        {PowerRequest::Hibernate, {"SetSystemPowerState(0, 1)"}},
    };
    for (const auto& row : rows) {
        calls.made.clear();
        EXPECT_TRUE(service.Request(row.request).Done());
        EXPECT_EQ(calls.made, row.made);
    }
}

TEST_F(Win32Power, SleepFallsBackToSetSuspendStateWhereTheOlderCallFails)
{
    calls.powerStateWorks = false;
    EXPECT_TRUE(service.Request(PowerRequest::Standby).Done());
    EXPECT_EQ(calls.made, (std::vector<std::string>{"SetSystemPowerState(1, 1)", "SetSuspendState(0, 1, 0)"}));
    calls.made.clear();
    EXPECT_TRUE(service.Request(PowerRequest::Hibernate).Done());
    EXPECT_EQ(calls.made, (std::vector<std::string>{"SetSystemPowerState(0, 1)", "SetSuspendState(1, 1, 0)"}));
}

TEST_F(Win32Power, ARefusalGivesTheSystemsOwnReason)
{
    const struct {
        unsigned long error;
        PowerFailure failure;
    } rows[] = {
        {ERROR_PRIVILEGE_NOT_HELD, PowerFailure::AccessDenied},
        {ERROR_ACCESS_DENIED, PowerFailure::AccessDenied},
        {ERROR_NOT_SUPPORTED, PowerFailure::NotSupported},
        {ERROR_SHUTDOWN_IN_PROGRESS, PowerFailure::InProgress},
        {ERROR_INVALID_PARAMETER, PowerFailure::Other},
    };
    calls.exitWindowsWorks = false;
    calls.powerStateWorks = false;
    calls.suspendStateWorks = false;
    for (const auto& row : rows) {
        calls.error = row.error;
        for (const PowerRequest request : {PowerRequest::PowerOff, PowerRequest::Hibernate}) {
            const PowerOutcome outcome = service.Request(request);
            EXPECT_EQ(outcome.failure, row.failure) << row.error;
            EXPECT_EQ(outcome.detail, SystemErrorText(row.error)) << "FormatMessageW's text for " << row.error;
            EXPECT_FALSE(outcome.detail.empty());
        }
    }
}

TEST_F(Win32Power, ThePrivilegeIsTakenForTheProcessThroughNtdllAtEachUse)
{
    EXPECT_TRUE(service.Reachable());
    EXPECT_TRUE(service.Reachable());
    EXPECT_EQ(calls.adjustCalls, 2) << "looked up and called at every use";
    EXPECT_EQ(calls.adjustedPrivilege, 19u) << "the shutdown privilege";
    EXPECT_EQ(calls.adjustedEnable, 1);
    EXPECT_EQ(calls.adjustedThread, 0) << "for the whole process, not the calling thread";
    EXPECT_EQ(calls.previousBeforeCall, 0) << "the state variable is set to 0 before the call";
    EXPECT_EQ(calls.tokenCalls, 0);
}

TEST_F(Win32Power, WithoutRtlAdjustPrivilegeTheTokenIsAdjustedInstead)
{
    calls.adjustFound = false;
    calls.tokenWorks = true;
    EXPECT_TRUE(service.Reachable());
    EXPECT_EQ(calls.tokenCalls, 1);
    calls.tokenWorks = false;
    EXPECT_FALSE(service.Reachable()) << "no privilege step at all: hibernation does nothing";
}

TEST(Win32PowerOnThisSystem, TheRealLookupsFindTheirFunctions)
{
    // Only looked up, never called for the machine: the privilege call changes nothing that
    // lasts beyond this process, but ExitWindowsEx and the sleep calls are never made here.
    const Win32PowerCalls real = SystemPowerCalls();
    EXPECT_NE(real.findAdjustPrivilege(), nullptr) << "ntdll exports RtlAdjustPrivilege";
    EXPECT_NE(real.exitWindowsEx, nullptr);
    EXPECT_EQ(SystemErrorText(ERROR_PRIVILEGE_NOT_HELD).empty(), false);
}

} // namespace
} // namespace os
