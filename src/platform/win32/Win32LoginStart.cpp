#include "platform/win32/Win32LoginStart.h"

#include <windows.h>

#include <optional>
#include <vector>

#include "platform/os/System.h"
#include "platform/win32/WideText.h"

namespace os {

namespace {

constexpr const wchar_t* ValueName = L"Tavenor";

// The value as text, or nothing when it is missing or not a string.
std::optional<std::wstring> ReadValue(HKEY key)
{
    DWORD type = 0;
    DWORD size = 0;
    if (::RegQueryValueExW(key, ValueName, nullptr, &type, nullptr, &size) != ERROR_SUCCESS
        || (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::nullopt;
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
    DWORD got = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    if (::RegQueryValueExW(key, ValueName, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &got)
        != ERROR_SUCCESS)
        return std::nullopt;
    std::wstring text(buffer.data());
    return text;
}

// Whether the value is one this program wrote for an executable that is no longer there: the
// quoted path alone (as Command writes it) of a tavenor.exe that does not exist (a portable
// folder moved or deleted). It would start nothing at login, so a copy that runs takes it over.
bool NamesAGoneCopyOfOurs(const std::wstring& value)
{
    if (value.size() < 3 || value.front() != L'"' || value.back() != L'"')
        return false;
    const std::wstring path = value.substr(1, value.size() - 2);
    if (path.find(L'"') != std::wstring::npos)
        return false;
    const std::size_t slash = path.find_last_of(L"\\/");
    const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    if (_wcsicmp(name.c_str(), L"tavenor.exe") != 0)
        return false;
    if (::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
        return false;
    const DWORD why = ::GetLastError();
    return why == ERROR_FILE_NOT_FOUND || why == ERROR_PATH_NOT_FOUND;
}

} // namespace

Win32LoginStart::Win32LoginStart(std::string executable, std::string key)
    : executable_(executable.empty() ? SystemExecutablePath() : std::move(executable)), key_(std::move(key))
{
}

std::string Win32LoginStart::Command() const
{
    return "\"" + executable_ + "\"";
}

void Win32LoginStart::Enable()
{
    // A path that cannot be quoted whole is not written.
    if (executable_.empty() || executable_.find('"') != std::string::npos)
        return;
    const std::wstring command = WideFromUtf8(Command());
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, WideFromUtf8(key_).c_str(), 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                          nullptr, &key, nullptr)
        != ERROR_SUCCESS)
        return;
    // Any value of the name, of whatever type, is left as it is, but for one of ours that names a
    // tavenor.exe no longer there.
    const bool missing = ::RegQueryValueExW(key, ValueName, nullptr, nullptr, nullptr, nullptr) == ERROR_FILE_NOT_FOUND;
    const std::optional<std::wstring> present = missing ? std::nullopt : ReadValue(key);
    if (missing || (present && NamesAGoneCopyOfOurs(*present)))
        ::RegSetValueExW(key, ValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                         static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(key);
}

void Win32LoginStart::Disable()
{
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, WideFromUtf8(key_).c_str(), 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key)
        != ERROR_SUCCESS)
        return;
    const std::optional<std::wstring> present = ReadValue(key);
    if (present && _wcsicmp(present->c_str(), WideFromUtf8(Command()).c_str()) == 0)
        ::RegDeleteValueW(key, ValueName);
    ::RegCloseKey(key);
}

} // namespace os
