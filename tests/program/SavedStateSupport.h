#pragma once

// Shared by the scenario tests of the calendar line, the saved alarm, the colour scheme and the
// first show: fixture files, the user's hive as another run would see it, and arming through the
// main window as a user does.

#include <filesystem>
#include <string>

#include "platform/os/HiveStore.h"
#include "platform/os/Registry.h"
#include "platform/os/Utf8Path.h"
#include "platform/sysutils/Conversions.h"
#include "platform/sysutils/DateTime.h"
#include "support/ProgramFixture.h"

namespace tavenor::testing {

inline constexpr const char* AliceKey = "\\SOFTWARE\\Orvelin\\Tavenor\\alice\\";

// A names.dat of `count` lines "line1", "line2"... with the given line end after each line (and
// after the last one only when `finalLineEnd`).
inline std::string NumberedNamesDat(const std::string& lineEnd, bool finalLineEnd = true, int count = 366)
{
    std::string text;
    for (int line = 1; line <= count; ++line) {
        text += "line" + std::to_string(line);
        if (line < count || finalLineEnd)
            text += lineEnd;
    }
    return text;
}

class SavedStateTest : public ProgramFixture {
protected:
    std::string HivePath() const { return ConfigFolderFile("registry.reg"); }

    // The user's key as a separate accessor sees it, afresh from the file at every call (an
    // accessor reads the file once per opening of the key).
    os::TRegistry& Hive()
    {
        if (!hive_)
            hive_ = std::make_unique<os::TRegistry>(HivePath());
        EXPECT_TRUE(hive_->OpenKey(AliceKey, true)) << "the test's own view of the user's key";
        return *hive_;
    }

    // A complete saved alarm-clock alarm, as a close of an earlier run writes it; `without` names
    // one value to leave out.
    void SaveAlarm(sysutils::TDateTime at, const std::string& message, sysutils::TDateTime lead = 0,
                   bool warningPending = false, int kind = 0, const std::string& without = "")
    {
        os::TRegistry& hive = Hive();
        const auto write = [&](const char* name, const auto& put) {
            if (without != name)
                put(name);
        };
        write("Alarm", [&](const char* n) { hive.WriteBool(n, true); });
        write("BUpozorneni", [&](const char* n) { hive.WriteBool(n, warningPending); });
        write("Vcas", [&](const char* n) { hive.WriteBool(n, true); });
        write("Zprava", [&](const char* n) { hive.WriteString(n, message); });
        write("Zvuk upozorneni", [&](const char* n) { hive.WriteString(n, ""); });
        write("Zvuk alarmu", [&](const char* n) { hive.WriteString(n, ""); });
        write("Kdy", [&](const char* n) { hive.WriteFloat(n, at); });
        write("Start", [&](const char* n) { hive.WriteFloat(n, at - sysutils::OneHour); });
        write("Upozorneni", [&](const char* n) { hive.WriteFloat(n, lead); });
        write("Typ", [&](const char* n) { hive.WriteInteger(n, kind); });
    }

    // Throws the hive file away, so that the next Hive() begins an empty one.
    void BeginHiveAgain()
    {
        hive_.reset();
        std::filesystem::remove(os::PathFromUtf8(HivePath()));
    }

    // Fills the main window's fields and presses "Aktivovat": an alarm clock at `at`, with a
    // warning `leadMinutes` before it when that is above 0.
    void ArmClockAlarm(sysutils::TDateTime at, const std::string& message, int leadMinutes = 0)
    {
        const sysutils::CalendarDate date = sysutils::DecodeDate(at);
        const sysutils::TimeOfDay time = sysutils::DecodeTime(at);
        TForm1& form = Main();
        form.ComboBox1.UserPick(amClock);
        form.Edit6.UserSetText(sysutils::IntToStr(date.year));
        form.Edit5.UserSetText(sysutils::IntToStr(date.month));
        form.Edit4.UserSetText(sysutils::IntToStr(date.day));
        form.Edit1.UserSetText(sysutils::IntToStr(time.hour));
        form.Edit2.UserSetText(sysutils::IntToStr(time.minute));
        form.Edit3.UserSetText(sysutils::IntToStr(time.second));
        form.Edit7.UserSetText(message);
        if (form.CheckBox2.Checked() != (leadMinutes > 0))
            form.CheckBox2.UserClick();
        if (leadMinutes > 0) {
            form.ComboBox3.UserPick(1);
            form.Edit8.UserSetText(sysutils::IntToStr(leadMinutes));
        }
        form.BitBtn1.UserClick();
        ASSERT_TRUE(form.Record().Armed) << "the test's alarm clock must arm";
    }

    // A kitchen timer of `minutes`, with no warning.
    void ArmTimer(int minutes, const std::string& message)
    {
        TForm1& form = Main();
        form.ComboBox1.UserPick(amTimer);
        form.Edit1.UserSetText("0");
        form.Edit2.UserSetText(sysutils::IntToStr(minutes));
        form.Edit3.UserSetText("0");
        form.Edit7.UserSetText(message);
        if (form.CheckBox2.Checked())
            form.CheckBox2.UserClick();
        form.BitBtn1.UserClick();
        ASSERT_TRUE(form.Record().Armed) << "the test's timer must arm";
    }

    // Hides the main window to the tray and shows it again, as the tray's first item does twice.
    void HideAndShowAgain()
    {
        Main().Obnovit1.UserClick();
        ASSERT_FALSE(Main().Visible());
        Main().Obnovit1.UserClick();
        ASSERT_TRUE(Main().Visible());
    }

    void TearDown() override
    {
        hive_.reset();
        ProgramFixture::TearDown();
    }

private:
    std::unique_ptr<os::TRegistry> hive_;
};

// The saved-state scenarios on Tuesday 22.12.2026 at 10:00, with no hive write fault left
// behind for the next test.
class TuesdayMorningTest : public SavedStateTest {
protected:
    static constexpr sysutils::TDateTime TuesdayTenAm = 46378.0 + 10.0 / 24;

    void SetUp() override
    {
        SavedStateTest::SetUp();
        SetClock(TuesdayTenAm);
    }
    void TearDown() override
    {
        os::SetHiveFaultForTesting(std::nullopt);
        SavedStateTest::TearDown();
    }
};

} // namespace tavenor::testing
