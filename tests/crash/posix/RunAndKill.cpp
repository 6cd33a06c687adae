/*
 * Forks the helper with its stdout on a pipe, collects what it says until the ready line appears,
 * sleeps for the delay, then kills and reaps it.
 */
#include "crash/RunAndKill.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "crash/CrashStoreHelper.h"

namespace tavenor::crash {

bool RunAndKill(const std::string& programFolder, const std::string& configFolder, std::chrono::microseconds delay,
                const std::vector<std::string>& extra)
{
    int out[2];
    // Close-on-exec keeps both pipe ends out of the helper; the duplicate that dup2 puts on stdout
    // lacks the flag and stays open.
    if (::pipe2(out, O_CLOEXEC) != 0)
        return false;
    std::vector<std::string> arguments{TAVENOR_CRASH_HELPER, programFolder, configFolder};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of `arguments`, which must not change from here until
    // execv.
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::execv(TAVENOR_CRASH_HELPER, argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    std::string said;
    pollfd wait{out[0], POLLIN, 0};
    while (said.find(ReadyLine) == std::string::npos && ::poll(&wait, 1, 20000) > 0) {
        char buffer[64];
        const ssize_t got = ::read(out[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        said.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(out[0]);
    const bool ready = said.find(ReadyLine) != std::string::npos;
    if (ready)
        std::this_thread::sleep_for(delay);
    ::kill(child, SIGKILL);
    // The kill is sent even without a ready line, so this wait ends and leaves no zombie.
    int status = 0;
    ::waitpid(child, &status, 0);
    return ready;
}

} // namespace tavenor::crash
