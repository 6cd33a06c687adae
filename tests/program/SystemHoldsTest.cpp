// What the program asks of the system for the alarm: a sleep inhibitor while a power action
// waits, a wake timer for a budík, a start at the next login while the saved alarm is pending;
// each taken and let go at its moments, against the headless backend's fakes of the three seams.

#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "app/AlarmEngine.h"
#include "app/AlarmSafeguards.h"
#include "AlarmEntry.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/MessageBox.h"
#include "SavedStateSupport.h"

namespace tavenor::testing {
namespace {

using ::testing::ElementsAreArray;
using sysutils::OneMinute;

constexpr const char* PowerOffReason = "Vypnutí počítače dne 22.12.2026 v 10:30:00: do té doby počítač neusne.";

class SystemHoldsTest : public TuesdayMorningTest {
protected:
    // A budík at 10:30 of today, of `kind`, with a warning of `leadMinutes` (0: none).
    void ArmBudik(int kind, int leadMinutes, const std::string& at = "30")
    {
        AlarmEntry entry;
        entry.mode = amClock;
        entry.hours = "10";
        entry.minutes = at;
        entry.day = "22";
        entry.month = "12";
        entry.year = "2026";
        entry.kind = kind;
        entry.warn = leadMinutes > 0;
        if (leadMinutes > 0)
            entry.lead = std::to_string(leadMinutes);
        if (!Main().Visible())
            Main().ikona.ShowMainForm();
        Fill(Main(), entry);
        Main().BitBtn1.UserClick();
        ASSERT_TRUE(Main().Record().Armed) << "the test's budík must arm";
    }

    void ArmMinutka(int kind, int minutes)
    {
        AlarmEntry entry;
        entry.mode = amTimer;
        entry.minutes = std::to_string(minutes);
        entry.kind = kind;
        entry.warn = false;
        Fill(Main(), entry);
        Main().BitBtn1.UserClick();
        ASSERT_TRUE(Main().Record().Armed) << "the test's minutka must arm";
    }

    void ExpectTrayCancel()
    {
        ExpectBox(CancelCaption, CancelQuestion, vcl::MB_ICONQUESTION | vcl::MB_YESNO, vcl::IDYES);
        ExpectBox(CancelCaption, "Alarm byl zrušen.", vcl::MB_ICONINFORMATION);
    }

    void ForgetCalls()
    {
        platform.sleepInhibitor = {};
        platform.wakeTimer.calls.clear();
        platform.loginStart = {};
    }
};

// Each row starts the program at 10:00 on a fresh hive, runs its steps and compares every call
// each seam got, in order; then the program ends. A start that restores nothing clears a wake
// timer an earlier run may have left and takes back the start at login.
TEST_F(SystemHoldsTest, EachHoldIsTakenAndLetGoAtItsMoments)
{
    struct Row {
        const char* moment;
        std::function<void()> steps;
        std::vector<std::string> sleep, wake, login;
        bool loginStartAfter;
    };
    const Row rows[] = {
        {"arming a Vypnutí počítače budík with a warning",
         [&] { ArmBudik(atPowerOff, 5); },
         {"Hold(" + std::string(PowerOffReason) + ")"},
         {"Clear()", "Set(22.12.2026 10:25:00)"},
         {"Disable()", "Enable()"},
         true},
        {"restoring a saved Vypnutí počítače budík",
         [&] {
             SaveAlarm(TuesdayTenAm + 30 * OneMinute, "", 5 * OneMinute, /*warningPending=*/true, atPowerOff);
             Restart();
             ASSERT_TRUE(Main().Record().Armed);
         },
         {"Hold(" + std::string(PowerOffReason) + ")"},
         {"Clear()", "Set(22.12.2026 10:25:00)"},
         {"Disable()", "Enable()"},
         true},
        {"cancelling from the tray",
         [&] {
             ArmBudik(atPowerOff, 0);
             ExpectTrayCancel();
             Main().Zruitalarm1.UserClick();
         },
         {"Hold(" + std::string(PowerOffReason) + ")", "Release()"},
         {"Clear()", "Set(22.12.2026 10:30:00)", "Clear()"},
         {"Disable()", "Enable()", "Disable()"},
         false},
        {"cancelling a restored alarm from the tray",
         [&] {
             SaveAlarm(TuesdayTenAm + 30 * OneMinute, "", 0, false, atRestart);
             Restart();
             ExpectTrayCancel();
             Main().Zruitalarm1.UserClick();
         },
         {"Hold(Restart počítače dne 22.12.2026 v 10:30:00: do té doby počítač neusne.)", "Release()"},
         {"Clear()", "Set(22.12.2026 10:30:00)", "Clear()"},
         {"Disable()", "Enable()", "Disable()"},
         false},
        {"cancelling in the warning",
         [&] {
             ArmBudik(atLogOff, 1, "02");
             ExpectBox(CancelCaption, CancelQuestion, vcl::MB_ICONQUESTION | vcl::MB_YESNO, vcl::IDYES);
             platform.loop.At(61s, [] {
                 ASSERT_TRUE(Form2->Visible()) << "the warning is open";
                 Form2->BitBtn2.UserClick();
             });
             Advance(62s);
             ASSERT_EQ(Main().Tag(), 1) << "cancelled in the warning";
         },
         {"Hold(Odhlášení uživatele dne 22.12.2026 v 10:02:00: do té doby počítač neusne.)", "Release()"},
         {"Clear()", "Set(22.12.2026 10:01:00)", "Clear()"},
         {"Disable()", "Enable()", "Disable()"},
         false},
        {"firing a notice budík",
         [&] {
             ArmBudik(atNotice, 0, "01");
             Advance(61s);
             ASSERT_TRUE(Form3->Visible()) << "the notice fired";
         },
         {},
         {"Clear()", "Set(22.12.2026 10:01:00)", "Clear()"},
         {"Disable()", "Enable()", "Disable()"},
         false},
        {"firing a Vypnutí počítače budík: let go before the power request",
         [&] {
             ArmBudik(atPowerOff, 0, "01");
             Advance(61s);
             ASSERT_EQ(platform.power.requests.size(), 1u) << "the power-off was asked for";
         },
         {"Hold(Vypnutí počítače dne 22.12.2026 v 10:01:00: do té doby počítač neusne.)", "Release()"},
         {"Clear()", "Set(22.12.2026 10:01:00)", "Clear()"},
         {"Disable()", "Enable()", "Disable()"},
         false},
        {"re-arming with another kind",
         [&] {
             ArmBudik(atPowerOff, 0);
             ArmBudik(atNotice, 0, "45");
         },
         {"Hold(" + std::string(PowerOffReason) + ")", "Release()"},
         {"Clear()", "Set(22.12.2026 10:30:00)", "Set(22.12.2026 10:45:00)"},
         {"Disable()", "Enable()"},
         true},
        {"a minutka of Restart počítače: sleep held, no wake, not kept for the next login",
         [&] { ArmMinutka(atRestart, 20); },
         {"Hold(Restart počítače dne 22.12.2026 v 10:20:00: do té doby počítač neusne.)"},
         {"Clear()"},
         {"Disable()"},
         false},
        {"an Úsporný režim budík: neither sleep held nor a wake",
         [&] { ArmBudik(atStandby, 0); },
         {},
         {"Clear()"},
         {"Disable()", "Enable()"},
         true},
        {"\"Konec\" in the tray with a Vypnutí počítače budík armed",
         [&] {
             ArmBudik(atPowerOff, 0);
             Main().Konec1.UserClick();
             Stop(); // the loop has ended: the program goes
         },
         {"Hold(" + std::string(PowerOffReason) + ")", "Release()"},
         {"Clear()", "Set(22.12.2026 10:30:00)", "Clear()"},
         {"Disable()", "Enable()"},
         true},
        {"the session's end with a Vypnutí počítače budík armed",
         [&] {
             ArmBudik(atPowerOff, 0);
             vcl::Application->EndSession(vcl::AfterStoring::End);
             ASSERT_FALSE(Running());
             Stop();
         },
         {"Hold(" + std::string(PowerOffReason) + ")", "Release()"},
         {"Clear()", "Set(22.12.2026 10:30:00)", "Clear()"},
         {"Disable()", "Enable()"},
         true},
        {"the session saved: the program runs on, holding what it held",
         [&] {
             ArmBudik(atPowerOff, 0);
             vcl::Application->EndSession(vcl::AfterStoring::RunOn);
             ASSERT_TRUE(Running());
         },
         {"Hold(" + std::string(PowerOffReason) + ")"},
         {"Clear()", "Set(22.12.2026 10:30:00)"},
         {"Disable()", "Enable()"},
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.moment);
        BeginHiveAgain();
        KeepSavedColour(); // some rows' runs end without the close
        SetClock(TuesdayTenAm);
        Start();
        row.steps();
        EXPECT_THAT(platform.sleepInhibitor.calls, ElementsAreArray(row.sleep)) << "the sleep inhibitor";
        EXPECT_THAT(platform.wakeTimer.calls, ElementsAreArray(row.wake)) << "the wake timer";
        EXPECT_THAT(platform.loginStart.calls, ElementsAreArray(row.login)) << "the start at login";
        // However the program then ends, it leaves no hold that only a running program can use.
        Stop();
        EXPECT_FALSE(platform.sleepInhibitor.held) << "nothing is held once the program has ended";
        EXPECT_FALSE(platform.wakeTimer.at) << "no wake is left for a program that no longer runs";
        EXPECT_EQ(platform.loginStart.enabled, row.loginStartAfter) << "the start at login follows the saved alarm";
        ForgetCalls();
    }
}

TEST(SafeguardsForTest, WhatEachAlarmAsksOfTheSystem)
{
    const TDateTime at = 46378.0 + 20.0 / 24; // 22.12.2026 20:00:00
    struct Row {
        const char* name;
        std::int32_t kind;
        bool atSetTime;
        bool warningPending;
        int cancelled;
        bool armed;
        bool sleepHeld;
        std::optional<TDateTime> wakeAt;
        TDateTime now = 46378.0 + 10.0 / 24; // that morning
    };
    const Row rows[] = {
        {"a notice budík wakes for its warning", atNotice, true, true, 0, true, false, at - 5 * OneMinute},
        {"a budík whose warning was shown wakes for the alarm", atNotice, true, false, 0, true, false, at},
        {"a power-off budík holds sleep and wakes", atPowerOff, true, true, 0, true, true, at - 5 * OneMinute},
        {"a log-off minutka holds sleep, never wakes", atLogOff, false, true, 0, true, true, std::nullopt},
        {"hibernation wakes nothing and holds nothing", atHibernate, true, false, 0, true, false, std::nullopt},
        {"standby wakes nothing and holds nothing", atStandby, true, false, 0, true, false, std::nullopt},
        {"cancelled in the warning: nothing", atPowerOff, true, false, 1, true, false, std::nullopt},
        {"disarmed: nothing", atRestart, true, true, 0, false, false, std::nullopt},
        {"a saved kind the list does not have wakes, holds nothing", 9, true, false, 0, true, false, at},
        {"a warning whose instant has passed wakes for the alarm", atNotice, true, true, 0, true, false, at,
         at - 2 * OneMinute},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AlarmRecord record;
        record.Kind = row.kind;
        record.AtSetTime = row.atSetTime;
        record.WarningPending = row.warningPending;
        record.Armed = row.armed;
        record.AlarmAt = at;
        record.WarningLead = 5 * OneMinute;
        const Safeguards wanted = SafeguardsFor(record, row.cancelled, /*savedAlarmPending=*/true, row.now);
        EXPECT_EQ(!wanted.sleepReason.empty(), row.sleepHeld);
        ASSERT_EQ(wanted.wakeAt.has_value(), row.wakeAt.has_value());
        if (row.wakeAt) {
            EXPECT_NEAR(*wanted.wakeAt, *row.wakeAt, 1e-9);
        }
        EXPECT_TRUE(wanted.startAtLogin) << "the start at login follows the key alone";
    }
}

} // namespace
} // namespace tavenor::testing
