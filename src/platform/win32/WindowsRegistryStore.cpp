#include "platform/win32/WindowsRegistryStore.h"

#include <windows.h>

#include <vector>

#include "platform/win32/WideText.h"

namespace os {

namespace {

constexpr const wchar_t* kPendingSubkey = L"~pending";
constexpr const wchar_t* kCompleteMarker = L"~complete";

enum class LocalMachineRoot { Undecided, LocalMachine, CurrentUser };

struct RunState {
    LocalMachineRoot root = LocalMachineRoot::Undecided;
    bool refuseLocalMachine = false;
    std::optional<RegistryFaultStep> fault;
};

RunState& State()
{
    static RunState state;
    return state;
}

HKEY AsKey(void* key)
{
    return static_cast<HKEY>(key);
}

// Text values convert between the program's UTF-8 and the registry's UTF-16 unit for unit,
// terminating NUL included; what does not convert becomes U+FFFD rather than vanishing.
std::wstring WideOfBytes(const std::vector<unsigned char>& bytes)
{
    if (bytes.empty())
        return std::wstring();
    const char* text = reinterpret_cast<const char*>(bytes.data());
    const int size = static_cast<int>(bytes.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text, size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0)
        ::MultiByteToWideChar(CP_UTF8, 0, text, size, wide.data(), length);
    return wide;
}

std::vector<unsigned char> BytesOfWide(const wchar_t* wide, std::size_t units)
{
    if (units == 0)
        return {};
    const int size = static_cast<int>(units);
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide, size, nullptr, 0, nullptr, nullptr);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(length > 0 ? length : 0));
    if (length > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, wide, size, reinterpret_cast<char*>(bytes.data()), length, nullptr, nullptr);
    return bytes;
}

bool IsText(DWORD type)
{
    return type == REG_SZ || type == REG_EXPAND_SZ;
}

std::optional<RegistryValue> QueryValue(HKEY key, const std::wstring& name)
{
    std::vector<BYTE> data(256);
    for (;;) {
        DWORD type = 0;
        DWORD size = static_cast<DWORD>(data.size());
        const LSTATUS status = ::RegQueryValueExW(key, name.c_str(), nullptr, &type, data.data(), &size);
        if (status == ERROR_MORE_DATA) {
            data.resize(size);
            continue;
        }
        if (status != ERROR_SUCCESS)
            return std::nullopt;
        data.resize(size);
        RegistryValue value;
        value.type = type;
        if (IsText(type))
            value.data = BytesOfWide(reinterpret_cast<const wchar_t*>(data.data()), size / sizeof(wchar_t));
        else
            value.data.assign(data.begin(), data.end());
        return value;
    }
}

// The status of the last registry call that failed, for LastError.
LONG& LastFailure()
{
    static LONG status = ERROR_SUCCESS;
    return status;
}

bool Succeeded(LONG status)
{
    if (status != ERROR_SUCCESS)
        LastFailure() = status;
    return status == ERROR_SUCCESS;
}

bool SetValue(HKEY key, const std::wstring& name, const RegistryValue& value)
{
    std::wstring text;
    const BYTE* bytes = value.data.data();
    std::size_t size = value.data.size();
    if (IsText(value.type)) {
        text = WideOfBytes(value.data);
        bytes = reinterpret_cast<const BYTE*>(text.data());
        size = text.size() * sizeof(wchar_t);
    }
    return Succeeded(
        ::RegSetValueExW(key, name.c_str(), 0, value.type, size == 0 ? nullptr : bytes, static_cast<DWORD>(size)));
}

bool SetDword(HKEY key, const wchar_t* name, DWORD number)
{
    return Succeeded(::RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number));
}

bool TakeFault(RegistryFaultStep step)
{
    if (State().fault != step)
        return false;
    State().fault.reset();
    return true;
}

// Copies the values of a completed "~pending" subkey into key and deletes the subkey; a subkey
// that was never completed is deleted without copying. False when nothing new reached the key.
bool ApplyPending(HKEY key)
{
    HKEY pending = nullptr;
    if (::RegOpenKeyExW(key, kPendingSubkey, 0, KEY_READ, &pending) != ERROR_SUCCESS)
        return false;
    const bool complete = QueryValue(pending, kCompleteMarker).has_value();
    bool ok = complete;
    DWORD count = 0;
    DWORD longestName = 0;
    if (ok)
        ok = ::RegQueryInfoKeyW(pending, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &longestName,
                                nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    for (DWORD i = 0; ok && i < count; ++i) {
        if (i == count / 2 && TakeFault(RegistryFaultStep::CopyIntoKey)) {
            ::RegCloseKey(pending);
            return false; // as a crash would leave it: the next open finishes the copy
        }
        std::vector<wchar_t> name(longestName + 1);
        DWORD nameLength = static_cast<DWORD>(name.size());
        ok = ::RegEnumValueW(pending, i, name.data(), &nameLength, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
        const std::wstring valueName(name.data(), nameLength);
        if (!ok || valueName == kCompleteMarker)
            continue;
        const std::optional<RegistryValue> value = QueryValue(pending, valueName);
        ok = value && SetValue(key, valueName, *value);
    }
    ::RegCloseKey(pending);
    if (!ok && complete)
        return false; // kept: the next open tries the copy again
    ::RegFlushKey(key);
    ::RegDeleteKeyW(key, kPendingSubkey);
    return complete;
}

bool HasPending(HKEY key)
{
    HKEY pending = nullptr;
    if (::RegOpenKeyExW(key, kPendingSubkey, 0, KEY_READ, &pending) != ERROR_SUCCESS)
        return false;
    ::RegCloseKey(pending);
    return true;
}

HKEY OpenUnder(HKEY root, const std::wstring& subkey, bool canCreate)
{
    HKEY key = nullptr;
    LSTATUS status;
    if (canCreate)
        status = ::RegCreateKeyExW(root, subkey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                   nullptr, &key, nullptr);
    else
        status = ::RegOpenKeyExW(root, subkey.c_str(), 0, KEY_ALL_ACCESS, &key);
    return status == ERROR_SUCCESS ? key : nullptr;
}

// Opens path ("HKEY_LOCAL_MACHINE\SOFTWARE\...") by the root rules above.
HKEY OpenPath(const std::string& path, bool canCreate)
{
    const std::size_t slash = path.find('\\');
    const std::string rootName = path.substr(0, slash);
    const std::wstring subkey = slash == std::string::npos ? std::wstring() : WideFromUtf8(path.substr(slash + 1));
    if (slash != std::string::npos && subkey.empty())
        return nullptr;
    if (rootName == "HKEY_LOCAL_MACHINE") {
        RunState& state = State();
        if (state.root != LocalMachineRoot::CurrentUser) {
            HKEY key = state.refuseLocalMachine ? nullptr : OpenUnder(HKEY_LOCAL_MACHINE, subkey, canCreate);
            if (key != nullptr) {
                state.root = LocalMachineRoot::LocalMachine;
                return key;
            }
            if (state.root == LocalMachineRoot::LocalMachine)
                return nullptr; // this run uses HKEY_LOCAL_MACHINE: no other root now
        }
        HKEY key = OpenUnder(HKEY_CURRENT_USER, subkey, canCreate);
        if (key != nullptr)
            state.root = LocalMachineRoot::CurrentUser;
        return key;
    }
    if (rootName == "HKEY_CURRENT_USER")
        return OpenUnder(HKEY_CURRENT_USER, subkey, canCreate);
    if (rootName == "HKEY_USERS")
        return OpenUnder(HKEY_USERS, subkey, canCreate);
    if (rootName == "HKEY_CLASSES_ROOT")
        return OpenUnder(HKEY_CLASSES_ROOT, subkey, canCreate);
    if (rootName == "HKEY_CURRENT_CONFIG")
        return OpenUnder(HKEY_CURRENT_CONFIG, subkey, canCreate);
    return nullptr;
}

} // namespace

WindowsRegistryStore::~WindowsRegistryStore()
{
    CloseKey();
}

bool WindowsRegistryStore::OpenKey(const std::string& path, bool canCreate)
{
    HKEY key = OpenPath(path, canCreate);
    if (key == nullptr)
        return false;
    // A several-value write that a crash stopped is finished (or dropped) before anything is read.
    if (HasPending(key))
        ApplyPending(key);
    CloseKey();
    key_ = key;
    return true;
}

void WindowsRegistryStore::CloseKey()
{
    if (key_ != nullptr)
        ::RegCloseKey(AsKey(key_));
    key_ = nullptr;
}

std::optional<RegistryValue> WindowsRegistryStore::ReadValue(const std::string& name)
{
    if (key_ == nullptr)
        return std::nullopt;
    return QueryValue(AsKey(key_), WideFromUtf8(name));
}

bool WindowsRegistryStore::WriteValues(const std::vector<NamedValue>& values)
{
    if (key_ == nullptr)
        return false;
    const HKEY key = AsKey(key_);
    if (values.size() == 1)
        return SetValue(key, WideFromUtf8(values.front().first), values.front().second);

    ::RegDeleteKeyW(key, kPendingSubkey);
    HKEY pending = nullptr;
    if (::RegCreateKeyExW(key, kPendingSubkey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &pending,
                          nullptr) != ERROR_SUCCESS)
        return false;
    bool ok = true;
    for (std::size_t i = 0; ok && i < values.size(); ++i) {
        if (i == values.size() / 2 && TakeFault(RegistryFaultStep::WritePending)) {
            ::RegCloseKey(pending);
            return false; // as a crash would leave it: the next open drops the subkey
        }
        ok = SetValue(pending, WideFromUtf8(values[i].first), values[i].second);
    }
    // Marked complete only once every value is in, and on disk before the key is touched.
    ok = ok && SetDword(pending, kCompleteMarker, 1) && ::RegFlushKey(pending) == ERROR_SUCCESS;
    ::RegCloseKey(pending);
    if (!ok) {
        ::RegDeleteKeyW(key, kPendingSubkey);
        return false;
    }
    return ApplyPending(key);
}

StoreError WindowsRegistryStore::LastError() const
{
    switch (LastFailure()) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return StoreError::DiskFull;
    case ERROR_WRITE_PROTECT: return StoreError::ReadOnly;
    case ERROR_ACCESS_DENIED: return StoreError::NoPermission;
    default: return StoreError::Other;
    }
}

InPlace WindowsRegistryStore::OverwriteInPlace(const NamedValue& value)
{
    if (key_ == nullptr)
        return InPlace::Failed;
    if (!QueryValue(AsKey(key_), WideFromUtf8(value.first)))
        return InPlace::NotThere;
    return SetValue(AsKey(key_), WideFromUtf8(value.first), value.second) ? InPlace::Written : InPlace::Failed;
}

RegistryStoreFactory WindowsRegistryStoreFactory()
{
    return [] { return std::make_unique<WindowsRegistryStore>(); };
}

void RefuseLocalMachineForTesting(bool refuse)
{
    State().refuseLocalMachine = refuse;
}

void ForgetRegistryRootForTesting()
{
    State().root = LocalMachineRoot::Undecided;
}

void SetRegistryFaultForTesting(std::optional<RegistryFaultStep> step)
{
    State().fault = step;
}

} // namespace os
