/*
 * Attaches names and descriptions to windows through the COM annotation service, obtained once at
 * construction and held until destruction. Annotate replaces both texts of a window and Forget
 * removes them; without the service both do nothing. COM is kept started for as long as the
 * service pointer is held.
 */
#include "platform/win32ui/Accessibility.h"

#include <initguid.h>
#include <oleacc.h>

#include "platform/win32ui/WideText.h"

namespace win32ui {

Accessibility::Accessibility()
{
    // The thread of the windows is a single-threaded apartment, as the system's dialogs want too.
    comStarted_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    void* services = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices, &services)))
        services_ = static_cast<IAccPropServices*>(services);
}

Accessibility::~Accessibility()
{
    // The interface is released before COM is closed. CoUninitialize balances only a start that
    // succeeded, S_FALSE included.
    if (services_)
        services_->Release();
    if (comStarted_)
        CoUninitialize();
}

void Accessibility::Annotate(HWND window, const std::string& name, const std::string& description)
{
    if (!services_ || !window)
        return;
    const std::wstring wideName = Widen(name);
    const std::wstring wideDescription = Widen(description);
    MSAAPROPID properties[] = {PROPID_ACC_NAME, PROPID_ACC_DESCRIPTION};
    // Both properties are cleared first, so an empty name or description leaves the window without
    // that annotation instead of keeping the earlier one.
    services_->ClearHwndProps(window, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, properties, 2);
    if (!wideName.empty())
        services_->SetHwndPropStr(window, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_NAME, wideName.c_str());
    if (!wideDescription.empty())
        services_->SetHwndPropStr(window, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_DESCRIPTION,
                                  wideDescription.c_str());
}

void Accessibility::Forget(HWND window)
{
    if (!services_ || !window)
        return;
    MSAAPROPID properties[] = {PROPID_ACC_NAME, PROPID_ACC_DESCRIPTION};
    services_->ClearHwndProps(window, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, properties, 2);
}

} // namespace win32ui
