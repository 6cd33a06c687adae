#pragma once

#include <optional>

#include "platform/win32ui/WinApi.h"

#include <hstring.h>
#include <inspectable.h>
#include <roapi.h>

namespace win32ui {

// The calls of the Windows Runtime a toast goes through, as pointers: looked up in combase.dll
// when the program runs, so that the program still starts where there is none (Windows 7), and
// replaced by fakes in tests.
struct WinRtCalls {
    HRESULT(WINAPI* initialize)(RO_INIT_TYPE type);
    void(WINAPI* uninitialize)();
    HRESULT(WINAPI* getActivationFactory)(HSTRING classId, REFIID iid, void** factory);
    HRESULT(WINAPI* activateInstance)(HSTRING classId, IInspectable** instance);
    HRESULT(WINAPI* createString)(LPCWSTR text, UINT32 length, HSTRING* string);
    HRESULT(WINAPI* deleteString)(HSTRING string);
    PCWSTR(WINAPI* stringBuffer)(HSTRING string, UINT32* length);
};

// The system's calls; none before Windows 10, whose toasts are the first to carry buttons
// (Windows 8's have none, Windows 7 has no runtime), or where combase.dll lacks one of them.
std::optional<WinRtCalls> SystemWinRtCalls();
// combase.dll's calls whatever Windows says its version is; none where a call is missing.
std::optional<WinRtCalls> CombaseWinRtCalls();

} // namespace win32ui
