#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/AlarmRecord.h"
#include "platform/os/Registry.h"
#include "store/MirrorFailure.h"

namespace tavenor {

// The alarm kept under the user's registry key between runs. Only an armed alarm-clock alarm is
// kept; any other state at close marks the key as holding no alarm and leaves its other values.
// The value beside the Parts' values that keeps a budík's repeat ("Opakovat", REG_SZ): its days
// as --opakovat gives them, its time of day, and the "Start" of the alarm it belongs to, as in
// "pracovni-dny;22:00:00;4.1.2027 16:12:03"; empty for an alarm that does not repeat. A reader
// that knows only the Parts' values passes over it. A key written since by such a reader (its
// own alarm, its own "Start") no longer matches it, so its single alarm never starts to repeat.
std::string RepeatKeyText(const AlarmRepeat& repeat, TDateTime armedAt);
std::optional<AlarmRepeat> ReadRepeatKeyText(const std::string& text, TDateTime armedAt);

class SavedAlarm {
public:
    explicit SavedAlarm(os::TRegistry& registry) : registry_(registry) {}

    // Reads the key into the record and sets Armed. A key that cannot be opened changes nothing
    // and says nothing; any read failure leaves Armed false (fields read before it keep what was
    // read). On success `setLeadText` receives the warning dialog's lead text.
    // The saved alarm is read at most once per run, and never once an alarm has been armed in
    // this run, so a repeated first show cannot replace or disarm the user's new alarm, nor
    // re-open a warning already shown. Returns whether it armed the alarm.
    bool RestoreAlarm(AlarmRecord& record, const std::function<void(const std::string&)>& setLeadText);

    enum class StoreResult { Stored, KeyNotOpened };
    // Writes the record, or "Alarm" = 0 alone when no alarm-clock alarm is armed or the alarm was
    // cancelled in the warning dialog (`cancelled` 1): a cancelled alarm must not come back at the
    // next start. The values reach the disk in one save, so the key holds either
    // the old values or all the new ones; a failing save throws ERegistryException and keeps the old.
    StoreResult StoreAlarm(const AlarmRecord& record, int cancelled);

    // Keeps the key in step with the alarm between closes: when arming, cancelling or firing has
    // changed what StoreAlarm would write, writes it now, so that a crash, a kill or a lost display
    // neither loses an alarm nor brings a cancelled one back. Writes nothing when nothing the key
    // holds has changed; a write that failed is tried again at the next change (and the close).
    // Where the write fails, the key's "Alarm" is turned off in place where the store still allows
    // that (a full disk), so that no older alarm comes back after a crash; a cancel needs no more.
    // Returns the failure for the user to be told of, once until a store succeeds again.
    std::optional<MirrorFailure> MirrorAlarm(const AlarmRecord& record, int cancelled);
    // The failure of the last store between closes, told or not; nothing once a store succeeds
    // or the key no longer needs one.
    const std::optional<MirrorFailure>& LastMirrorFailure() const { return lastFailure_; }

    // Whether the key holds an alarm whose instant lies ahead, as far as this run knows: what the
    // last restore read or the last store wrote. Nothing known counts as nothing pending.
    bool KeepsPendingAlarm() const;

    // A saved budík whose instant passed while the program did not run: it is not run late. The
    // restore tells what it found, for the user to be told; a repeating one is armed for its next
    // occurrence (`next`), a single one stays off.
    struct Missed {
        std::vector<TDateTime> at; // the first few missed instants, in their order
        std::size_t count = 0;     // how many were missed
        std::int32_t kind = atNotice;
        std::string message;
        std::optional<TDateTime> next;
    };
    // What the last restore missed; nothing when it missed nothing.
    const std::optional<Missed>& MissedAtRestore() const { return missed_; }

    // The user's key: "\SOFTWARE\Orvelin\Tavenor\<user>\"; empty when the name cannot be had.
    static std::string UserKey();

private:
    // What a store writes for a record: the kept alarm's values, or nothing (only "Alarm" = 0).
    struct Kept {
        bool armed = false;
        bool warningPending = false;
        std::string message, warningSound, alarmSound;
        double alarmAt = 0, armedAt = 0, warningLead = 0;
        std::int32_t kind = 0;
        AlarmRepeat repeat;
        bool operator==(const Kept&) const = default;
    };
    static Kept KeptOf(const AlarmRecord& record, int cancelled);

    // In this order; only "Alarm" = 0 when no alarm-clock alarm is to be kept.
    void WriteValues(const AlarmRecord& record, int cancelled);

    // Turns the key's "Alarm" off in place; true when the key holds no armed alarm after.
    bool DisarmInPlace();

    // The missed alarm under the key whose instant `at` has passed, read apart from the record.
    std::optional<Missed> ReadMissed(double at);

    os::TRegistry& registry_;
    std::optional<Missed> missed_;
    bool restoreDone_ = false;
    bool failureReported_ = false; // since the last store that succeeded
    std::optional<MirrorFailure> lastFailure_;
    std::optional<Kept> onDisk_; // what the key holds, as far as this run knows
};

// What the user is told of a missed budík: "Alarm na 4.1.2027 16:40 (Vypnutí počítače) byl
// zmeškán, protože Tavenor v tu dobu neběžel.", with its message, and for a repeat its next time.
std::string MissedAlarmText(const SavedAlarm::Missed& missed);

} // namespace tavenor
