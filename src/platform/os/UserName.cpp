#include "platform/os/UserName.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/os/Utf8.h"

namespace os {

namespace {

constexpr std::size_t kLongestName = 254;

std::optional<std::string>& NameForTesting()
{
    static std::optional<std::string> name;
    return name;
}

std::optional<std::string> LoginNameOfRealUser()
{
    long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 1024);
    for (;;) {
        struct passwd entry {};
        struct passwd* found = nullptr;
        const int error = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error != 0 || found == nullptr || found->pw_name == nullptr)
            return std::nullopt;
        return std::string(found->pw_name);
    }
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
    const std::optional<std::string> fetched = NameForTesting() ? NameForTesting() : LoginNameOfRealUser();
    if (!fetched || !IsAcceptableUserName(*fetched))
        return false;
    name = *fetched;
    return true;
}

void SetUserNameForTesting(std::optional<std::string> name)
{
    NameForTesting() = std::move(name);
}

} // namespace os
