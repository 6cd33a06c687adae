#include "platform/os/Files.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <random>

#include "platform/os/System.h"
#include "platform/win32/WideText.h"

namespace os {

namespace {

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

bool WriteAll(HANDLE file, const char* bytes, std::size_t size)
{
    while (size > 0) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 20));
        DWORD written = 0;
        if (!::WriteFile(file, bytes, chunk, &written, nullptr) || written == 0)
            return false;
        bytes += written;
        size -= written;
    }
    return true;
}

// Windows says "path not found" both for a missing folder on the way and for a file standing
// where a folder should be; only the second is the POSIX ENOTDIR.
bool RunsThroughAFile(const std::string& path)
{
    for (std::string folder = ExtractFileDir(path); !folder.empty(); folder = ExtractFileDir(folder)) {
        const DWORD attributes = ::GetFileAttributesW(WidePath(folder).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES)
            return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
        if (ExtractFileDir(folder) == folder)
            break;
    }
    return false;
}

ReadStatus StatusOfError(DWORD error, const std::string& path)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
        return ReadStatus::Missing;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:
    case ERROR_INVALID_NAME:
        return RunsThroughAFile(path) ? ReadStatus::NoFolder : ReadStatus::Missing;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return ReadStatus::NoPermission;
    default:
        return ReadStatus::Failed;
    }
}

constexpr const wchar_t* kTemporaryInfix = L".tmp-";
constexpr std::size_t kLongestLeftOverSuffix = 16;

bool IsAlphanumeric(wchar_t c)
{
    return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

// Removes the temporary files that a killed save of `target` left beside it: its name, ".tmp-"
// and up to 16 letters or digits. A running save holds its temporary file open without sharing,
// so Windows refuses to delete that one.
void RemoveLeftOvers(const std::wstring& target)
{
    const std::wstring prefix = target + kTemporaryInfix;
    const std::wstring::size_type slash = target.find_last_of(L'\\');
    const std::wstring folder = slash == std::wstring::npos ? std::wstring() : target.substr(0, slash + 1);
    WIN32_FIND_DATAW found {};
    const HANDLE search = ::FindFirstFileW((prefix + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    const std::wstring namePrefix = prefix.substr(folder.size());
    do {
        const std::wstring name = found.cFileName;
        if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
            name.size() <= namePrefix.size() || name.size() > namePrefix.size() + kLongestLeftOverSuffix ||
            name.compare(0, namePrefix.size(), namePrefix) != 0)
            continue;
        bool ours = true;
        for (std::size_t i = namePrefix.size(); i < name.size(); ++i)
            ours = ours && IsAlphanumeric(name[i]);
        if (ours)
            ::DeleteFileW((folder + name).c_str());
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

bool WriteInPlace(HANDLE file, const std::string& bytes)
{
    return ::SetFilePointer(file, 0, nullptr, FILE_BEGIN) == 0 && ::SetEndOfFile(file) &&
           WriteAll(file, bytes.data(), bytes.size()) && ::FlushFileBuffers(file);
}

std::wstring RandomSuffix()
{
    static constexpr wchar_t digits[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device source;
    std::uniform_int_distribution<std::size_t> pick(0, std::size(digits) - 2);
    std::wstring suffix(12, L'0');
    for (wchar_t& c : suffix)
        c = digits[pick(source)];
    return suffix;
}

FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info)
{
    return FileIdentity{true, info.dwVolumeSerialNumber,
                        static_cast<unsigned long long>(info.nFileIndexHigh) << 32 | info.nFileIndexLow,
                        static_cast<unsigned long long>(info.nFileSizeHigh) << 32 | info.nFileSizeLow,
                        static_cast<long long>(static_cast<unsigned long long>(info.ftLastWriteTime.dwHighDateTime) << 32 |
                                               info.ftLastWriteTime.dwLowDateTime)};
}

// The errno of a Windows error, for the few reasons the program tells apart.
int ErrnoOf(DWORD error)
{
    switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_ACCESS_DENIED: return EACCES;
    default: return EIO;
    }
}

} // namespace

std::optional<FileIdentity> IdentifyStoredFile(const std::string& path)
{
    const std::wstring wide = WidePath(path);
    if (wide.empty())
        return std::nullopt;
    const HANDLE handle = ::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return FileIdentity{};
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION info {};
    const bool known = ::GetFileInformationByHandle(handle, &info) != 0;
    ::CloseHandle(handle);
    if (!known)
        return std::nullopt;
    return IdentityOf(info);
}

// Windows programs do not keep their settings behind links: a path names its own file.
std::optional<std::string> ResolveStoredPath(const std::string& path)
{
    return path;
}

bool FileExists(const std::string& path)
{
    if (path.empty())
        return false;
    const DWORD attributes = ::GetFileAttributesW(WidePath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool FileCreate(const std::string& path)
{
    if (path.empty())
        return false;
    const HANDLE file = ::CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    return ::CloseHandle(file) != 0;
}

// Windows paths separate with "\" or "/"; a drive's root keeps its separator ("C:\x" gives "C:\").
std::string ExtractFileDir(const std::string& path)
{
    std::size_t separator = std::string::npos;
    for (std::size_t i = path.size(); i-- > 0;) {
        if (IsSeparator(path[i])) {
            separator = i;
            break;
        }
    }
    if (separator == std::string::npos)
        return std::string();
    if (separator == 0 || (separator == 2 && path[1] == ':'))
        return path.substr(0, separator + 1);
    return path.substr(0, separator);
}

// Joined with the separator the folder already uses last ("\" for a folder the system gave,
// "/" for one the program or a test built with it), so that a path shown to the user is not a mix.
std::string JoinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    if (IsSeparator(folder.back()))
        return folder + name;
    const std::size_t last = folder.find_last_of("/\\");
    const char separator = last != std::string::npos && folder[last] == '/' ? '/' : '\\';
    return folder + separator + name;
}

std::string AbsolutePath(const std::string& path)
{
    if (path.empty())
        return path;
    const std::wstring wide = WideFromUtf8(path);
    const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return path;
    std::wstring full(needed, L'\0');
    const DWORD written = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
    if (written == 0 || written >= needed)
        return path;
    full.resize(written);
    return Utf8FromWide(full);
}

StoredFile ReadStoredFile(const std::string& path, std::size_t limit)
{
    StoredFile file;
    const std::wstring wide = WidePath(path);
    if (wide.empty()) {
        file.status = ReadStatus::Failed;
        return file;
    }
    // A folder in the file's place opens only with backup semantics, so it fails here; a pipe or
    // device name is refused by its type before a byte is read.
    const HANDLE handle = ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        const DWORD attributes = ::GetFileAttributesW(wide.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            file.status = ReadStatus::NotRegular;
        else
            file.status = StatusOfError(error, path);
        return file;
    }
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        ::CloseHandle(handle);
        file.status = ReadStatus::NotRegular;
        return file;
    }
    file.status = ReadStatus::Read;
    BY_HANDLE_FILE_INFORMATION info {};
    if (::GetFileInformationByHandle(handle, &info))
        file.identity = IdentityOf(info);
    char buffer[8192];
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(handle, buffer, sizeof buffer, &got, nullptr)) {
            file.status = ReadStatus::Failed;
            file.bytes.clear();
            break;
        }
        if (got == 0)
            break;
        const std::size_t room = limit - file.bytes.size();
        if (got > room) {
            file.bytes.append(buffer, room);
            file.cut = true;
            break;
        }
        file.bytes.append(buffer, got);
    }
    ::CloseHandle(handle);
    return file;
}

// The handles write bytes as they are: nothing turns "\n" into "\r\n". Windows has no file
// modes; a saved file takes the rights of its folder (the user's own profile for the hive).
bool SaveStoredFile(const std::string& path, const std::string& bytes, SaveKind kind,
                    std::optional<SaveFaultStep> failAt, std::optional<FileIdentity>* saved)
{
    if (saved)
        saved->reset();
    const std::wstring target = WidePath(path);
    if (target.empty())
        return false;
    RemoveLeftOvers(target);

    // What stands at the target now decides whether the file may be written.
    HANDLE inPlace = INVALID_HANDLE_VALUE;
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            return false;
        if (kind == SaveKind::UserFile) {
            // A file the user made read-only stays as it is.
            if ((attributes & FILE_ATTRIBUTE_READONLY) != 0)
                return false;
            inPlace = ::CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
            if (inPlace == INVALID_HANDLE_VALUE)
                return false;
        }
    }

    // Created exclusively under a name nobody could foresee, and held open without sharing for
    // the length of the save, so that no other save's clean-up can delete it meanwhile.
    std::wstring temporary;
    HANDLE handle = INVALID_HANDLE_VALUE;
    DWORD createError = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < 100 && handle == INVALID_HANDLE_VALUE && createError == ERROR_FILE_EXISTS;
         ++attempt) {
        temporary = target + kTemporaryInfix + RandomSuffix();
        handle = ::CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            createError = ::GetLastError();
    }
    if (handle == INVALID_HANDLE_VALUE) {
        errno = ErrnoOf(createError);
        // A folder that admits no new file: a user's file that may be written is written in
        // place (not crash-safe, but saved).
        const bool inPlaceSaved = createError == ERROR_ACCESS_DENIED && inPlace != INVALID_HANDLE_VALUE && !failAt &&
                           WriteInPlace(inPlace, bytes);
        if (inPlace != INVALID_HANDLE_VALUE)
            ::CloseHandle(inPlace);
        return inPlaceSaved;
    }
    if (inPlace != INVALID_HANDLE_VALUE)
        ::CloseHandle(inPlace);

    bool ok = true;
    if (failAt == SaveFaultStep::WriteTemporary) {
        WriteAll(handle, bytes.data(), bytes.size() / 2);
        ok = false;
    }
    ok = ok && WriteAll(handle, bytes.data(), bytes.size());
    if (ok && failAt == SaveFaultStep::SyncTemporary)
        ok = false;
    ok = ok && ::FlushFileBuffers(handle) != 0;
    // The file's identity is settled once its last byte is written: the move keeps it.
    BY_HANDLE_FILE_INFORMATION written {};
    const bool identified = ok && ::GetFileInformationByHandle(handle, &written) != 0;
    ok = ::CloseHandle(handle) != 0 && ok;
    if (ok && failAt == SaveFaultStep::Rename)
        ok = false;
    // rename() does not replace an existing file on Windows; MoveFileExW with REPLACE_EXISTING
    // does, and WRITE_THROUGH makes it return only once the move is on disk.
    ok = ok && ::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!ok) {
        errno = failAt ? EIO : ErrnoOf(::GetLastError());
        ::DeleteFileW(temporary.c_str());
    }
    if (ok && saved && identified)
        *saved = IdentityOf(written);
    return ok;
}

bool OverwriteStoredFileAt(const std::string& path, std::size_t offset, const std::string& bytes)
{
    const std::wstring wide = WidePath(path);
    if (wide.empty())
        return false;
    const HANDLE file = ::CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        errno = ErrnoOf(::GetLastError());
        return false;
    }
    LARGE_INTEGER size {};
    LARGE_INTEGER at {};
    at.QuadPart = static_cast<LONGLONG>(offset);
    bool ok = ::GetFileType(file) == FILE_TYPE_DISK && ::GetFileSizeEx(file, &size) &&
              static_cast<unsigned long long>(size.QuadPart) >= offset + bytes.size() &&
              ::SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && WriteAll(file, bytes.data(), bytes.size()) &&
              ::FlushFileBuffers(file);
    if (!ok)
        errno = ErrnoOf(::GetLastError());
    ok = ::CloseHandle(file) != 0 && ok;
    return ok;
}

bool RenameNoReplace(const std::string& from, const std::string& to)
{
    if (::MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(), MOVEFILE_WRITE_THROUGH))
        return true;
    const DWORD error = ::GetLastError();
    errno = (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) ? EEXIST : EIO;
    return false;
}

} // namespace os
