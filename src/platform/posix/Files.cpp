#include "platform/os/Files.h"
#include "platform/os/System.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>

namespace os {

namespace {

constexpr const char* kTemporaryInfix = ".tmp-";
constexpr std::size_t kTemporarySuffixLength = 10;
// The longest suffix a left-over may have: ours, and the process numbers of older saves.
constexpr std::size_t kLongestLeftOverSuffix = 16;

ReadStatus StatusOfErrno(int error)
{
    switch (error) {
    case ENOENT: return ReadStatus::Missing;
    case ENOTDIR: return ReadStatus::NoFolder;
    case EACCES:
    case EPERM: return ReadStatus::NoPermission;
    default: return ReadStatus::Failed;
    }
}

// Closes a descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { Reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    void Reset(int fd = -1)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }
    // Closes now and says whether the close went well (a write can still fail there).
    bool Close()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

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

std::string BaseName(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path)
{
    const std::string folder = ExtractFileDir(path);
    return folder.empty() ? std::string(".") : folder;
}

bool IsAlphanumeric(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string RandomSuffix()
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char noise[kTemporarySuffixLength] {};
    std::size_t got = 0;
    while (got < sizeof noise) {
        const ssize_t n = ::getrandom(noise + got, sizeof noise - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    if (got < sizeof noise) {
        // No random source at all: the exclusive create below still refuses any planted name.
        for (std::size_t i = got; i < sizeof noise; ++i)
            noise[i] = static_cast<unsigned char>(std::rand());
    }
    std::string suffix;
    for (const unsigned char byte : noise)
        suffix += kAlphabet[byte % (sizeof kAlphabet - 1)];
    return suffix;
}

// Whether entry is a temporary file of a save of `name`: name + ".tmp-" + up to 16 letters or
// digits (ours are random; older saves used the process number).
bool IsTemporaryOf(const std::string& entry, const std::string& name)
{
    const std::string prefix = name + kTemporaryInfix;
    if (entry.size() <= prefix.size() || entry.size() > prefix.size() + kLongestLeftOverSuffix ||
        entry.compare(0, prefix.size(), prefix) != 0)
        return false;
    return std::all_of(entry.begin() + static_cast<std::ptrdiff_t>(prefix.size()), entry.end(), IsAlphanumeric);
}

// Removes the temporary files that a killed save of `name` left in folder. Only regular files of
// this user that no running save holds locked are taken; links and anything else stay.
void RemoveLeftOvers(const std::string& folder, const std::string& name)
{
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir.get());
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string entryName = entry->d_name;
        if (!IsTemporaryOf(entryName, name))
            continue;
        Descriptor fd(::openat(dirFd, entryName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat opened {};
        if (!fd.Valid() || ::fstat(fd.Get(), &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_uid != ::geteuid())
            continue;
        if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0)
            continue; // a save that is running now
        struct stat named {};
        if (::fstatat(dirFd, entryName.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev &&
            named.st_ino == opened.st_ino)
            ::unlinkat(dirFd, entryName.c_str(), 0);
    }
}

// A new temporary file beside target, created exclusively under a name nobody could foresee,
// locked for the length of the save so that another save's clean-up leaves it alone.
int CreateTemporary(const std::string& target, mode_t mode, std::string& temporary)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = target + kTemporaryInfix + RandomSuffix();
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        struct stat info {};
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &info) == 0 && info.st_nlink > 0)
            return fd;
        // Another save took it for a left-over in the instant before the lock: make a new one.
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

FileIdentity IdentityOf(const struct stat& info)
{
    return FileIdentity{true,
                        static_cast<unsigned long long>(info.st_dev),
                        static_cast<unsigned long long>(info.st_ino),
                        static_cast<unsigned long long>(std::max<off_t>(info.st_size, 0)),
                        static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec};
}

// The file a save of path writes: path itself, or the end of its chain of links. A link that
// points nowhere gives the link itself (it is replaced, not followed); std::nullopt for a chain
// that cannot be resolved (a loop).
std::optional<std::string> SaveTarget(const std::string& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    const std::unique_ptr<char, void (*)(void*)> real(::realpath(path.c_str(), nullptr), std::free);
    if (real)
        return std::string(real.get());
    if (errno == ENOENT)
        return path;
    return std::nullopt;
}

void SyncFolder(const std::string& folder)
{
    Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Valid())
        ::fsync(fd.Get());
}

bool WriteInPlace(int fd, const std::string& bytes)
{
    return ::ftruncate(fd, 0) == 0 && WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
}

} // namespace

std::optional<FileIdentity> IdentifyStoredFile(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0)
        return IdentityOf(info);
    if (errno == ENOENT)
        return FileIdentity{};
    return std::nullopt;
}

std::optional<std::string> ResolveStoredPath(const std::string& path)
{
    return SaveTarget(path);
}

bool FileExists(const std::string& path)
{
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool FileCreate(const std::string& path)
{
    if (path.empty())
        return false;
    Descriptor fd(::open(path.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    // O_EXCL refuses a link, so a link that points nowhere makes no file at its target.
    if (!fd.Valid() && errno == ENOENT)
        fd.Reset(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    struct stat info {};
    if (!fd.Valid() || ::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    return fd.Close();
}

std::string ExtractFileDir(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string JoinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    if (folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

std::string AbsolutePath(const std::string& path)
{
    if (path.empty() || path.front() == '/')
        return path;
    std::string folder(4096, '\0');
    while (!getcwd(folder.data(), folder.size())) {
        if (errno != ERANGE)
            return path; // the current folder is gone: the path cannot be made any better
        folder.resize(folder.size() * 2);
    }
    folder.resize(folder.find('\0'));
    return JoinPath(folder, path);
}

StoredFile ReadStoredFile(const std::string& path, std::size_t limit)
{
    StoredFile file;
    if (path.empty())
        return file;
    // A look before the open, so that not even the open of a device can have an effect.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        file.status = StatusOfErrno(errno);
        return file;
    }
    if (!S_ISREG(info.st_mode)) {
        file.status = ReadStatus::NotRegular;
        return file;
    }
    // O_NONBLOCK: should a FIFO have taken the file's place since the look, the open returns at
    // once, and the check of what was opened refuses it.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.Valid()) {
        file.status = StatusOfErrno(errno);
        return file;
    }
    if (::fstat(fd.Get(), &info) != 0) {
        file.status = ReadStatus::Failed;
        return file;
    }
    if (!S_ISREG(info.st_mode)) {
        file.status = ReadStatus::NotRegular;
        return file;
    }
    const auto size = static_cast<std::size_t>(std::max<off_t>(info.st_size, 0));
    file.identity = IdentityOf(info);
    file.bytes.reserve(std::min(size, limit));
    char buffer[65536];
    for (;;) {
        const std::size_t room = limit - file.bytes.size();
        // One byte past the limit tells whether the file goes on.
        const std::size_t want = room == 0 ? 1 : std::min(room, sizeof buffer);
        const ssize_t got = ::read(fd.Get(), buffer, want);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            file.status = ReadStatus::Failed;
            file.bytes.clear();
            return file;
        }
        if (got == 0)
            break;
        if (room == 0) {
            file.cut = true;
            break;
        }
        file.bytes.append(buffer, static_cast<std::size_t>(got));
    }
    file.status = ReadStatus::Read;
    return file;
}

bool SaveStoredFile(const std::string& path, const std::string& bytes, SaveKind kind,
                    std::optional<SaveFaultStep> failAt, std::optional<FileIdentity>* saved)
{
    if (saved)
        saved->reset();
    if (path.empty())
        return false;
    const std::optional<std::string> resolved = SaveTarget(path);
    if (!resolved)
        return false;
    const std::string& target = *resolved;
    const std::string folder = FolderOf(target);
    RemoveLeftOvers(folder, BaseName(target));

    // What stands at the target now decides the mode and whether the file may be written.
    mode_t mode = kind == SaveKind::Private ? 0600 : 0644;
    bool keepMode = kind == SaveKind::Private;
    Descriptor inPlace;
    struct stat info {};
    if (::lstat(target.c_str(), &info) == 0 && !S_ISLNK(info.st_mode)) {
        if (!S_ISREG(info.st_mode))
            return false;
        if (kind == SaveKind::UserFile) {
            // A file the user made write-protected stays as it is.
            inPlace.Reset(::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
            if (!inPlace.Valid() || ::fstat(inPlace.Get(), &info) != 0 || !S_ISREG(info.st_mode))
                return false;
            mode = info.st_mode & 07777;
            keepMode = true;
        }
    }

    std::string temporary;
    Descriptor fd(CreateTemporary(target, kind == SaveKind::Private ? 0600 : 0644, temporary));
    if (!fd.Valid()) {
        // A folder that admits no new file: a user's file that may be written is written in
        // place (not crash-safe, but saved).
        const int error = errno;
        const bool folderRefuses = error == EACCES || error == EPERM || error == EROFS;
        if (folderRefuses && inPlace.Valid() && !failAt && WriteInPlace(inPlace.Get(), bytes))
            return true;
        errno = error;
        return false;
    }
    inPlace.Reset();

    bool ok = !keepMode || ::fchmod(fd.Get(), mode) == 0;
    if (ok && failAt == SaveFaultStep::WriteTemporary) {
        WriteAll(fd.Get(), bytes.data(), bytes.size() / 2);
        ok = false;
    }
    ok = ok && WriteAll(fd.Get(), bytes.data(), bytes.size());
    if (ok && failAt == SaveFaultStep::SyncTemporary)
        ok = false;
    ok = ok && ::fsync(fd.Get()) == 0;
    // The file's identity is settled once its last byte is written: the rename keeps it.
    struct stat written {};
    const bool identified = ok && ::fstat(fd.Get(), &written) == 0;
    if (ok && failAt == SaveFaultStep::Rename)
        ok = false;
    // Renamed while still open and locked, so no clean-up can take it in between.
    ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
    const int error = failAt ? EIO : errno;
    fd.Reset();
    if (!ok) {
        ::unlink(temporary.c_str());
        errno = error;
        return false;
    }
    SyncFolder(folder);
    if (saved && identified)
        *saved = IdentityOf(written);
    return true;
}

bool OverwriteStoredFileAt(const std::string& path, std::size_t offset, const std::string& bytes)
{
    const std::optional<std::string> target = SaveTarget(path);
    if (!target)
        return false;
    Descriptor fd(::open(target->c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info {};
    if (!fd.Valid() || ::fstat(fd.Get(), &info) != 0)
        return false;
    if (!S_ISREG(info.st_mode) || static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)) < offset + bytes.size()) {
        errno = EINVAL;
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::pwrite(fd.Get(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += static_cast<std::size_t>(written);
    }
    return ::fsync(fd.Get()) == 0 && fd.Close();
}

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

} // namespace os
