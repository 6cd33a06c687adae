#include "platform/os/System.h"

#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <cwchar>
#include <vector>

#include "platform/os/Files.h"
#include "platform/os/ProgramFolders.h"
#include "platform/win32/WideText.h"

namespace os {

namespace {

constexpr const char* kVendorAndProgram = "Orvelin\\Tavenor";

bool IsAbsoluteWindowsPath(const std::wstring& path)
{
    return (path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/')) ||
           (path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\');
}

std::string RoamingAppData()
{
    // %APPDATA% as the user's environment gives it, as the XDG variable is read on Linux; the
    // shell's known folder when it is unset or not an absolute path.
    if (const wchar_t* fromEnvironment = ::_wgetenv(L"APPDATA"); fromEnvironment != nullptr) {
        const std::wstring folder = fromEnvironment;
        if (IsAbsoluteWindowsPath(folder))
            return Utf8FromWide(folder);
    }
    wchar_t* known = nullptr;
    std::string folder;
    if (::SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &known) == S_OK && known != nullptr)
        folder = Utf8FromWide(known, std::wcslen(known));
    ::CoTaskMemFree(known);
    return folder;
}

std::string WithoutTrailingSeparators(std::string path)
{
    while (path.size() > 3 && (path.back() == '\\' || path.back() == '/'))
        path.pop_back();
    return path;
}

// Whether this user may make a new file in folder: tried for real with a file that is gone again
// when its handle closes, since what the folder's rights allow depends on the account, its group
// memberships and the elevation it runs with.
bool FolderTakesNewFiles(const std::string& folder)
{
    const std::wstring probe = WidePath(JoinPath(folder, "tavenor-write-test-" + std::to_string(::GetCurrentProcessId())));
    const HANDLE file = ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    ::CloseHandle(file);
    return true;
}

// Whether folder lies inside one of the system's program folders (Program Files and its 32-bit
// twin). A program there was installed, and its user's files belong in %APPDATA%, also when this
// user could write there: a run started elevated (by the installer's last page, or as an
// administrator) or under wine, which runs everything as an administrator.
bool InsideProgramFiles(const std::string& folder)
{
    std::wstring path = WidePath(folder);
    for (const KNOWNFOLDERID* known : {&FOLDERID_ProgramFiles, &FOLDERID_ProgramFilesX86}) {
        wchar_t* programs = nullptr;
        std::wstring prefix;
        if (::SHGetKnownFolderPath(*known, 0, nullptr, &programs) == S_OK && programs != nullptr)
            prefix = programs;
        ::CoTaskMemFree(programs);
        while (!prefix.empty() && prefix.back() == L'\\')
            prefix.pop_back();
        if (prefix.empty() || path.size() < prefix.size())
            continue;
        const bool samePrefix = ::CompareStringOrdinal(path.c_str(), static_cast<int>(prefix.size()), prefix.c_str(),
                                                       static_cast<int>(prefix.size()), TRUE) == CSTR_EQUAL;
        if (samePrefix && (path.size() == prefix.size() || path[prefix.size()] == L'\\'))
            return true;
    }
    return false;
}

} // namespace

std::string SystemExecutablePath()
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return std::string();
        if (length < buffer.size())
            return Utf8FromWide(buffer.data(), length);
        if (buffer.size() >= 32768)
            return std::string();
        buffer.resize(buffer.size() * 2);
    }
}

std::string SystemConfigFolder()
{
    const std::string appData = RoamingAppData();
    if (appData.empty())
        return std::string();
    return JoinPath(WithoutTrailingSeparators(appData), kVendorAndProgram);
}

std::string SystemDataFolder(const std::string& executableFolder)
{
    // The installer puts names.dat and bmp\ beside the executable in Program Files.
    return executableFolder;
}

bool SystemIsPortableFolder(const std::string& executableFolder)
{
    return FileExists(JoinPath(executableFolder, "names.dat")) && !InsideProgramFiles(executableFolder) &&
           FolderTakesNewFiles(executableFolder);
}

std::optional<std::string> SystemLoginName()
{
    // 256 characters is the longest account name (UNLEN) with room for its NUL.
    wchar_t buffer[257];
    DWORD length = static_cast<DWORD>(std::size(buffer));
    if (!::GetUserNameW(buffer, &length) || length <= 1)
        return std::nullopt;
    // The length counts the terminating NUL.
    const std::string name = Utf8FromWide(buffer, length - 1);
    if (name.empty())
        return std::nullopt;
    return name;
}

bool MakeFolders(const std::string& folder)
{
    if (folder.empty())
        return false;
    const std::wstring wide = WidePath(folder);
    if (wide.empty())
        return false;
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const std::string parent = ExtractFileDir(WithoutTrailingSeparators(folder));
    if (!parent.empty() && parent != folder && !MakeFolders(parent))
        return false;
    if (::CreateDirectoryW(wide.c_str(), nullptr))
        return true;
    const DWORD after = ::GetFileAttributesW(wide.c_str());
    return ::GetLastError() == ERROR_ALREADY_EXISTS && after != INVALID_FILE_ATTRIBUTES &&
           (after & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string LocalTimeStamp()
{
    SYSTEMTIME now {};
    ::GetLocalTime(&now);
    char text[32];
    std::snprintf(text, sizeof text, "%04u%02u%02u-%02u%02u%02u", now.wYear, now.wMonth, now.wDay, now.wHour,
                  now.wMinute, now.wSecond);
    return text;
}

} // namespace os
