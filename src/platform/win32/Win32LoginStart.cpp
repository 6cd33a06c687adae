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
    // Any value of the name, of whatever type, is left as it is.
    if (::RegQueryValueExW(key, ValueName, nullptr, nullptr, nullptr, nullptr) == ERROR_FILE_NOT_FOUND)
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
