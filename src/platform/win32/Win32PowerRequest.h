#pragma once

#include <string>

namespace os {

// The power-request calls, behind pointers so that tests can stand in for them. Types are those
// of the Windows declarations, spelled without <windows.h>; handles are void*.
struct Win32PowerRequestCalls {
    // PowerCreateRequest with a simple-string reason; nullptr (or INVALID_HANDLE_VALUE) on failure.
    void* (*create)(const wchar_t* reason);
    // PowerSetRequest / PowerClearRequest of the system-required kind: nonzero on success.
    int (*setSystemRequired)(void* request);
    int (*clearSystemRequired)(void* request);
    int (*closeHandle)(void* handle);
};

Win32PowerRequestCalls SystemPowerRequestCalls();

// One system-required power request with its reason, taken at construction and let go (cleared
// and closed) at destruction. Valid() says whether the system took it.
class Win32PowerRequest {
public:
    Win32PowerRequest(const Win32PowerRequestCalls& calls, const std::string& reason);
    ~Win32PowerRequest();
    Win32PowerRequest(const Win32PowerRequest&) = delete;
    Win32PowerRequest& operator=(const Win32PowerRequest&) = delete;

    bool Valid() const { return set_; }

private:
    Win32PowerRequestCalls calls_;
    void* request_ = nullptr;
    bool set_ = false;
};

} // namespace os
