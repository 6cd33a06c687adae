#pragma once

#include <string>

#include "platform/win32ui/WinApi.h"

struct IAccPropServices;

namespace win32ui {

// The names and descriptions screen readers announce, given to the system's accessibility
// (MSAA, and UI Automation through it) for each window: a button's or check box's text is its
// name already, but a field's or list's name is the label before it, which the system would
// otherwise guess from the order of the windows. Where the system offers no annotation service,
// the windows keep the system's own guesses.
class Accessibility {
public:
    Accessibility();
    ~Accessibility();
    Accessibility(const Accessibility&) = delete;
    Accessibility& operator=(const Accessibility&) = delete;

    void Annotate(HWND window, const std::string& name, const std::string& description);
    void Forget(HWND window);

private:
    IAccPropServices* services_ = nullptr;
    bool comStarted_ = false;
};

} // namespace win32ui
