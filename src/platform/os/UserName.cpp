/*
 * Fetches the user's name from the test override or else the system, and hands it on only if it
 * passes the checks.
 */
#include "platform/os/UserName.h"

#include "platform/os/System.h"
#include "platform/os/Utf8.h"

namespace os {

namespace {

constexpr std::size_t kLongestName = 254;

// An empty optional means no override; an override holding an empty string still counts as one and
// is then refused.
std::optional<std::string>& NameForTesting()
{
    static std::optional<std::string> name;
    return name;
}

} // namespace

bool IsAcceptableUserName(const std::string& name)
{
    if (name.empty() || name.size() > kLongestName || !IsValidUtf8(name))
        return false;
    return name.find_first_of("\\/") == std::string::npos && !HasControlCharacter(name);
}

bool GetUserNameA(std::string& name)
{
    const std::optional<std::string> fetched = NameForTesting() ? NameForTesting() : SystemLoginName();
    if (!fetched || !IsAcceptableUserName(*fetched))
        return false;
    // Written only on success, so a failed fetch leaves the caller's string as it was.
    name = *fetched;
    return true;
}

void SetUserNameForTesting(std::optional<std::string> name)
{
    NameForTesting() = std::move(name);
}

} // namespace os
