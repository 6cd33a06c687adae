/*
 * Builds the reason as a sentence fragment, a fixed phrase for the failure code plus any detail,
 * because SayNotDone sets it between "Důvod: " and a full stop.
 */
#include "power/PowerReason.h"

namespace tavenor {

namespace {

const char* ReasonOf(os::PowerFailure failure)
{
    switch (failure) {
    case os::PowerFailure::None:
        // No phrase of its own: it leaves the switch and gets "neznámý" below.
        break;
    case os::PowerFailure::AccessDenied:
        return "systém tuto akci tomuto uživateli nepovoluje";
    case os::PowerFailure::AuthenticationRequired:
        return "akce vyžaduje ověření heslem správce, o které Tavenor nežádá";
    case os::PowerFailure::NoReply:
        return "správce napájení systému neodpověděl včas";
    case os::PowerFailure::ManagerAbsent:
        return "správce napájení systému není dostupný";
    case os::PowerFailure::BusAbsent:
        return "systémová sběrnice D-Bus není dostupná";
    case os::PowerFailure::NotSupported:
        return "systém tuto akci nepodporuje";
    case os::PowerFailure::Inhibited:
        return "akci právě blokuje jiný program";
    // RequestOnce returns this itself, with no detail, while an earlier request is still out.
    case os::PowerFailure::InProgress:
        return "jiné vypnutí nebo uspání počítače už probíhá";
    case os::PowerFailure::NoSession:
        return "Tavenor neběží v žádné relaci, kterou by systém znal";
    case os::PowerFailure::Other:
        return "správce napájení akci odmítl";
    }
    return "neznámý";
}

} // namespace

std::string PowerReason(const os::PowerOutcome& outcome)
{
    std::string reason = ReasonOf(outcome.failure);
    // Without detail there are no empty brackets; NotSupported with detail "X" gives "systém tuto
    // akci nepodporuje (X)".
    if (!outcome.detail.empty())
        reason += " (" + outcome.detail + ")";
    return reason;
}

} // namespace tavenor
