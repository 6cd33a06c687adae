#pragma once

#include <string>

namespace qtbackend {

// The running copy's lock, for a session without a session bus: a file locked by the copy that
// runs, in the user's runtime folder ($XDG_RUNTIME_DIR) when it is one this user alone may use,
// else in the program's config folder. A later start that finds the lock held asks the system
// which process holds it, and wakes that process with SIGUSR1 (see SessionEvents) only once it
// has shown to be this user's running copy of the program; nothing is read from the file.
// Does: refuse (Result::Refused, with a reason in Czech) where no lock can be made safely: a link,
// FIFO or folder in the lock's place, a lock file or folder that another user owns or may write.
// Does not: lock across machines.
class CopyLock {
public:
    enum class Result {
        Held,        // this copy holds the lock now
        OtherWoken,  // this user's running copy holds it and was woken
        OtherSilent, // another process holds it, but could not be reached or shown to be a copy
        Refused,     // no lock can be made safely: Reason() says why
    };

    // `name` is the lock file's name; `configFolder` the program's own folder, made when the lock
    // falls back to it.
    CopyLock(const std::string& name, const std::string& configFolder);
    // Lets the lock go (the file stays; an unheld lock is free).
    ~CopyLock();
    CopyLock(const CopyLock&) = delete;
    CopyLock& operator=(const CopyLock&) = delete;

    Result Take();

    // The lock file's path; empty when no folder could hold it.
    const std::string& Path() const { return path_; }
    // Why the lock was refused, in Czech, without a full stop at the end.
    const std::string& Reason() const { return reason_; }

private:
    Result Refuse(std::string reason);
    bool LockHere();
    Result WakeHolder();

    std::string path_;
    std::string reason_;
    int fd_ = -1;
};

} // namespace qtbackend
