// The reason the "Akce se nezdařila" box gives, for each way a power request can fail.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "power/PowerReason.h"

namespace tavenor::testing {
namespace {

using os::PowerFailure;

// The table pins the exact wording for each failure, and the set proves that no two failures share
// a text.
TEST(PowerReason, EveryFailureTheUserMeetsHasItsOwnCzechReason)
{
    const struct {
        PowerFailure failure;
        const char* reason;
    } rows[] = {
        {PowerFailure::AccessDenied, "systém tuto akci tomuto uživateli nepovoluje"},
        {PowerFailure::AuthenticationRequired, "akce vyžaduje ověření heslem správce, o které Tavenor nežádá"},
        {PowerFailure::NoReply, "správce napájení systému neodpověděl včas"},
        {PowerFailure::ManagerAbsent, "správce napájení systému není dostupný"},
        {PowerFailure::BusAbsent, "systémová sběrnice D-Bus není dostupná"},
        {PowerFailure::NotSupported, "systém tuto akci nepodporuje"},
        {PowerFailure::Inhibited, "akci právě blokuje jiný program"},
        {PowerFailure::InProgress, "jiné vypnutí nebo uspání počítače už probíhá"},
        {PowerFailure::NoSession, "Tavenor neběží v žádné relaci, kterou by systém znal"},
        {PowerFailure::Other, "správce napájení akci odmítl"},
    };
    std::set<std::string> seen;
    for (const auto& row : rows) {
        // With no words from the system given, the reason must come back alone, without brackets.
        EXPECT_EQ(PowerReason({row.failure, {}}), row.reason);
        // insert reports false in `second` when the text is already in the set, so a wording used
        // twice fails at its second row.
        EXPECT_TRUE(seen.insert(row.reason).second) << "each failure reads differently: " << row.reason;
    }
}

TEST(PowerReason, TheSystemsOwnWordsFollowInBrackets)
{
    // The system's words are passed on untranslated, after a space and inside brackets, behind the
    // same Czech reason that the table above expects for NotSupported.
    EXPECT_EQ(PowerReason({PowerFailure::NotSupported, "Not enough suitable swap space for hibernation"}),
              "systém tuto akci nepodporuje (Not enough suitable swap space for hibernation)");
}

} // namespace
} // namespace tavenor::testing
