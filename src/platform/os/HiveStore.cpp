#include "platform/os/HiveStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <vector>

#include "platform/os/Files.h"
#include "platform/os/HiveSyntax.h"
#include "platform/os/ProgramFolders.h"

namespace os {

namespace {

std::optional<HiveFault>& PendingFault()
{
    static std::optional<HiveFault> fault;
    return fault;
}

// The step at which this save is to fail, when the test hook chose it.
std::optional<HiveFaultStep> TakeFaultForThisSave()
{
    auto& fault = PendingFault();
    if (!fault || --fault->onSave > 0)
        return std::nullopt;
    const HiveFaultStep step = fault->step;
    fault.reset();
    return step;
}

bool WriteAll(int fd, const char* bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

enum class ReadOutcome { Read, Missing, Unreadable, NoFolder };

ReadOutcome ReadWholeFile(const std::string& path, std::string& content)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return ReadOutcome::Missing;
        if (errno == ENOTDIR)
            return ReadOutcome::NoFolder;
        return ReadOutcome::Unreadable;
    }
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ::close(fd);
            return ReadOutcome::Unreadable;
        }
        if (got == 0)
            break;
        content.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return ReadOutcome::Read;
}

// Renames without ever replacing an existing file; false with errno EEXIST when target is taken.
bool RenameNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // The file system cannot rename without replacing: look first. Only this program writes
    // here, so the gap between the look and the rename does not matter in practice.
    struct stat info {};
    if (::lstat(to.c_str(), &info) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

std::string TimeStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

void SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

void SetHiveFaultForTesting(std::optional<HiveFault> fault)
{
    PendingFault() = fault;
}

bool HiveStore::SetAside()
{
    const std::string base = path_ + ".damaged-" + TimeStamp();
    for (int counter = 1; counter < 1000; ++counter) {
        const std::string target = counter == 1 ? base : base + "-" + std::to_string(counter);
        if (RenameNoReplace(path_, target)) {
            setAsidePath_ = target;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

std::optional<Hive> HiveStore::Load()
{
    if (path_.empty())
        return std::nullopt;
    std::string content;
    switch (ReadWholeFile(path_, content)) {
    case ReadOutcome::Missing:
        return Hive();
    case ReadOutcome::NoFolder:
        return std::nullopt;
    case ReadOutcome::Unreadable:
        if (!SetAside())
            return std::nullopt;
        return Hive();
    case ReadOutcome::Read:
        break;
    }
    if (auto hive = ParseHive(content))
        return hive;
    if (!SetAside())
        return std::nullopt;
    return Hive();
}

bool HiveStore::Save(const Hive& hive)
{
    const std::optional<HiveFaultStep> failAt = TakeFaultForThisSave();
    if (path_.empty())
        return false;
    std::string folder = ExtractFileDir(path_);
    if (folder.empty())
        folder = ".";
    if (!MakeFolders(folder))
        return false;

    std::string temporary = path_ + ".tmp-XXXXXX";
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    temporary = name.data();

    const std::string text = FormatHive(hive);
    bool ok = ::fchmod(fd, 0600) == 0;
    if (ok && failAt == HiveFaultStep::WriteTemporary) {
        WriteAll(fd, text.data(), text.size() / 2);
        ok = false;
    }
    ok = ok && WriteAll(fd, text.data(), text.size());
    if (ok && failAt == HiveFaultStep::SyncTemporary)
        ok = false;
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok && failAt == HiveFaultStep::Rename)
        ok = false;
    ok = ok && ::rename(temporary.c_str(), path_.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    SyncFolder(folder);
    return true;
}

} // namespace os
