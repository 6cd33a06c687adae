#pragma once

#include <string>
#include <vector>

namespace qtbackend {

// The running copy's lock, which every copy takes, with a session bus or without one: a file
// locked by the copy that runs. It lies in the user's runtime folder ($XDG_RUNTIME_DIR) when that
// is one this user alone may use, and in the program's config folder too, where the saved alarm
// lies: so a start that has no runtime folder, or another one, still finds the lock of a copy that
// had one. The config folder's lock is the one that counts where there is no runtime folder; beside
// a runtime folder's lock it is taken where it can be made (a read-only config folder does not
// keep the program from running) and always heeded when another copy holds it.
//
// A later start that finds a lock held asks the system which process holds it, and wakes that
// process with SIGUSR1 (see SessionEvents) only once it has shown to be this user's running copy
// of the program; nothing is read from the file.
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
        OtherHolds,  // another process holds it and was left alone (Holder::Leave)
    };
    // What a start does on finding the lock held.
    enum class Holder {
        Wake,  // find the holder and wake it
        Leave, // say so and do nothing more: the caller reaches the holder another way first
    };

    // `name` is the lock file's name; `configFolder` the program's own folder, made when the lock
    // is taken there.
    CopyLock(const std::string& name, const std::string& configFolder);
    // Lets the locks go (the files stay; an unheld lock is free).
    ~CopyLock();
    CopyLock(const CopyLock&) = delete;
    CopyLock& operator=(const CopyLock&) = delete;

    // Takes every lock of this copy's, or none: whatever it does not end with Held lets go of
    // what it took. It may be called again after a result other than Held.
    Result Take(Holder holder = Holder::Wake);

    // The path of the lock that decides first: the runtime folder's, or the config folder's where
    // there is no runtime folder; empty when no folder could hold it.
    const std::string& Path() const;
    // The lock files this copy holds, after Take gave Held.
    std::vector<std::string> HeldPaths() const;
    // Why the lock was refused, in Czech, without a full stop at the end.
    const std::string& Reason() const { return reason_; }

private:
    enum class Need {
        Required, // no copy runs without it
        Wanted,   // taken where it can be made, heeded where another holds it
    };
    struct Place {
        std::string path;
        std::string unusable; // why no lock can be made here, when it cannot
        Need need;
        int fd = -1;
    };

    Result Refuse(std::string reason);
    void LetGo();
    // Opens and locks one place: Held, Refused, or OtherHolds with the file left open.
    Result TakePlace(Place& place);

    std::vector<Place> places_;
    std::string reason_;
};

} // namespace qtbackend
