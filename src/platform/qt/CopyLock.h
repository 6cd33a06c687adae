#pragma once

#include <string>

namespace qtbackend {

// The running copy's lock file in the user's runtime folder ($XDG_RUNTIME_DIR), for a session
// without a session bus. The copy holding the lock writes its process number into the file; a
// later start that finds the lock held wakes that copy with SIGUSR1 (see SessionEvents).
// Does not: work without a runtime folder (every start then runs), or lock across machines.
class CopyLock {
public:
    enum class Result {
        Held,          // this copy holds the lock now, or no lock can be taken here
        OtherWoken,    // another copy holds it and was woken
        OtherSilent,   // another copy holds it, but could not be reached
    };

    // `name` is the file's name in the runtime folder.
    explicit CopyLock(const std::string& name);
    // Lets the lock go (the file stays; an unheld lock is free).
    ~CopyLock();
    CopyLock(const CopyLock&) = delete;
    CopyLock& operator=(const CopyLock&) = delete;

    Result Take();

private:
    Result WakeHolder();

    std::string path_;
    int fd_ = -1;
};

} // namespace qtbackend
