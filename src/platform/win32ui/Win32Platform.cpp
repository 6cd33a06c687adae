#include "platform/win32ui/Win32Platform.h"

#include <algorithm>

#include "platform/sysutils/DateTime.h"

#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/OpenDialog.h"
#include "platform/vcl/Timer.h"
#include "platform/win32ui/ButtonPeer.h"
#include "platform/win32ui/ComboBoxPeer.h"
#include "platform/win32ui/EditPeer.h"
#include "platform/win32ui/FormPeer.h"
#include "platform/win32ui/GroupBoxPeer.h"
#include "platform/win32ui/LabelPeer.h"
#include "platform/win32ui/MenuItemPeer.h"
#include "platform/win32ui/TrayPeer.h"
#include "platform/win32ui/UpDownPeer.h"
#include "platform/win32ui/WideText.h"
#include "platform/win32ui/Win32Dialogs.h"

namespace win32ui {

namespace {

constexpr wchar_t HiddenClass[] = L"Tavenor.Hidden";
Win32Platform* running = nullptr;

} // namespace

sysutils::TDateTime ToDateTime(const SYSTEMTIME& local)
{
    return sysutils::EncodeDate(local.wYear, local.wMonth, local.wDay) +
           sysutils::EncodeTime(local.wHour, local.wMinute, local.wSecond, local.wMilliseconds);
}

Win32Platform::Win32Platform(HINSTANCE instance) : instance_(instance ? instance : GetModuleHandleW(nullptr))
{
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES | ICC_UPDOWN_CLASS | ICC_BAR_CLASSES;
    InitCommonControlsEx(&controls);

    WNDCLASSEXW hiddenClass{};
    hiddenClass.cbSize = sizeof hiddenClass;
    hiddenClass.lpfnWndProc = HiddenProc;
    hiddenClass.hInstance = instance_;
    hiddenClass.lpszClassName = HiddenClass;
    RegisterClassExW(&hiddenClass);
    FormPeer::RegisterWindowClasses(*this);
    BevelPeer::RegisterWindowClass(*this);
    // A top-level window that is never shown: the timers' target, and the parent of controls
    // whose parent has no window yet.
    hidden_ = CreateWindowExW(0, HiddenClass, L"Tavenor", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance_, nullptr);

    running = this;
    sysutils::InstallClock(this);
    vcl::InstallEventLoop(this);
    vcl::InstallWidgetSet(this);
    tray::InstallTrayHost(this);
    os::Install<os::DesktopNotices>(&toasts_);
}

Win32Platform::~Win32Platform()
{
    os::Install<os::DesktopNotices>(nullptr);
    tray::InstallTrayHost(nullptr);
    vcl::InstallWidgetSet(nullptr);
    vcl::InstallEventLoop(nullptr);
    sysutils::InstallClock(nullptr);
    for (const auto& [id, timer] : timers_)
        KillTimer(hidden_, id);
    timers_.clear();
    timerIds_.clear();
    running = nullptr;
    DestroyWindow(hidden_);
}

HICON Win32Platform::ProgramIcon(int size) const
{
    auto* icon = static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, LR_DEFAULTCOLOR | LR_SHARED));
    return icon ? icon : LoadIconW(nullptr, MAKEINTRESOURCEW(32512)); // IDI_APPLICATION
}

LRESULT CALLBACK Win32Platform::HiddenProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER && running && window == running->hidden_) {
        running->Tick(static_cast<UINT_PTR>(wParam));
        return 0;
    }
    // The clocks moved other than by time passing: the system time was set, or the computer woke.
    const bool resumed = message == WM_POWERBROADCAST && (wParam == PBT_APMRESUMEAUTOMATIC || wParam == PBT_APMRESUMESUSPEND);
    if ((message == WM_TIMECHANGE || resumed) && running && window == running->hidden_ && vcl::Application)
        vcl::Application->ClockChanged();
    return DefWindowProcW(window, message, wParam, lParam);
}

sysutils::TDateTime Win32Platform::LocalNow()
{
    SYSTEMTIME local{};
    GetLocalTime(&local);
    return ToDateTime(local);
}

sysutils::MonotonicInstant Win32Platform::MonotonicNow()
{
    return sysutils::MonotonicInstant(std::chrono::milliseconds(GetTickCount64()));
}

sysutils::ElapsedInstant Win32Platform::ElapsedNow()
{
    // GetTickCount64 counts the time the machine sleeps or hibernates too (the unbiased interrupt
    // time would not), and nobody sets it.
    return sysutils::ElapsedInstant(std::chrono::milliseconds(GetTickCount64()));
}

namespace {

UINT TimerDelay(std::chrono::milliseconds delay)
{
    return std::max<UINT>(USER_TIMER_MINIMUM, static_cast<UINT>(delay.count()));
}

} // namespace

void Win32Platform::StartTimer(vcl::TTimer& timer, std::chrono::milliseconds first)
{
    StopTimer(timer);
    // A fresh id for every start: a tick of the timer's earlier run that is still on its way
    // finds no timer and is dropped.
    const UINT_PTR id = ++lastTimerId_;
    if (!SetTimer(hidden_, id, TimerDelay(first), nullptr))
        return;
    timerIds_[&timer] = id;
    timers_[id] = &timer;
}

void Win32Platform::RescheduleTimer(vcl::TTimer& timer, std::optional<std::chrono::milliseconds> next)
{
    if (next)
        StartTimer(timer, *next);
    else
        StopTimer(timer);
}

void Win32Platform::StopTimer(vcl::TTimer& timer)
{
    const auto found = timerIds_.find(&timer);
    if (found == timerIds_.end())
        return;
    KillTimer(hidden_, found->second);
    timers_.erase(found->second);
    timerIds_.erase(found);
}

void Win32Platform::Tick(UINT_PTR id)
{
    const auto found = timers_.find(id);
    if (found == timers_.end())
        return;
    vcl::TTimer* timer = found->second;
    // A system timer repeats by itself; it is set again for the delay the model asks for next
    // (a scheduled timer's may differ from tick to tick, or be none), before the handler runs,
    // so that the next tick can come inside a wait the handler opens.
    if (const vcl::TTimer::Delay next = timer->NextDelay())
        SetTimer(hidden_, id, TimerDelay(*next), nullptr);
    else
        KillTimer(hidden_, id);
    // The handler may stop, restart or destroy the timer, and may wait in a nested loop where
    // this same timer ticks again: nothing of it is touched after.
    timer->Fire();
}

void Win32Platform::RunUntil(const std::function<bool()>& done)
{
    ++loopDepth_;
    MSG message{};
    while (!done()) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            // Someone asked the thread to quit: the outer loops must see it too.
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (got == -1)
            break;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    --loopDepth_;
}

std::unique_ptr<vcl::ControlPeer> Win32Platform::CreatePeer(vcl::TControl& control)
{
    std::unique_ptr<WindowPeer> peer;
    switch (control.Kind()) {
    case vcl::ControlKind::Form: peer = std::make_unique<FormPeer>(*this, static_cast<vcl::TForm&>(control)); break;
    case vcl::ControlKind::Label: peer = std::make_unique<LabelPeer>(*this, static_cast<vcl::TLabel&>(control)); break;
    case vcl::ControlKind::Edit: peer = std::make_unique<EditPeer>(*this, static_cast<vcl::TEdit&>(control)); break;
    case vcl::ControlKind::Memo: peer = std::make_unique<MemoPeer>(*this, static_cast<vcl::TMemo&>(control)); break;
    case vcl::ControlKind::ComboBox: peer = std::make_unique<ComboBoxPeer>(*this, static_cast<vcl::TComboBox&>(control)); break;
    case vcl::ControlKind::CheckBox: peer = std::make_unique<CheckBoxPeer>(*this, static_cast<vcl::TCheckBox&>(control)); break;
    case vcl::ControlKind::Button: peer = std::make_unique<ButtonPeer>(*this, static_cast<vcl::TBitBtn&>(control)); break;
    case vcl::ControlKind::GroupBox: peer = std::make_unique<GroupBoxPeer>(*this, static_cast<vcl::TGroupBox&>(control)); break;
    case vcl::ControlKind::Bevel: peer = std::make_unique<BevelPeer>(*this, static_cast<vcl::TBevel&>(control)); break;
    case vcl::ControlKind::UpDown: peer = std::make_unique<UpDownPeer>(*this, static_cast<vcl::TUpDown&>(control)); break;
    case vcl::ControlKind::ListBox: return nullptr; // the program keeps only a hidden store in it
    }
    if (peer)
        peer->Attach();
    return peer;
}

std::unique_ptr<vcl::ControlPeer> Win32Platform::CreateMenuItemPeer(vcl::TMenuItem& item)
{
    return std::make_unique<MenuItemPeer>(item);
}

int Win32Platform::TextWidth(const vcl::TFont& font, const std::string& text)
{
    // Measured at 96 dots per inch: the model's pixels.
    const std::wstring wide = Widen(text);
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, gdi_.Font(font, 96));
    SIZE size{};
    GetTextExtentPoint32W(screen, wide.c_str(), static_cast<int>(wide.size()), &size);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    return static_cast<int>(size.cx);
}

int Win32Platform::MessageBox(vcl::TForm* owner, const std::string& text, const std::string& caption, unsigned flags)
{
    return RunMessageBox(owner, text, caption, flags);
}

bool Win32Platform::ExecuteOpenDialog(vcl::TOpenDialog& dialog)
{
    vcl::TForm* owner = nullptr;
    for (vcl::TComponent* c = dialog.Owner(); c && !owner; c = c->Owner())
        if (auto* control = dynamic_cast<vcl::TControl*>(c))
            owner = control->ParentForm();
    return RunOpenDialog(owner, dialog);
}

std::unique_ptr<vcl::ControlPeer> Win32Platform::CreateTrayPeer(tray::TCoolTrayIcon& icon)
{
    return std::make_unique<TrayPeer>(*this, icon);
}

} // namespace win32ui
