#include "soak/SoakWorld.h"

#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>


#include "app/AlarmEngine.h"
#include "app/TrayHint.h"
#include "platform/os/Registry.h"
#include "platform/os/Utf8Path.h"
#include "platform/sysutils/Conversions.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/MessageBox.h"
#include "support/TestFiles.h"
#include "ui/Startup.h"
#include "ui/Tavenor.h"
#include "ui/Upozorneni.h"
#include "ui/Zprava.h"

namespace tavenor::soak {

using namespace std::chrono_literals;

namespace {

constexpr const char* UserName = "alice";

void WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream out(os::PathFromUtf8(path), std::ios::binary | std::ios::trunc);
    out << content;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(os::PathFromUtf8(path), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool IsPowerKind(int kind)
{
    return kind >= atLogOff && kind <= atHibernate;
}

bool ClosesProgram(int kind)
{
    return IsPowerKind(kind) && kind != atStandby;
}

} // namespace

SoakWorld::SoakWorld()
    : folders_("tavenor-soak", UserName), root_(folders_.Root()), programFolder_(folders_.ProgramFolder()),
      configFolder_(folders_.ConfigFolder())
{
    folders_.CopyIntoProgramFolder(testing::NamesDatSource(), "names.dat");
    std::filesystem::create_directories(os::PathFromUtf8(programFolder_ + "/bmp"));
    WriteFile(programFolder_ + "/bmp/obnovit.bmp", testing::SmallBitmap());
    WriteFile(programFolder_ + "/bmp/minimalizovat.bmp", testing::SmallBitmap());

    platform_ = std::make_unique<headless::HeadlessPlatform>();
    headless::SetFailureHandler([this](const std::string& message) { Fail("headless backend: " + message); });
    platform_->user.SetBoxResponder([this](const headless::ShownBox& box) { return Answer(box); });
    start_ = platform_->loop.MonotonicNow();
}

SoakWorld::~SoakWorld()
{
    Stop();
    platform_.reset();
    headless::SetFailureHandler(nullptr);
}

double SoakWorld::SimulatedDays() const
{
    return std::chrono::duration<double, std::chrono::days::period>(platform_->loop.MonotonicNow() - start_).count();
}

std::string SoakWorld::Summary() const
{
    int firings = 0, warnings = 0, cancelled = 0;
    for (const Arming& arming : armings_) {
        firings += arming.firings;
        warnings += arming.warnings;
        cancelled += arming.cancelled ? 1 : 0;
    }
    char text[200];
    std::snprintf(text, sizeof text, "%zu armings, %d firings, %d warnings, %d cancelled, %d starts, %d restores",
                  armings_.size(), firings, warnings, cancelled, starts_, restores_);
    return text;
}

std::optional<std::string> SoakWorld::Run(const std::vector<Step>& steps)
{
    // The warning dialog is answered by a user who looks at the screen now and then.
    std::function<void()> look = [this, &look] {
        AnswerWarningDialog();
        platform_->loop.At(700ms, look);
    };
    platform_->loop.At(700ms, look);

    random_.seed(1);
    Start();
    for (const Step& step : steps) {
        if (!failures_.empty())
            break;
        lastStep_ = StepName(step.kind);
        random_.seed(step.seed);
        RunStep(step);
    }
    if (failures_.empty())
        return std::nullopt;
    return failures_.front();
}

void SoakWorld::Fail(const std::string& rule)
{
    failures_.push_back("after step " + lastStep_ + ": " + rule);
}

TForm1& SoakWorld::Main()
{
    return *Form1;
}

bool SoakWorld::Running() const
{
    return vcl::Application && !vcl::Application->Terminated();
}

std::string SoakWorld::SoundPath(const char* what, int arming) const
{
    return root_ + "/" + what + "-" + std::to_string(arming) + ".wav";
}

void SoakWorld::Start()
{
    allowedReports_.clear();
    if (colourFile_ == ColourFile::Empty)
        allowedReports_.push_back("'' is not a valid integer value.");
    const bool restore = stored_.alarm && stored_.kdy > platform_->loop.LocalNow();
    if (restore && !lastRunStored_ && stored_.arming >= 0) {
        // The last run ended by the "Konec" button, which stores nothing: the alarm as the key
        // kept it at its arming comes back, a new life for it (its warning too).
        armings_[static_cast<std::size_t>(stored_.arming)].firings = 0;
        armings_[static_cast<std::size_t>(stored_.arming)].warnings = 0;
        armings_[static_cast<std::size_t>(stored_.arming)].cancelled = false;
    }

    CreateProgram();
    Main().Timer1.SetOnTimer([this](vcl::TComponent*) { OnTick(); });
    cancelItemOffered_ = false;
    cancelledInWarning_ = false;
    armed_ = false;
    current_ = -1;
    closingActionFired_ = false;
    vcl::Application->BeginRun();

    ++starts_;
    if (restore) {
        ++restores_;
        armed_ = true;
        cancelItemOffered_ = true; // a restored alarm can be cancelled from the tray
        current_ = stored_.arming;
        message_ = stored_.message;
    }
    if (Main().Record().Armed != restore)
        Fail(restore ? "the alarm kept at the last close was not restored" : "a start armed an alarm nothing kept");
    else if (restore && Main().Record().AlarmAt != stored_.kdy)
        Fail("the restored alarm's instant differs from the one kept");
    if (Main().Zruitalarm1.Visible() != restore)
        Fail(restore ? "\"Zrušit alarm\" is not offered for the restored alarm"
                     : "\"Zrušit alarm\" is offered right after a start that restored nothing");

    if (colourFile_ == ColourFile::Missing) {
        colourFile_ = ColourFile::Empty;
        colour_ = vcl::clSkyBlue;
        if (!std::filesystem::exists(os::PathFromUtf8(programFolder_ + "/Color.dat")))
            Fail("the first start did not create Color.dat");
    } else if (colourFile_ == ColourFile::Empty) {
        colour_ = vcl::clSkyBlue;
    } else {
        colour_ = colourInFile_;
    }
    if (Main().Colour() != colour_)
        Fail("the main window's colour after a start is " + std::to_string(Main().Colour()) + ", expected " +
             std::to_string(colour_));
}

void SoakWorld::Stop()
{
    if (vcl::Application)
        DestroyProgram();
}

void SoakWorld::AfterTermination(CloseKind close)
{
    ScanEvents();
    lastRunStored_ = close == CloseKind::Stores;
    // What a completed close must have written, from the model alone. The key follows every
    // arming, cancel and firing, so an end that stores nothing leaves the same alarm in it.
    if (armed_ && current_ >= 0 && armings_[static_cast<std::size_t>(current_)].clock && !cancelledInWarning_) {
        stored_.alarm = true;
        stored_.arming = current_;
        stored_.kdy = armings_[static_cast<std::size_t>(current_)].alarmAt;
        stored_.message = message_;
    } else {
        stored_.alarm = false;
    }
    if (close == CloseKind::Stores) {
        os::TRegistry hive(configFolder_ + "/registry.reg");
        if (!hive.OpenKey(std::string("\\SOFTWARE\\Orvelin\\Tavenor\\") + UserName + "\\", false)) {
            Fail("after a completed close the user's key is missing");
        } else {
            try {
                if (hive.ReadBool("Alarm") != stored_.alarm)
                    Fail(std::string("the close stored \"Alarm\" = ") + (stored_.alarm ? "0" : "1"));
                else if (stored_.alarm && hive.ReadFloat("Kdy") != stored_.kdy)
                    Fail("the close stored another instant than the armed alarm's");
                else if (stored_.alarm && hive.ReadString("Zvuk alarmu") != SoundPath("alarm", stored_.arming))
                    Fail("the close stored another alarm sound than the armed alarm's");
            } catch (const std::exception& failure) {
                Fail(std::string("the stored alarm cannot be read back: ") + failure.what());
            }
        }
        colourFile_ = ColourFile::Value;
        colourInFile_ = colour_;
        if (ReadFile(programFolder_ + "/Color.dat") != sysutils::IntToStr(colour_))
            Fail("Color.dat after a completed close is \"" + ReadFile(programFolder_ + "/Color.dat") + "\", expected " +
                 sysutils::IntToStr(colour_));
    }
    Stop();
    if (platform_->sleepInhibitor.held || platform_->wakeTimer.at)
        Fail("the program ended holding off sleep or with a wake set");
    // The program stays off a while before the user starts it again.
    platform_->loop.AdvanceBy(std::chrono::minutes(30 * Roll(4)));
    Start();
}

void SoakWorld::HoldMaybe()
{
    // Now and then the user takes a few seconds to answer; ticks go on meanwhile.
    if (Roll(3) != 0)
        return;
    auto& loop = platform_->loop;
    const std::chrono::milliseconds hold = 500ms + std::chrono::milliseconds(Roll(5000));
    const sysutils::MonotonicInstant until = loop.MonotonicNow() + hold;
    loop.At(hold, [] {});
    loop.RunUntil([&] { return loop.MonotonicNow() >= until; });
    ScanEvents();
}

int SoakWorld::Answer(const headless::ShownBox& box)
{
    ScanEvents(); // what the program did before it asked
    if (box.caption == "Tavenor" && box.flags == (vcl::MB_OK | vcl::MB_ICONERROR)) {
        bool allowed = false;
        for (const std::string& text : allowedReports_)
            allowed = allowed || text == box.text;
        if (!allowed)
            Fail("the default report showed \"" + box.text + "\"");
        return vcl::IDOK;
    }
    if (box.caption == CancelCaption && box.text == CancelQuestion && box.flags == 0x24) {
        HoldMaybe();
        const bool yes = Roll(2) == 0;
        if (yes && box.ownerName == "Form2") {
            cancelledInWarning_ = true;
            if (armed_ && current_ >= 0)
                armings_[static_cast<std::size_t>(current_)].cancelled = true;
        } else if (yes) {
            if (armed_ && current_ >= 0)
                armings_[static_cast<std::size_t>(current_)].cancelled = true;
            armed_ = false;
        }
        return yes ? vcl::IDYES : vcl::IDNO;
    }
    if (box.caption == CancelCaption && box.text == "Alarm byl zrušen." && box.flags == 0x40)
        return vcl::IDOK;
    if (arming_ && box.flags == vcl::MB_ICONWARNING) {
        // The lead and instant tests come after the message is taken: an alarm still armed from
        // before fires with the new message, also from a tick while this box is open.
        if (box.caption == "Špatně zadaný čas")
            message_ = armingMessage_;
        HoldMaybe();
        return vcl::IDOK;
    }
    Fail("an unexpected box: \"" + box.caption + "\", \"" + box.text + "\", flags " + std::to_string(box.flags));
    return (box.flags & 0x0F) == vcl::MB_YESNO ? vcl::IDNO : vcl::IDOK;
}

void SoakWorld::OnTick()
{
    // Once the program has been told to end, its loop delivers nothing more; the virtual loop
    // still runs the timers until the step is over, so the ticks stop here.
    if (!Running())
        return;
    Main().Timer1Timer();
    ScanEvents();
    if (noticeDue_) {
        // The tick that fired a notice alarm has shown it with the alarm's message.
        if (!Form3->Visible() || Form3->Memo1.Text() != *noticeDue_)
            Fail("the notice shows \"" + Form3->Memo1.Text() + "\", not the alarm's message \"" + *noticeDue_ + "\"");
        noticeDue_.reset();
    }
    const AlarmRecord& record = Main().Record();
    const std::string expected = TrayHintText(record.Armed, record.AlarmAt, platform_->loop.LocalNow());
    if (Main().ikona.Hint() != expected)
        Fail("the tray hint after a tick is \"" + Main().ikona.Hint() + "\", expected \"" + expected + "\"");
}

void SoakWorld::ScanEvents()
{
    auto& sound = platform_->sound;
    for (const std::string& line : sound.Log()) {
        const std::size_t open = line.find(" open ");
        if (open == std::string::npos)
            continue;
        const std::string path = line.substr(open + 6);
        const std::string name = os::Utf8FromPath(os::PathFromUtf8(path).stem());
        const std::size_t dash = name.find('-');
        if (dash == std::string::npos)
            continue;
        const int id = std::atoi(name.c_str() + dash + 1);
        if (id < 0 || static_cast<std::size_t>(id) >= armings_.size()) {
            Fail("a sound of no arming played: " + path);
            continue;
        }
        Arming& arming = armings_[static_cast<std::size_t>(id)];
        const bool alarm = name.compare(0, dash, "alarm") == 0;
        if (arming.cancelled)
            Fail(std::string("a cancelled alarm ") + (alarm ? "fired" : "warned") + " (arming " + std::to_string(id) + ")");
        if (id != current_ || !armed_)
            Fail(std::string("an alarm that is not armed ") + (alarm ? "fired" : "warned") + " (arming " +
                 std::to_string(id) + ")");
        if (alarm) {
            if (++arming.firings > 1)
                Fail("an alarm fired twice (arming " + std::to_string(id) + ")");
            armed_ = false;
            if (arming.kind == atNotice)
                noticeDue_ = message_;
            if (IsPowerKind(arming.kind))
                ++expectedPowerRequests_;
            if (ClosesProgram(arming.kind))
                closingActionFired_ = true;
        } else if (SetAnewAfterALateResume(arming)) {
            arming.warnings = 1;
        } else if (++arming.warnings > 1) {
            Fail("an alarm warned twice (arming " + std::to_string(id) + ")");
        }
    }
    sound.ClearLog();
}

bool SoakWorld::FollowedTheWallClock(Arming& arming)
{
    if (arming.clock || wallJump_ == 0)
        return false;
    const sysutils::TDateTime movedTo = Main().Record().AlarmAt;
    if (std::fabs(movedTo - (arming.alarmAt + wallJump_)) > sysutils::OneMillisecond)
        return false;
    arming.alarmAt = movedTo;
    wallJump_ = 0;
    return true;
}

bool SoakWorld::SetAnewAfterALateResume(Arming& arming)
{
    // A power alarm found more than a minute late is set at least a minute after the tick that
    // found it, so more than two minutes after its old instant, and warns again.
    if (!Running() || !IsPowerKind(arming.kind))
        return false;
    const sysutils::TDateTime movedTo = Main().Record().AlarmAt;
    if (movedTo - arming.alarmAt <= 2 * sysutils::OneMinute)
        return false;
    arming.alarmAt = movedTo;
    return true;
}

void SoakWorld::CheckInvariants(bool afterAdvance)
{
    ScanEvents();
    if (platform_->power.requests.size() != expectedPowerRequests_)
        Fail("power requests: " + std::to_string(platform_->power.requests.size()) + ", fired power alarms: " +
             std::to_string(expectedPowerRequests_));
    if (!Running())
        return;
    const AlarmRecord& record = Main().Record();
    // The system's holds follow the alarm: sleep while a log-off, restart or power-off waits, a
    // wake for a budík that is not a sleep itself.
    const bool live = record.Armed && Main().Tag() == 0;
    const bool closing = record.Kind == atLogOff || record.Kind == atRestart || record.Kind == atPowerOff;
    if (platform_->sleepInhibitor.held.has_value() != (live && closing))
        Fail(std::string("sleep is ") + (live && closing ? "not held off" : "held off") + " against the alarm");
    const bool wakes = live && record.AtSetTime && record.Kind != atStandby && record.Kind != atHibernate;
    if (platform_->wakeTimer.at.has_value() != wakes)
        Fail(std::string("the wake timer is ") + (wakes ? "not set" : "set") + " against the alarm");
    if (record.Armed != armed_)
        Fail(std::string("the record is ") + (record.Armed ? "armed" : "not armed") + " against the model");
    const bool itemExpected = armed_ && cancelItemOffered_ && !cancelledInWarning_;
    if (Main().Zruitalarm1.Visible() != itemExpected)
        Fail(std::string("\"Zrušit alarm\" is ") + (itemExpected ? "hidden" : "visible") + " against the rules");
    if (armed_ && current_ >= 0) {
        Arming& arming = armings_[static_cast<std::size_t>(current_)];
        if (record.AlarmAt != arming.alarmAt && !FollowedTheWallClock(arming) && !SetAnewAfterALateResume(arming))
            Fail("the armed instant changed without an arming");
        if (Main().Tag() != (cancelledInWarning_ ? 1 : 0))
            Fail("Cancelled differs from the answers given");
        const double lateSeconds = (platform_->loop.LocalNow() - arming.alarmAt) * 86400.0;
        if (afterAdvance && !cancelledInWarning_ && lateSeconds > 1.0)
            Fail("an armed alarm did not fire " + std::to_string(lateSeconds) + " s after its instant");
    }
}

} // namespace tavenor::soak
