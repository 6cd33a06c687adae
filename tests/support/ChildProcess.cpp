/*
 * Starts programs with posix_spawnp and reaps them with waitpid. Run blocks until its program
 * ends, while a ChildProcess object polls its child with WNOHANG. The object's state is pid_: once
 * a wait has reaped the child it becomes -1, so later calls neither signal nor wait for an id the
 * system may have given to another process.
 */
#include "support/ChildProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace tavenor::testing {

namespace {

pid_t Spawn(const std::vector<std::string>& argv, const std::string& outputPath)
{
    if (argv.empty())
        throw std::runtime_error("ChildProcess: empty argument vector");
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    // posix_spawnp finds the end of the arguments by this null pointer.
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!outputPath.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0600);
        // The order matters: stderr copies the stdout that the line above has already pointed at
        // the file.
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(error));
    return pid;
}

int StatusOf(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

int ChildProcess::Run(const std::vector<std::string>& argv)
{
    const pid_t pid = Spawn(argv, {});
    int status = 0;
    // A signal handled here can interrupt the wait with EINTR while the child still runs, so the
    // wait starts again.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return StatusOf(status);
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& outputPath)
    : pid_(Spawn(argv, outputPath))
{
}

ChildProcess::~ChildProcess()
{
    Stop();
}

bool ChildProcess::Running()
{
    if (pid_ < 0)
        return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
    }
    return true;
}

void ChildProcess::Stop()
{
    if (!Running())
        return;
    kill(pid_, SIGTERM);
    using namespace std::chrono_literals;
    // 50 polls 20 ms apart give the child about one second to go.
    for (int i = 0; i < 50 && Running(); ++i)
        std::this_thread::sleep_for(20ms);
    if (Running()) {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
}

} // namespace tavenor::testing
