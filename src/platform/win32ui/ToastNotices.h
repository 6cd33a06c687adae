#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/os/DesktopNotices.h"
#include "platform/win32ui/ToastAbi.h"
#include "platform/win32ui/WinRtCalls.h"

namespace win32ui {

// The program's id for Windows' shell (the taskbar, the notification centre): the key its toasts
// are shown under, registered by RegisterAppUserModelId.
inline constexpr wchar_t ProgramAppUserModelId[] = L"cz.orvelin.Tavenor";

// Urgent notices as toasts of Windows 10 and 11 (ToastXml: a button for each action, the alarm
// scenario), and as the tray icon's balloon where a toast cannot be made: before Windows 10,
// where the runtime has no toasts (wine), where the user or a policy turned the program's
// notifications off, or when a toast fails to show.
// The toast's buttons are reported from one of the runtime's threads; the choice is posted to a
// window of this object's own, so a notice's action runs in the message loop, as the balloon's
// click does, and never after the notice is withdrawn.
// Does: start the runtime on the first notice, and show, report and withdraw toasts.
// Does not: register the program's id (RegisterAppUserModelId does), or keep a toast after the
// program ends (all are withdrawn then, since no one would answer their buttons).
class ToastNotices : public os::DesktopNotices {
public:
    ToastNotices(os::DesktopNotices& fallback, std::optional<WinRtCalls> calls, std::wstring appUserModelId);
    ~ToastNotices() override;
    ToastNotices(const ToastNotices&) = delete;
    ToastNotices& operator=(const ToastNotices&) = delete;

    NoticeId Show(const os::UrgentNotice& notice, std::function<void()> onAction) override;
    void Withdraw(NoticeId id) override;
    // Where toasts can be made (Windows 10 or later, and none failed to start yet), or else while
    // the program has its tray icon for the balloon.
    bool Reachable() const override;

    // Why the notices go as balloons ("RoGetActivationFactory(…) = 0x80040154"); empty while
    // toasts can be made, or before the first notice tried.
    const std::string& FallbackReason() const { return fallbackReason_; }

private:
    enum class Runtime { NotStarted, Ready, Unavailable };
    struct Toast {
        abi::IToastNotification* toast = nullptr;
        std::optional<EventRegistrationToken> activated;
        std::optional<EventRegistrationToken> failed;
        os::UrgentNotice notice;
        std::function<void()> onAction;
    };

    static LRESULT CALLBACK WindowProc(HWND, UINT, WPARAM, LPARAM);
    bool StartRuntime();
    // Shows the notice as a toast under `id`; false (and nothing shown) where it cannot.
    bool ShowToast(NoticeId id, const os::UrgentNotice& notice, std::function<void()>& onAction);
    void Choose(NoticeId id, int choice);
    void ToastFailed(NoticeId id);
    void Forget(Toast& toast, bool hide);
    void Fail(const char* what, HRESULT result);

    // The tray icon's balloons, in the program.
    os::DesktopNotices& fallback_;
    std::optional<WinRtCalls> calls_;
    std::wstring appUserModelId_;
    Runtime runtime_ = Runtime::NotStarted;
    bool uninitialize_ = false;
    std::string fallbackReason_;
    abi::IToastNotifier* notifier_ = nullptr;
    abi::IToastNotificationFactory* factory_ = nullptr;
    HWND window_ = nullptr;
    NoticeId lastId_ = 0;
    std::map<NoticeId, Toast> toasts_;
    // The notices shown as balloons, by the balloon's own id.
    std::map<NoticeId, NoticeId> fallbackIds_;
};

} // namespace win32ui
