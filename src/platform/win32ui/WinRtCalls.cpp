#include "platform/win32ui/WinRtCalls.h"

namespace win32ui {

namespace {

template <typename Call>
bool Find(HMODULE module, const char* name, Call& call)
{
    call = reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    return call != nullptr;
}

// The version Windows says it is; GetVersionEx would say what the manifest declares at most.
DWORD WindowsMajorVersion()
{
    using RtlGetVersionCall = LONG(WINAPI*)(OSVERSIONINFOW*);
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    RtlGetVersionCall getVersion = nullptr;
    if (!ntdll || !Find(ntdll, "RtlGetVersion", getVersion))
        return 0;
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    return getVersion(&version) == 0 ? version.dwMajorVersion : 0;
}

} // namespace

std::optional<WinRtCalls> SystemWinRtCalls()
{
    if (WindowsMajorVersion() < 10)
        return std::nullopt;
    return CombaseWinRtCalls();
}

std::optional<WinRtCalls> CombaseWinRtCalls()
{
    // Loaded for the rest of the run: toasts may come at any time until the end.
    HMODULE combase = LoadLibraryExW(L"combase.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!combase)
        return std::nullopt;
    WinRtCalls calls{};
    const bool all = Find(combase, "RoInitialize", calls.initialize) && Find(combase, "RoUninitialize", calls.uninitialize) &&
                     Find(combase, "RoGetActivationFactory", calls.getActivationFactory) &&
                     Find(combase, "RoActivateInstance", calls.activateInstance) &&
                     Find(combase, "WindowsCreateString", calls.createString) &&
                     Find(combase, "WindowsDeleteString", calls.deleteString) &&
                     Find(combase, "WindowsGetStringRawBuffer", calls.stringBuffer);
    if (!all)
        return std::nullopt;
    return calls;
}

} // namespace win32ui
