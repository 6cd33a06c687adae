#include "platform/qt/CopyLock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace qtbackend {

namespace {

// The runtime folder, when it is one this user alone may use.
std::string RuntimeFolder()
{
    const char* folder = std::getenv("XDG_RUNTIME_DIR");
    if (!folder || folder[0] != '/')
        return std::string();
    struct stat info {};
    if (lstat(folder, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid() || (info.st_mode & 0077) != 0)
        return std::string();
    return folder;
}

} // namespace

CopyLock::CopyLock(const std::string& name)
{
    const std::string folder = RuntimeFolder();
    if (!folder.empty())
        path_ = folder + "/" + name;
}

CopyLock::~CopyLock()
{
    if (fd_ >= 0)
        close(fd_);
}

CopyLock::Result CopyLock::Take()
{
    if (path_.empty())
        return Result::Held;
    fd_ = open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd_ < 0)
        return Result::Held;
    struct stat info {};
    if (fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd_);
        fd_ = -1;
        return Result::Held;
    }
    if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        const Result woken = errno == EWOULDBLOCK ? WakeHolder() : Result::Held;
        close(fd_);
        fd_ = -1;
        return woken;
    }
    const std::string pid = std::to_string(getpid()) + "\n";
    if (ftruncate(fd_, 0) == 0) {
        [[maybe_unused]] const ssize_t written = pwrite(fd_, pid.data(), pid.size(), 0);
    }
    return Result::Held;
}

CopyLock::Result CopyLock::WakeHolder()
{
    // The holder writes its number right after taking the lock: give it a moment.
    for (int attempt = 0; attempt < 20; ++attempt) {
        char text[32] = {};
        const ssize_t length = pread(fd_, text, sizeof text - 1, 0);
        if (length > 0) {
            char* end = nullptr;
            const long pid = std::strtol(text, &end, 10);
            if (pid > 0 && end != text && *end == '\n')
                return kill(static_cast<pid_t>(pid), SIGUSR1) == 0 ? Result::OtherWoken : Result::OtherSilent;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return Result::OtherSilent;
}

} // namespace qtbackend
