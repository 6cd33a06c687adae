#include "platform/win32/Win32PowerRequest.h"

#include <windows.h>

#include "platform/win32/WideText.h"

namespace os {

namespace {

void* CreateRequest(const wchar_t* reason)
{
    // The system copies the reason; the context only has to live for the call.
    std::wstring text(reason);
    REASON_CONTEXT context{};
    context.Version = POWER_REQUEST_CONTEXT_VERSION;
    context.Flags = POWER_REQUEST_CONTEXT_SIMPLE_STRING;
    context.Reason.SimpleReasonString = text.data();
    return ::PowerCreateRequest(&context);
}

int SetSystemRequired(void* request)
{
    return ::PowerSetRequest(request, PowerRequestSystemRequired);
}

int ClearSystemRequired(void* request)
{
    return ::PowerClearRequest(request, PowerRequestSystemRequired);
}

int CloseTheHandle(void* handle)
{
    return ::CloseHandle(handle);
}

bool IsHandle(void* handle)
{
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

} // namespace

Win32PowerRequestCalls SystemPowerRequestCalls()
{
    return {&CreateRequest, &SetSystemRequired, &ClearSystemRequired, &CloseTheHandle};
}

Win32PowerRequest::Win32PowerRequest(const Win32PowerRequestCalls& calls, const std::string& reason) : calls_(calls)
{
    const std::wstring wide = WideFromUtf8(reason);
    request_ = calls_.create(wide.c_str());
    if (!IsHandle(request_)) {
        request_ = nullptr;
        return;
    }
    set_ = calls_.setSystemRequired(request_) != 0;
}

Win32PowerRequest::~Win32PowerRequest()
{
    if (!request_)
        return;
    if (set_)
        calls_.clearSystemRequired(request_);
    calls_.closeHandle(request_);
}

} // namespace os
