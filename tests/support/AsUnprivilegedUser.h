#pragma once

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace os::testing {

// The user the permission cases run as when the tests run as root, which ignores file modes.
constexpr uid_t kUnprivilegedId = 65534; // nobody / nogroup

// Gives folder (and what is in it) to the unprivileged user, so that it can work there.
inline bool GiveToUnprivilegedUser(const std::string& path)
{
    return ::geteuid() != 0 || ::chown(path.c_str(), kUnprivilegedId, kUnprivilegedId) == 0;
}

// Runs subject as a user other than root: in a child process that has dropped every privilege
// (the same change of ids setpriv --reuid/--regid --clear-groups makes) when the tests run as root,
// else right here. subject returns "" when all went as it should, or what went wrong; so does this.
inline std::string AsUnprivilegedUser(const std::function<std::string()>& subject)
{
    if (::geteuid() != 0)
        return subject();
    int channel[2];
    if (::pipe(channel) != 0)
        return "no pipe to the child";
    const pid_t child = ::fork();
    if (child < 0)
        return "cannot fork";
    if (child == 0) {
        ::close(channel[0]);
        std::string outcome;
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kUnprivilegedId, kUnprivilegedId, kUnprivilegedId) != 0 ||
            ::setresuid(kUnprivilegedId, kUnprivilegedId, kUnprivilegedId) != 0 || ::geteuid() == 0)
            outcome = "cannot become an unprivileged user";
        else
            outcome = subject();
        std::size_t done = 0;
        while (done < outcome.size()) {
            const ssize_t n = ::write(channel[1], outcome.data() + done, outcome.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string outcome;
    char buffer[512];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        outcome.append(buffer, static_cast<std::size_t>(n));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the unprivileged child died: " + outcome;
    return outcome;
}

} // namespace os::testing
