#include "platform/qt/CopyLock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/ProgramFolders.h"

namespace qtbackend {

namespace {

// How long a later start waits for the holder to be named: it marks itself right after locking.
constexpr int kLookups = 40;
constexpr auto kLookupPause = std::chrono::milliseconds(50);

// The runtime folder, when it is one this user alone may use.
std::string PrivateRuntimeFolder()
{
    const char* folder = std::getenv("XDG_RUNTIME_DIR");
    if (!folder || folder[0] != '/')
        return std::string();
    struct stat info {};
    if (lstat(folder, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid() || (info.st_mode & 0077) != 0)
        return std::string();
    return folder;
}

std::string Quoted(const std::string& path)
{
    return "„" + path + "“";
}

std::string ErrorText(int error)
{
    switch (error) {
    case EACCES:
    case EPERM: return "přístup odepřen";
    case EROFS: return "systém souborů je jen pro čtení";
    case ENOSPC:
    case EDQUOT: return "na disku není místo";
    case ENOLCK: return "systém souborů neumí zamykat";
    case ENOENT:
    case ENOTDIR: return "složka neexistuje";
    default: return "chyba systému č. " + std::to_string(error);
    }
}

std::string WhatStandsThere(const struct stat& info)
{
    if (S_ISLNK(info.st_mode))
        return "odkaz";
    if (S_ISDIR(info.st_mode))
        return "složka";
    if (S_ISFIFO(info.st_mode))
        return "roura (FIFO)";
    return "zvláštní soubor";
}

// Debian 12's <sys/pidfd.h> declares these without C linkage, so the system calls are made
// directly.
int OpenProcess(pid_t pid)
{
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

bool SendSignal(int pidfd, int signal)
{
    return syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0) == 0;
}

// The process that holds this process-owned mark on the lock's second byte: the kernel's answer,
// not anything a file says. 0 when none holds it (or it is this process, or one the system
// cannot number for this process).
pid_t MarkHolder(int fd)
{
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 1;
    probe.l_len = 1;
    if (fcntl(fd, F_GETLK, &probe) != 0 || probe.l_type == F_UNLCK)
        return 0;
    return probe.l_pid;
}

std::string ExecutableName(const std::string& link)
{
    char target[PATH_MAX];
    const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
    if (length <= 0)
        return std::string();
    std::string name(target, static_cast<std::size_t>(length));
    const std::string deleted = " (deleted)"; // the program was replaced on disk while it runs
    if (name.size() > deleted.size() && name.compare(name.size() - deleted.size(), deleted.size(), deleted) == 0)
        name.resize(name.size() - deleted.size());
    return name.substr(name.rfind('/') + 1);
}

// Whether the process runs as this user and runs this program: the same executable, or one of
// the same name (another build or an upgrade of it).
bool IsThisUsersCopy(pid_t pid)
{
    const std::string proc = "/proc/" + std::to_string(pid);
    struct stat process {};
    if (stat(proc.c_str(), &process) != 0 || process.st_uid != geteuid())
        return false;
    struct stat theirs {};
    struct stat ours {};
    if (stat((proc + "/exe").c_str(), &theirs) == 0 && stat("/proc/self/exe", &ours) == 0 &&
        theirs.st_dev == ours.st_dev && theirs.st_ino == ours.st_ino)
        return true;
    const std::string name = ExecutableName(proc + "/exe");
    return !name.empty() && name == ExecutableName("/proc/self/exe");
}

bool LockHere(int fd)
{
    // The lock itself belongs to this open file, so nothing else this process opens or closes
    // can let it go. A whole-file lock needs no writing: the file is open for reading only, and
    // the folder it lies in can still be made read-only while the program runs.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        return false;
    // The mark belongs to the process, so a later start can ask the system which process it is
    // (a lock of an open file has no process to name). Without it, later starts cannot wake this
    // copy, but still do not run.
    struct flock mark {};
    mark.l_type = F_RDLCK;
    mark.l_whence = SEEK_SET;
    mark.l_start = 1;
    mark.l_len = 1;
    fcntl(fd, F_SETLK, &mark);
    return true;
}

// Finds the holder of the lock on `fd` and wakes it: Held when the holder has ended meanwhile
// and the lock is now this copy's.
CopyLock::Result WakeHolder(int fd)
{
    for (int lookup = 0; lookup < kLookups; ++lookup) {
        if (lookup > 0)
            std::this_thread::sleep_for(kLookupPause);
        // The holder may have ended since: then this copy runs.
        if (LockHere(fd))
            return CopyLock::Result::Held;
        const pid_t holder = MarkHolder(fd);
        if (holder <= 0)
            continue; // locked, but not marked yet
        // A process number can be another process's a moment later. The pidfd names one process
        // for good; that the mark is still held by that number after it was opened shows the
        // pidfd is the holder's.
        const int pidfd = OpenProcess(holder);
        if (pidfd < 0) {
            if (errno == ESRCH)
                continue; // it ended in between
            return CopyLock::Result::OtherSilent;
        }
        if (MarkHolder(fd) != holder) {
            close(pidfd);
            continue;
        }
        if (!IsThisUsersCopy(holder)) {
            close(pidfd);
            return CopyLock::Result::OtherSilent;
        }
        const bool woken = SendSignal(pidfd, SIGUSR1);
        close(pidfd);
        return woken ? CopyLock::Result::OtherWoken : CopyLock::Result::OtherSilent;
    }
    return CopyLock::Result::OtherSilent;
}

// Why no lock may be made in the config folder, or nothing when one may; the folder is made.
std::string ConfigFolderUnusable(const std::string& configFolder)
{
    if (configFolder.empty())
        return "chybí složka pro zámek (XDG_RUNTIME_DIR ani složka nastavení)";
    if (!os::MakeFolders(configFolder))
        return "složku " + Quoted(configFolder) + " nelze vytvořit";
    struct stat info {};
    if (stat(configFolder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid() ||
        (info.st_mode & 0022) != 0)
        return "složka " + Quoted(configFolder) + " patří jinému uživateli nebo do ní smějí zapisovat jiní";
    return std::string();
}

} // namespace

CopyLock::CopyLock(const std::string& name, const std::string& configFolder)
{
    const std::string runtime = PrivateRuntimeFolder();
    if (!runtime.empty())
        places_.push_back(Place{runtime + "/" + name, std::string(), Need::Required});
    Place config{configFolder.empty() ? std::string() : configFolder + "/" + name, std::string(),
                 runtime.empty() ? Need::Required : Need::Wanted};
    // One file is locked once: a second lock of it by this process would find the first.
    if (!places_.empty() && places_.front().path == config.path)
        return;
    config.unusable = ConfigFolderUnusable(configFolder);
    places_.push_back(config);
}

CopyLock::~CopyLock()
{
    LetGo();
}

const std::string& CopyLock::Path() const
{
    static const std::string none;
    const Place& first = places_.front();
    return first.need == Need::Required && first.unusable.empty() ? first.path : none;
}

std::vector<std::string> CopyLock::HeldPaths() const
{
    std::vector<std::string> held;
    for (const Place& place : places_)
        if (place.fd >= 0)
            held.push_back(place.path);
    return held;
}

void CopyLock::LetGo()
{
    for (Place& place : places_) {
        if (place.fd >= 0)
            close(place.fd);
        place.fd = -1;
    }
}

CopyLock::Result CopyLock::Refuse(std::string reason)
{
    LetGo();
    reason_ = std::move(reason);
    return Result::Refused;
}

CopyLock::Result CopyLock::Take(Holder holder)
{
    LetGo();
    reason_.clear();
    // In a fixed order, so that two starts never each hold a lock the other waits for; neither
    // waits anyway: a start that finds one held lets go of the others.
    for (Place& place : places_) {
        if (!place.unusable.empty()) {
            if (place.need == Need::Required)
                return Refuse(place.unusable);
            continue;
        }
        Result taken = TakePlace(place);
        if (taken == Result::Refused) {
            if (place.need == Need::Required)
                return Refuse(reason_);
            reason_.clear(); // a config folder that cannot hold a lock beside the runtime folder's
            continue;
        }
        if (taken == Result::OtherHolds && holder == Holder::Wake)
            taken = WakeHolder(place.fd);
        if (taken != Result::Held) {
            LetGo();
            return taken;
        }
    }
    return Result::Held;
}

CopyLock::Result CopyLock::TakePlace(Place& place)
{
    // Lets go of this place only: a lock held elsewhere stays while the caller decides.
    const auto refuse = [this](Place& refused, std::string reason) {
        if (refused.fd >= 0)
            close(refused.fd);
        refused.fd = -1;
        reason_ = std::move(reason);
        return Result::Refused;
    };
    const std::string& path = place.path;
    // O_NOFOLLOW: a link in the lock's place is refused, not followed; O_NONBLOCK: a FIFO there
    // cannot hold the start up.
    place.fd = open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0600);
    if (place.fd < 0) {
        const int error = errno;
        struct stat there {};
        if (lstat(path.c_str(), &there) == 0 && !S_ISREG(there.st_mode))
            return refuse(place, "na místě zámku " + Quoted(path) + " je " + WhatStandsThere(there) + ", ne soubor");
        return refuse(place, "zámek " + Quoted(path) + " nelze otevřít: " + ErrorText(error));
    }
    struct stat info {};
    if (fstat(place.fd, &info) != 0)
        return refuse(place, "zámek " + Quoted(path) + " nelze otevřít: " + ErrorText(errno));
    if (!S_ISREG(info.st_mode))
        return refuse(place, "na místě zámku " + Quoted(path) + " je " + WhatStandsThere(info) + ", ne soubor");
    if (info.st_uid != geteuid())
        return refuse(place, "zámek " + Quoted(path) + " patří jinému uživateli");
    if (LockHere(place.fd))
        return Result::Held;
    if (errno != EWOULDBLOCK)
        return refuse(place, "zámek " + Quoted(path) + " nelze zamknout: " + ErrorText(errno));
    return Result::OtherHolds;
}

} // namespace qtbackend
