#include "platform/logind/LogindErrors.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace os {

namespace {

enum class OwnText { Kept, Dropped };

struct KnownError {
    std::string_view name;
    PowerFailure failure;
    OwnText ownText;
};

// The errors a user meets. The bus's own errors carry English boilerplate only; logind's
// NotSupported texts name the missing piece (swap, resume device) and are kept.
constexpr KnownError knownErrors[] = {
    {"org.freedesktop.DBus.Error.AccessDenied", PowerFailure::AccessDenied, OwnText::Kept},
    {"org.freedesktop.DBus.Error.InteractiveAuthorizationRequired", PowerFailure::AuthenticationRequired,
     OwnText::Kept},
    {"org.freedesktop.DBus.Error.NoReply", PowerFailure::NoReply, OwnText::Dropped},
    {"org.freedesktop.DBus.Error.Timeout", PowerFailure::NoReply, OwnText::Dropped},
    {"org.freedesktop.DBus.Error.TimedOut", PowerFailure::NoReply, OwnText::Dropped},
    {"org.freedesktop.DBus.Error.ServiceUnknown", PowerFailure::ManagerAbsent, OwnText::Dropped},
    {"org.freedesktop.DBus.Error.NameHasNoOwner", PowerFailure::ManagerAbsent, OwnText::Dropped},
    {"org.freedesktop.DBus.Error.Disconnected", PowerFailure::BusAbsent, OwnText::Dropped},
    {"org.freedesktop.DBus.Error.NoServer", PowerFailure::BusAbsent, OwnText::Dropped},
    {"org.freedesktop.DBus.Error.NotSupported", PowerFailure::NotSupported, OwnText::Kept},
    {"org.freedesktop.login1.SleepVerbNotSupported", PowerFailure::NotSupported, OwnText::Kept},
    {"org.freedesktop.login1.BlockedByInhibitorLock", PowerFailure::Inhibited, OwnText::Kept},
    {"org.freedesktop.login1.OperationInProgress", PowerFailure::InProgress, OwnText::Kept},
    {"org.freedesktop.login1.NoSessionForPID", PowerFailure::NoSession, OwnText::Kept},
    {"org.freedesktop.login1.NoSuchSession", PowerFailure::NoSession, OwnText::Kept},
};

// Phrases that only repeat what the Czech reason says.
constexpr std::string_view genericTexts[] = {
    "access denied",
    "permission denied",
    "operation not permitted",
    "interactive authentication required",
    "interactive authorization required",
    "caller does not belong to any known session",
    "there's already a shutdown or sleep operation in progress",
};

std::string Lowered(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (std::isspace(static_cast<unsigned char>(text.front())) != 0))
        text.remove_prefix(1);
    while (!text.empty()
           && (std::isspace(static_cast<unsigned char>(text.back())) != 0 || text.back() == '.'))
        text.remove_suffix(1);
    return text;
}

bool IsGeneric(std::string_view message)
{
    const std::string lowered = Lowered(Trimmed(message));
    return std::find(std::begin(genericTexts), std::end(genericTexts), lowered) != std::end(genericTexts);
}

} // namespace

PowerOutcome LogindFailure(const std::string& errorName, const std::string& message)
{
    PowerOutcome outcome{PowerFailure::Other, {}};
    OwnText ownText = OwnText::Kept;
    for (const KnownError& known : knownErrors) {
        if (known.name == errorName) {
            outcome.failure = known.failure;
            ownText = known.ownText;
        }
    }
    // A block inhibitor reaches the caller as a refusal (to override it one needs a right the user
    // lacks); logind's text names the inhibiting program.
    if (Lowered(message).find("inhibit") != std::string::npos)
        outcome.failure = PowerFailure::Inhibited;
    if (ownText == OwnText::Kept && !IsGeneric(message))
        outcome.detail = std::string(Trimmed(message));
    // An unknown error without words of its own: its name is all there is to go by.
    if (outcome.failure == PowerFailure::Other && outcome.detail.empty())
        outcome.detail = errorName;
    return outcome;
}

} // namespace os
