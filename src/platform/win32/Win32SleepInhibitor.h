#pragma once

#include <memory>

#include "platform/os/SleepInhibitor.h"
#include "platform/win32/Win32PowerRequest.h"

namespace os {

// Holds off sleep with a power request of the system-required kind and the Czech reason
// (PowerCreateRequest, then PowerSetRequest); lets go with PowerClearRequest and CloseHandle.
// "powercfg /requests" lists it under SYSTEM with its reason. The display may still turn off.
class Win32SleepInhibitor : public SleepInhibitor {
public:
    explicit Win32SleepInhibitor(Win32PowerRequestCalls calls = SystemPowerRequestCalls()) : calls_(calls) {}

    void Hold(const std::string& reason) override;
    void Release() override;

private:
    Win32PowerRequestCalls calls_;
    std::unique_ptr<Win32PowerRequest> held_;
};

} // namespace os
