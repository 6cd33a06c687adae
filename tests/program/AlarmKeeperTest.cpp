// The alarm's keeper without a window: each change of the alarm, and what follows it, in order
// (the tick, the store, the system's holds, the scripts' announcement, the boxes), against fakes of
// the window, the registry store, the holds and the script channel that write into one log.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/AlarmKeeper.h"
#include "app/ScriptRequest.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/os/HiveRegistryStore.h"
#include "platform/os/LoginStart.h"
#include "platform/os/ScriptChannel.h"
#include "platform/os/SleepInhibitor.h"
#include "platform/os/TemporaryProgramFolders.h"
#include "platform/os/WakeTimer.h"
#include "platform/sysutils/Conversions.h"
#include "platform/vcl/MessageBox.h"

namespace tavenor::testing {
namespace {

using namespace std::chrono_literals;
using Log = std::vector<std::string>;

constexpr sysutils::TDateTime TuesdayTen = 46378.0 + 10.0 / 24; // 22.12.2026 10:00:00

std::string FirstLine(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

// The main window as the keeper sees it: what it is asked that a user would notice goes into
// the log; a question is answered Yes.
class RecordingWindow : public AlarmHost, public ArmingHost {
public:
    explicit RecordingWindow(Log& log) : log_(log) {}

    void RefreshCalendar() override {}
    int ShowMainBox(const std::string& text, const std::string& caption, unsigned) override
    {
        log_.push_back("box " + caption + ": " + FirstLine(text));
        return vcl::IDYES;
    }
    void SetCancelItemVisible(bool) override {}
    void PlayAlarmSound(const std::string&) override { log_.push_back("alarm sound"); }
    void ShowNotice(const std::string& message) override { log_.push_back("message window: " + message); }
    void RunPowerAction(std::int32_t kind) override { log_.push_back("power action " + std::to_string(kind)); }
    void OpenWarning(const AlarmRecord&) override { log_.push_back("warning dialog"); }
    void SetWarningLeadText(const std::string& text) override { lead_ = text; }
    std::string WarningLeadText() override { return lead_; }
    std::string WarningSentenceShown() override { return {}; }
    void BringWarningToFront() override {}
    void HideWarning() override {}
    void SetTrayHint(const std::string&) override {}
    void TickSoon() override { log_.push_back("tick"); }
    int Cancelled() override { return cancelled_; }
    void SetCancelled(int cancelled) override { cancelled_ = cancelled; }
    void ShowArmingBox(const std::string& text, const std::string&) override { log_.push_back("arming box: " + text); }
    void ShowRestoreItem() override {}
    void HideMainFormToTray() override {}
    void ShowArmedFields(const ArmingFields&) override {}

private:
    Log& log_;
    std::string lead_ = "0:00:00";
    int cancelled_ = 0;
};

// The hive file, with each store of the user's "Alarm" logged; while `failing`, every write fails
// as in a read-only folder.
struct StoreSwitch {
    bool failing = false;
};

class RecordingStore : public os::RegistryStore {
public:
    RecordingStore(std::string path, Log& log, StoreSwitch& fault) : hive_(std::move(path)), log_(log), fault_(fault) {}

    bool OpenKey(const std::string& path, bool canCreate) override { return hive_.OpenKey(path, canCreate); }
    void CloseKey() override { hive_.CloseKey(); }
    std::optional<os::RegistryValue> ReadValue(const std::string& name) override { return hive_.ReadValue(name); }
    bool WriteValues(const std::vector<NamedValue>& values) override
    {
        std::string what = "store";
        for (const NamedValue& value : values)
            if (value.first == "Alarm")
                what += value.second.data.at(0) != 0 ? " Alarm=1" : " Alarm=0";
        if (fault_.failing) {
            log_.push_back(what + " failed");
            return false;
        }
        log_.push_back(what);
        return hive_.WriteValues(values);
    }
    os::StoreError LastError() const override { return fault_.failing ? os::StoreError::ReadOnly : hive_.LastError(); }
    os::InPlace OverwriteInPlace(const NamedValue& value) override
    {
        return fault_.failing ? os::InPlace::Failed : hive_.OverwriteInPlace(value);
    }

private:
    os::HiveRegistryStore hive_;
    Log& log_;
    StoreSwitch& fault_;
};

class RecordingHolds : public os::SleepInhibitor, public os::WakeTimer, public os::LoginStart {
public:
    explicit RecordingHolds(Log& log) : log_(log) {}
    void Hold(const std::string&) override { log_.push_back("hold sleep"); }
    void Release() override { log_.push_back("let sleep"); }
    void Set(sysutils::TDateTime at, const std::string&) override { log_.push_back("wake at " + sysutils::TimeToStr(at)); }
    void Clear() override { log_.push_back("no wake"); }
    os::WakeStatus Status() const override { return os::WakeStatus::Set; }
    void OnStatusChange(std::function<void()>) override {}
    void Enable() override { log_.push_back("start at login"); }
    void Disable() override { log_.push_back("no start at login"); }

private:
    Log& log_;
};

class RecordingChannel : public os::ScriptChannel {
public:
    explicit RecordingChannel(Log& log) : log_(log) {}
    void Serve(os::ScriptServer* server) override
    {
        server_ = server;
        log_.push_back(server ? "scripts let in" : "scripts shut out");
    }
    void HoldRequests(bool held) override { log_.push_back(held ? "hold requests" : "take requests"); }
    void AnnounceAlarm(const os::ScriptMap& status) override
    {
        log_.push_back(StatusArmed(status) ? "announce armed" : "announce none");
    }
    os::ScriptServer* server_ = nullptr;

private:
    Log& log_;
};

// The keeper over the headless clock and loop, on a fresh hive, with the fakes above installed
// in place of the headless backend's own.
class KeeperWorld {
public:
    KeeperWorld()
    {
        platform.loop.SetWallClock(TuesdayTen);
        os::InstallRegistryStore([this] {
            return std::make_unique<RecordingStore>(folders.ConfigFolder() + "/registry.reg", log, store);
        });
        os::Install<os::SleepInhibitor>(&holds);
        os::Install<os::WakeTimer>(&holds);
        os::Install<os::LoginStart>(&holds);
        os::InstallScriptChannel(&channel);
    }
    ~KeeperWorld()
    {
        keeper.reset();
        os::InstallScriptChannel(&platform.scripts);
        os::Install<os::LoginStart>(&platform.loginStart);
        os::Install<os::WakeTimer>(&platform.wakeTimer);
        os::Install<os::SleepInhibitor>(&platform.sleepInhibitor);
        os::InstallRegistryStore({});
    }

    // A run of the program up to its first show's restore.
    void Start()
    {
        keeper.emplace(window, window);
        keeper->Restore([this](const std::string& lead) { window.SetWarningLeadText(lead); }, ".");
    }
    void Stop() { keeper.reset(); }
    AlarmKeeper& Keeper() { return *keeper; }

    // A script's request; its answer goes into the log as the client reads it.
    void Request(os::ScriptVerb verb, const os::ScriptMap& request = {})
    {
        const os::ScriptReply reply = channel.server_->Answer(verb, request);
        std::string answer = reply.outcome == os::ScriptReply::Outcome::Done ? "answer done" : "answer refused";
        if (const auto found = reply.values.find(answer_key::Neulozeno); found != reply.values.end())
            answer += ", not saved: " + std::get<std::string>(found->second);
        log.push_back(answer);
    }

    headless::HeadlessPlatform platform;
    os::TemporaryProgramFolders folders{"keeper", "alice"};
    Log log;
    StoreSwitch store;
    RecordingWindow window{log};
    RecordingHolds holds{log};
    RecordingChannel channel{log};
    std::optional<AlarmKeeper> keeper;
};

// "Aktivovat" with a budík at 10:30 of today, of `kind`, warning `leadMinutes` before (0: none).
ArmingFields Budik(std::int32_t kind, int leadMinutes = 0)
{
    ArmingFields f;
    f.mode = amClock;
    f.hours = "10";
    f.minutes = "30";
    f.seconds = "0";
    f.day = "22";
    f.month = "12";
    f.year = "2026";
    f.dateSeparator = ".";
    f.kind = kind;
    f.message = "Porada";
    f.warn = leadMinutes > 0;
    f.lead = std::to_string(leadMinutes);
    f.leadUnit = luMinutes;
    return f;
}

ArmingFields Minutka(int minutes)
{
    ArmingFields f;
    f.mode = amTimer;
    f.hours = "0";
    f.minutes = std::to_string(minutes);
    f.seconds = "0";
    f.dateSeparator = ".";
    f.kind = atNotice;
    f.message = "Čaj";
    f.lead = "0";
    return f;
}

const os::ScriptMap ScriptBudik = {{request_key::Budik, std::string("10:30")}, {request_key::Akce, std::string("vypnout")}};

struct Row {
    const char* change;
    // Brings the alarm to where the change happens; its log is not compared.
    std::function<void(KeeperWorld&)> before;
    std::function<void(KeeperWorld&)> act;
    Log reactions;
};

// Each row starts a run on a fresh hive, brings the alarm to its place, forgets the log, makes its
// change and compares everything that followed, in order.
TEST(AlarmKeeper, EachChangeOfTheAlarmIsFollowedByItsReactionsInOrder)
{
    const auto nothing = [](KeeperWorld&) {};
    const auto armPowerOff = [](KeeperWorld& w) { w.Keeper().ArmFromWindow(Budik(atPowerOff)); };
    const auto armNotice = [](KeeperWorld& w) { w.Keeper().ArmFromWindow(Budik(atNotice)); };
    const auto fireAt1030 = [](KeeperWorld& w) {
        w.platform.loop.AdvanceBy(30min);
        w.Keeper().Engine().Tick();
    };
    const Log powerOffArmed = {"tick", "store Alarm=1", "hold sleep", "wake at 10:30:00", "start at login",
                               "announce armed"};
    const Log disarmed = {"tick", "store Alarm=0", "let sleep", "no wake", "no start at login", "announce none"};
    const std::string notSaved = "box Tavenor: Alarm je nastaven, ale nepodařilo se ho uložit: složka s nastavením je "
                                 "jen pro čtení.";

    const Row rows[] = {
        {"a budík armed from the window", nothing, armPowerOff, powerOffArmed},
        {"a budík armed by a script", nothing, [](KeeperWorld& w) { w.Request(os::ScriptVerb::Arm, ScriptBudik); },
         [&] {
             Log log = powerOffArmed;
             log.push_back("answer done");
             return log;
         }()},
        // A fresh hive has no "Alarm" yet: the first change writes that none is kept.
        {"a minutka armed from the window: only 'no alarm' saved, no wake", nothing,
         [](KeeperWorld& w) { w.Keeper().ArmFromWindow(Minutka(5)); }, {"tick", "store Alarm=0", "announce armed"}},
        {"a budík with a warning wakes for the warning", nothing,
         [](KeeperWorld& w) { w.Keeper().ArmFromWindow(Budik(atNotice, 10)); },
         {"tick", "store Alarm=1", "wake at 10:20:00", "start at login", "announce armed"}},
        {"an arming refused by its checks changes nothing but the tick", nothing,
         [](KeeperWorld& w) {
             ArmingFields past = Budik(atNotice);
             past.hours = "9";
             w.Keeper().ArmFromWindow(past);
         },
         {"arming box: Špatně zadaný čas alarmu!", "tick", "store Alarm=0", "announce none"}},
        {"a script's refused arming is not announced, and what it took back is", nothing,
         [](KeeperWorld& w) {
             w.Request(os::ScriptVerb::Arm, {{request_key::Budik, std::string("9:00")}});
         },
         {"tick", "store Alarm=0", "tick", "answer refused"}},
        {"the tray's cancel", armPowerOff, [](KeeperWorld& w) { w.Keeper().Engine().CancelFromTray(); },
         [&] {
             Log log = {"box Zrušení alarmu: Opravdu chcete zrušit alarm?"};
             log.insert(log.end(), disarmed.begin(), disarmed.end());
             log.push_back("box Zrušení alarmu: Alarm byl zrušen.");
             return log;
         }()},
        {"a script's cancel", armPowerOff, [](KeeperWorld& w) { w.Request(os::ScriptVerb::Cancel); },
         [&] {
             Log log = disarmed;
             log.push_back("answer done");
             return log;
         }()},
        {"the warning's cancel", armPowerOff,
         [](KeeperWorld& w) { w.Keeper().Engine().CancelFromWarning([] { return vcl::IDYES; }); }, disarmed},
        {"a notice fires: stored first, then the message", armNotice, fireAt1030,
         {"tick", "store Alarm=0", "no wake", "no start at login", "announce none", "message window: Porada"}},
        {"a power alarm fires: stored first, then the action", armPowerOff, fireAt1030,
         [&] {
             Log log = disarmed;
             log.push_back("power action 4");
             return log;
         }()},
        {"a power alarm found late is moved a warning's lead on, stored, and warns", armPowerOff,
         [](KeeperWorld& w) {
             w.platform.loop.AdvanceBy(30min);
             w.platform.loop.JumpClock(5min);
             w.Keeper().Engine().Tick();
         },
         {"tick", "store Alarm=1", "hold sleep", "wake at 10:36:00", "announce armed", "warning dialog"}},
        {"a postpone moves the saved alarm, the sleep hold's reason and the wake", armPowerOff,
         [](KeeperWorld& w) { w.Keeper().Engine().Postpone(5 * sysutils::OneMinute); },
         {"tick", "store Alarm=1", "hold sleep", "wake at 10:35:00", "announce armed"}},
        {"a store that fails at an arming is told after the announcement",
         [](KeeperWorld& w) { w.store.failing = true; }, armPowerOff,
         {"tick", "store Alarm=1 failed", "hold sleep", "wake at 10:30:00", "announce armed", notSaved}},
        {"a store that fails at a script's arming: the answer says so, the box comes from the loop after it",
         [](KeeperWorld& w) { w.store.failing = true; },
         [](KeeperWorld& w) {
             w.Request(os::ScriptVerb::Arm, ScriptBudik);
             w.platform.loop.AdvanceBy(1ms);
         },
         {"tick", "store Alarm=1 failed", "hold sleep", "wake at 10:30:00", "announce armed",
          "answer done, not saved: " + notSaved.substr(std::string("box Tavenor: ").size()), notSaved}},
        {"the close stores and lets the holds follow the saved alarm", armPowerOff,
         [](KeeperWorld& w) { w.Keeper().StoreAtClose(); }, {"store Alarm=1"}},
        {"a restore of a saved budík takes the holds", [&](KeeperWorld& w) {
             armPowerOff(w);
             w.Stop();
         },
         [](KeeperWorld& w) { w.Start(); }, {"hold sleep", "wake at 10:30:00", "start at login", "scripts let in"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.change);
        KeeperWorld world;
        world.Start();
        row.before(world);
        world.log.clear();
        row.act(world);
        EXPECT_THAT(world.log, ::testing::ElementsAreArray(row.reactions)) << row.change;
    }
}

} // namespace
} // namespace tavenor::testing
