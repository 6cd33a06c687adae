#pragma once

#include <gtest/gtest.h>

#include <string>

#include "crash/CrashStoreHelper.h"
#include "platform/os/Registry.h"

namespace tavenor::crash {

// Whether the open key holds one of the helper's two states whole: an armed alarm with every
// value of the first state or every value of the second, never some of each.
inline ::testing::AssertionResult HoldsOneStateWhole(os::TRegistry& key)
{
    const StoredState states[] = {State(0), State(1)};
    try {
        if (!key.ReadBool("Alarm"))
            return ::testing::AssertionFailure() << "both states are armed alarms";
        const double kdy = key.ReadFloat("Kdy");
        const std::string message = key.ReadString("Zprava");
        const std::string sound = key.ReadString("Zvuk alarmu");
        const bool pending = key.ReadBool("BUpozorneni");
        const int kind = key.ReadInteger("Typ");
        int matches[2] = {0, 0};
        for (int which = 0; which < 2; ++which) {
            const StoredState& s = states[which];
            matches[which] = (kdy == s.alarmAt) + (message == s.message) + (sound == s.alarmSound) +
                             (pending == s.warningPending) + (kind == s.kind);
        }
        if (matches[0] == 5 || matches[1] == 5)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the key holds some values of each state (" << matches[0]
                                             << " of the first, " << matches[1] << " of the second; Kdy " << kdy
                                             << ", Typ " << kind << ")";
    } catch (const std::exception& failure) {
        return ::testing::AssertionFailure() << "a value cannot be read: " << failure.what();
    }
}

} // namespace tavenor::crash
