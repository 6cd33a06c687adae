// What the soak's user and machine do, one step at a time.

#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/os/Utf8Path.h"
#include "platform/sysutils/Conversions.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/MessageBox.h"
#include "soak/ArmingOracle.h"
#include "soak/SoakWorld.h"
#include "store/ColourScheme.h"
#include "support/TestFiles.h"
#include "ui/Tavenor.h"
#include "ui/Upozorneni.h"

namespace tavenor::soak {

using namespace std::chrono_literals;

using sysutils::IntToStr;

namespace {

std::string MaybeTwoDigits(int value, bool twoDigits)
{
    return twoDigits && value < 10 ? "0" + IntToStr(value) : IntToStr(value);
}

void MakeSound(const std::string& path)
{
    if (std::filesystem::exists(os::PathFromUtf8(path)))
        return;
    std::ofstream out(os::PathFromUtf8(path), std::ios::binary);
    out << testing::SmallWave();
}

} // namespace

void SoakWorld::RunStep(const Step& step)
{
    bool advanced = false;
    CloseKind close = CloseKind::Stores;
    TForm1& main = Main();
    switch (step.kind) {
    case StepKind::ArmClock:
        Arm(amClock);
        break;
    case StepKind::ArmTimer:
        Arm(amTimer);
        break;
    case StepKind::Fiddle:
        Fiddle();
        break;
    case StepKind::CancelFromTray:
        if (main.Zruitalarm1.Visible())
            main.Zruitalarm1.UserClick();
        break;
    case StepKind::PickColour: {
        const int item = Roll(5);
        main.ComboBox4.UserPick(item);
        // A colour other than the window's is written to Color.dat at once, whatever way the
        // run ends.
        if (vcl::TColor picked{}; ColourOfItem(item, picked) && picked != colour_) {
            colour_ = picked;
            colourFile_ = ColourFile::Value;
            colourInFile_ = picked;
            std::ifstream file(os::PathFromUtf8(programFolder_ + "/Color.dat"), std::ios::binary);
            const std::string held((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            if (held != sysutils::IntToStr(colour_))
                Fail("Color.dat after a pick is \"" + held + "\", expected " + sysutils::IntToStr(colour_));
        }
        break;
    }
    case StepKind::HideShow:
        main.Obnovit1.UserClick();
        break;
    case StepKind::Minimize:
        if (main.Visible())
            main.UserMinimize();
        break;
    case StepKind::CloseBox:
        if (main.Visible())
            main.UserCloseBox();
        break;
    case StepKind::TrayExit:
        main.Konec1.UserClick();
        break;
    case StepKind::ExitButton:
        if (main.Visible()) {
            main.BitBtn2.UserClick();
            close = CloseKind::StoresNothing;
        }
        break;
    case StepKind::Standby:
        platform_->loop.Suspend(std::chrono::minutes(1 + Roll(600)));
        break;
    case StepKind::DaylightSaving: {
        const std::chrono::hours jump = Roll(2) == 0 ? 1h : -1h;
        platform_->loop.JumpClock(jump);
        // A kitchen timer follows the jump at the next tick; an alarm clock keeps its instant.
        wallJump_ += std::chrono::duration<double, std::chrono::days::period>(jump).count();
        break;
    }
    case StepKind::Advance:
        AdvanceTime();
        advanced = true;
        break;
    }
    CheckInvariants(advanced);
    if (!Running())
        AfterTermination(closingActionFired_ ? CloseKind::Stores : close);
}

void SoakWorld::AdvanceTime()
{
    const int band = Roll(100);
    using std::chrono::milliseconds, std::chrono::seconds;
    milliseconds by{};
    if (band < 45)
        by = 500ms + milliseconds(Roll(9500));
    else if (band < 80)
        by = 10s + milliseconds(Roll(590'000));
    else if (band < 97)
        by = 10min + seconds(Roll(6 * 3600));
    else
        by = 6h + seconds(Roll(42 * 3600));
    platform_->loop.AdvanceBy(by);
}

void SoakWorld::ShowMainWindow()
{
    if (!Main().Visible())
        Main().Obnovit1.UserClick();
}

void SoakWorld::TypeInto(vcl::TEdit& edit, const std::string& text)
{
    edit.UserTabInto();
    edit.UserType(text);
}

void SoakWorld::Arm(int mode)
{
    ShowMainWindow();
    TForm1& f = Main();
    const int id = static_cast<int>(armings_.size());
    const sysutils::TDateTime now = platform_->loop.LocalNow();
    f.ComboBox1.UserPick(mode);

    int h = 0, m = 0, s = 0;
    if (mode == amClock) {
        const int band = Roll(100);
        double seconds = 0;
        if (band < 8)
            seconds = -Roll(3600);
        else if (band < 60)
            seconds = 5 + Roll(3600);
        else if (band < 85)
            seconds = 3600 + Roll(20 * 3600);
        else
            seconds = 86400 + Roll(9 * 86400);
        const sysutils::TDateTime at = now + seconds / 86400.0;
        const sysutils::CalendarDate date = sysutils::DecodeDate(at);
        const sysutils::TimeOfDay time = sysutils::DecodeTime(at);
        h = time.hour, m = time.minute, s = time.second;
        int day = date.day, month = date.month, year = date.year;
        if (Roll(15) == 0) {
            // A date the calendar or the month's length does not have.
            const int pick = Roll(3);
            day = pick == 0 ? 31 : pick == 1 ? 30 : 29;
            month = pick == 0 ? 4 + 2 * Roll(2) : 2;
            year = pick == 2 ? 2027 : year;
        }
        TypeInto(f.Edit4, IntToStr(day));
        TypeInto(f.Edit5, IntToStr(month));
        // A year typed digit by digit passes through the spin's lower end and wraps; users paste it.
        f.Edit6.UserSetText(IntToStr(year));
    } else {
        h = Roll(4) == 0 ? Roll(24) : 0;
        m = Roll(60);
        s = Roll(60);
    }
    TypeInto(f.Edit1, IntToStr(h));
    TypeInto(f.Edit2, MaybeTwoDigits(m, Roll(2) == 0));
    TypeInto(f.Edit3, MaybeTwoDigits(s, Roll(2) == 0));

    const int roll = Roll(20);
    const int kind = roll < 12 || roll == 19 ? atNotice : roll < 15 ? atStandby : roll - 14;
    f.ComboBox2.UserPick(kind);
    if (kind == atNotice)
        f.Edit7.UserSetText("zpráva " + std::to_string(id));

    const bool warn = Roll(2) == 0;
    if (f.CheckBox2.Checked() != warn)
        f.CheckBox2.UserClick();
    if (warn) {
        const int unit = Roll(3);
        TypeInto(f.Edit8, IntToStr(unit == 2 ? Roll(3) : Roll(40)));
        f.ComboBox3.UserPick(unit);
    }
    if (!f.CheckBox3.Checked())
        f.CheckBox3.UserClick();
    if (!f.CheckBox4.Checked())
        f.CheckBox4.UserClick();
    MakeSound(SoundPath("alarm", id));
    MakeSound(SoundPath("warn", id));
    f.Edit9.UserSetText(SoundPath("alarm", id));
    f.Edit10.UserSetText(SoundPath("warn", id));

    ArmingInput input;
    input.mode = f.ComboBox1.ItemIndex();
    input.hours = f.Edit1.Text(), input.minutes = f.Edit2.Text(), input.seconds = f.Edit3.Text();
    input.day = f.Edit4.Text(), input.month = f.Edit5.Text(), input.year = f.Edit6.Text();
    input.warn = f.CheckBox2.Checked();
    input.lead = f.Edit8.Text();
    input.leadUnit = f.ComboBox3.ItemIndex();
    input.previousLead = f.Record().NewWarningLead;
    input.now = now;
    const ArmingOutcome expected = PredictArming(input);
    const std::string message = f.Edit7.Text();
    armingMessage_ = message;

    platform_->user.ForgetShownBoxes();
    if (expected.kind == ArmingOutcome::Kind::DefaultReport)
        allowedReports_.push_back(expected.text);
    arming_ = true;
    f.BitBtn1.UserClick();
    arming_ = false;
    if (expected.kind == ArmingOutcome::Kind::DefaultReport)
        allowedReports_.pop_back();

    const headless::ShownBox* shown = nullptr;
    for (const headless::ShownBox& box : platform_->user.ShownBoxes())
        if (!shown && (box.flags == vcl::MB_ICONWARNING || box.caption == "Tavenor"))
            shown = &box;
    const std::string fields = "fields " + input.hours + ":" + input.minutes + ":" + input.seconds +
                               (mode == amClock ? " " + input.day + "." + input.month + "." + input.year : "") +
                               ", lead " + (input.warn ? input.lead + " unit " + IntToStr(input.leadUnit) : "none");
    if (expected.kind != ArmingOutcome::Kind::Armed) {
        if (!shown || shown->text != expected.text)
            Fail("arming with " + fields + " should show \"" + expected.text + "\", showed " +
                 (shown ? "\"" + shown->text + "\"" : "no box"));
        platform_->user.ForgetShownBoxes();
        return;
    }
    platform_->user.ForgetShownBoxes();
    if (shown) {
        Fail("arming with " + fields + " should arm, showed \"" + shown->text + "\"");
        return;
    }
    if (!Running())
        return; // an earlier alarm's closing action came first
    const AlarmRecord& record = f.Record();
    if (!record.Armed || record.AlarmAt != expected.alarmAt || record.WarningLead != expected.lead)
        Fail("arming with " + fields + " armed another alarm than the fields say");
    if (f.Visible())
        Fail("arming left the main window shown");
    message_ = message;
    armings_.push_back({kind, mode == amClock, expected.alarmAt, 0, 0, false});
    wallJump_ = 0;
    current_ = id;
    armed_ = true;
    cancelItemOffered_ = true;
    cancelledInWarning_ = false;
}

void SoakWorld::Fiddle()
{
    ShowMainWindow();
    TForm1& f = Main();
    vcl::TEdit* edits[] = {&f.Edit1, &f.Edit2, &f.Edit3, &f.Edit4, &f.Edit5, &f.Edit6};
    vcl::TUpDown* spins[] = {&f.UpDown1, &f.UpDown2, &f.UpDown3, &f.UpDown4, &f.UpDown5, &f.UpDown6};
    static const std::string keys = "0123456789-+$xa :";
    const int count = 1 + Roll(10);
    for (int i = 0; i < count; ++i) {
        const int which = Roll(6);
        if (!edits[which]->EnabledInTree())
            continue;
        switch (Roll(6)) {
        case 0: {
            std::string text;
            for (int k = Roll(4); k >= 0; --k)
                text += keys[static_cast<std::size_t>(Roll(static_cast<int>(keys.size())))];
            TypeInto(*edits[which], text);
            break;
        }
        case 1:
            edits[which]->UserKeyDown(Roll(2) == 0 ? vcl::VirtualKey::Up : vcl::VirtualKey::Down);
            break;
        case 2:
            if (Roll(2) == 0)
                spins[which]->UserClickUp();
            else
                spins[which]->UserClickDown();
            break;
        case 3:
            edits[which]->UserFocus();
            break;
        case 4:
            edits[which]->UserType(std::string(1, keys[static_cast<std::size_t>(Roll(static_cast<int>(keys.size())))]));
            break;
        default:
            edits[which]->UserKeyPress('\r');
            break;
        }
    }
    for (vcl::TEdit* edit : edits) {
        int value = 0;
        if (!sysutils::TryStrToInt(edit->Text(), value))
            Fail("a time or date field keeps \"" + edit->Text() + "\", not a number");
    }
}

void SoakWorld::AnswerWarningDialog()
{
    if (!Running() || !Form2 || !Form2->Visible())
        return;
    ScanEvents();
    std::mt19937_64 choice(random_());
    switch (choice() % 10) {
    case 0:
    case 1:
        Form2->BitBtn1.UserClick(); // OK
        break;
    case 2:
    case 3:
        Form2->BitBtn2.UserClick(); // Zrušit, then Yes or No
        break;
    case 4:
    case 5:
        Form2->UserCloseBox();
        break;
    case 6:
        // The tray menu stays usable while the dialog is open.
        if (Main().Zruitalarm1.Visible())
            Main().Zruitalarm1.UserClick();
        break;
    case 7:
        if (choice() % 4 == 0)
            Main().Konec1.UserClick();
        break;
    default:
        break; // leaves it open a while longer; the alarm may come meanwhile
    }
}

} // namespace tavenor::soak
