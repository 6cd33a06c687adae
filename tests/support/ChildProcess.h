#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace tavenor::testing {

// A program the tests start, by argument vector (never through a shell). Run waits for it;
// a ChildProcess object keeps it running until Stop or destruction, which end it with SIGTERM
// and, if it does not go, SIGKILL. Throws std::runtime_error when the program cannot start.
class ChildProcess {
public:
    // Runs argv[0] (looked up on PATH) to its end and gives its exit status, or -1 when it was
    // killed by a signal.
    static int Run(const std::vector<std::string>& argv);

    // Starts argv[0]. Its output goes to outputPath when given, else to this process's stderr.
    explicit ChildProcess(const std::vector<std::string>& argv, const std::string& outputPath = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return pid_; }
    // Whether it has not ended yet.
    bool Running();
    void Stop();

private:
    pid_t pid_ = -1;
};

} // namespace tavenor::testing
