#include "platform/win32ui/AppUserModelId.h"

#include "platform/win32ui/WinApi.h"

#include <shobjidl.h>

namespace win32ui {

namespace {

// The value as it stands, when it is a string.
std::wstring StringValue(HKEY key, const wchar_t* name)
{
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ)
        return {};
    std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size) != ERROR_SUCCESS)
        return {};
    value.resize(wcsnlen(value.c_str(), value.size()));
    return value;
}

bool Follow(HKEY key, const wchar_t* name, const std::wstring& wanted)
{
    if (StringValue(key, name) == wanted)
        return true;
    if (wanted.empty())
        return RegDeleteValueW(key, name) == ERROR_SUCCESS;
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(wanted.c_str()),
                          static_cast<DWORD>((wanted.size() + 1) * sizeof(wchar_t)))
           == ERROR_SUCCESS;
}

} // namespace

std::wstring AppUserModelIdKey(const std::wstring& id)
{
    return L"Software\\Classes\\AppUserModelId\\" + id;
}

bool UseAppUserModelId(const std::wstring& id, const std::wstring& displayName, const std::wstring& iconPath)
{
    SetCurrentProcessExplicitAppUserModelID(id.c_str());
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, AppUserModelIdKey(id).c_str(), 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                        nullptr, &key, nullptr)
        != ERROR_SUCCESS)
        return false;
    const DWORD attributes = iconPath.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(iconPath.c_str());
    const bool iconThere = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    const bool named = Follow(key, L"DisplayName", displayName);
    const bool pictured = Follow(key, L"IconUri", iconThere ? iconPath : std::wstring());
    RegCloseKey(key);
    return named && pictured;
}

} // namespace win32ui
