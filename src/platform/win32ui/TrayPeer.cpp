#include "platform/win32ui/TrayPeer.h"

#include "platform/win32ui/MenuItemPeer.h"
#include "platform/win32ui/WideText.h"
#include "platform/win32ui/Win32Platform.h"

namespace win32ui {

namespace {

constexpr wchar_t TrayClass[] = L"Tavenor.Tray";
constexpr UINT IconId = 1;
// The tip the shell of old showed: 64 units with the closing zero.
constexpr std::size_t TipUnits = 63;

} // namespace

TrayPeer::TrayPeer(Win32Platform& platform, tray::TCoolTrayIcon& icon) : platform_(platform), model_(icon)
{
    WNDCLASSEXW trayClass{};
    trayClass.cbSize = sizeof trayClass;
    trayClass.lpfnWndProc = TrayProc;
    trayClass.hInstance = platform_.Instance();
    trayClass.lpszClassName = TrayClass;
    RegisterClassExW(&trayClass); // fails harmlessly when already registered
    // A top-level window, never shown: a message-only window would not hear TaskbarCreated.
    window_ = CreateWindowExW(0, TrayClass, L"Tavenor", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, platform_.Instance(), nullptr);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    taskbarCreated_ = RegisterWindowMessageW(L"TaskbarCreated");
    tip_ = CutUtf16(Widen(model_.Tip()), TipUnits);
    Add();
    platform_.Balloons().SetTray(this);
}

TrayPeer::~TrayPeer()
{
    platform_.Balloons().SetTray(nullptr);
    if (inTray_) {
        NOTIFYICONDATAW data = IconData(0);
        Shell_NotifyIconW(NIM_DELETE, &data);
    }
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
}

NOTIFYICONDATAW TrayPeer::IconData(UINT flags) const
{
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window_;
    data.uID = IconId;
    data.uFlags = flags;
    data.uCallbackMessage = CallbackMessage;
    data.hIcon = platform_.ProgramIcon(GetSystemMetrics(SM_CXSMICON));
    tip_.copy(data.szTip, std::size(data.szTip) - 1);
    return data;
}

void TrayPeer::Add()
{
    NOTIFYICONDATAW data = IconData(NIF_MESSAGE | NIF_ICON | NIF_TIP);
    inTray_ = Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
    if (inTray_)
        ++additions_;
}

void TrayPeer::Update(vcl::Property property)
{
    if (property != vcl::Property::Hint)
        return;
    const std::wstring tip = CutUtf16(Widen(model_.Tip()), TipUnits);
    if (tip == tip_ && inTray_)
        return;
    tip_ = tip;
    NOTIFYICONDATAW data = IconData(NIF_TIP);
    if (!Shell_NotifyIconW(NIM_MODIFY, &data))
        Add(); // the icon was lost (a tray that came late): put it in again
}

bool TrayPeer::ShowBalloon(const std::wstring& title, const std::wstring& text)
{
    NOTIFYICONDATAW data = IconData(NIF_INFO);
    // The shell's fields hold 63 and 255 units with the closing zero.
    balloonTitle_ = CutUtf16(title, std::size(data.szInfoTitle) - 1);
    balloonText_ = CutUtf16(text, std::size(data.szInfo) - 1);
    balloonTitle_.copy(data.szInfoTitle, std::size(data.szInfoTitle) - 1);
    balloonText_.copy(data.szInfo, std::size(data.szInfo) - 1);
    data.dwInfoFlags = NIIF_WARNING;
    if (!inTray_)
        Add();
    balloonTaken_ = Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
    return balloonTaken_;
}

void TrayPeer::HideBalloon()
{
    if (balloonText_.empty())
        return;
    balloonTitle_.clear();
    balloonText_.clear();
    balloonTaken_ = false;
    // A balloon with no text is the shell's way to take the one showing away.
    NOTIFYICONDATAW data = IconData(NIF_INFO);
    Shell_NotifyIconW(NIM_MODIFY, &data);
}

HMENU TrayPeer::BuildMenu(std::vector<vcl::TMenuItem*>& commands) const
{
    commands.clear();
    HMENU menu = CreatePopupMenu();
    vcl::TPopupMenu* popup = model_.PopupMenu();
    if (!popup)
        return menu;
    for (vcl::TMenuItem* item : popup->Items()) {
        if (!item->Visible())
            continue;
        if (item->IsSeparator()) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        commands.push_back(item);
        std::wstring caption = Widen(item->Caption());
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_ID | MIIM_STRING | MIIM_STATE;
        info.wID = static_cast<UINT>(commands.size());
        info.dwTypeData = caption.data();
        info.fState = (item->Enabled() ? MFS_ENABLED : MFS_DISABLED) | (item->Default() ? MFS_DEFAULT : 0);
        if (HBITMAP picture = MenuBitmapOf(*item)) {
            info.fMask |= MIIM_BITMAP;
            info.hbmpItem = picture;
        }
        InsertMenuItemW(menu, GetMenuItemCount(menu), TRUE, &info);
    }
    return menu;
}

void TrayPeer::ShowMenu(POINT at)
{
    std::vector<vcl::TMenuItem*> commands;
    HMENU menu = BuildMenu(commands);
    // The menu closes when the user clicks elsewhere only if our window is in front.
    SetForegroundWindow(window_);
    const auto chosen = static_cast<std::size_t>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0, window_, nullptr));
    PostMessageW(window_, WM_NULL, 0, 0);
    DestroyMenu(menu);
    if (chosen >= 1 && chosen <= commands.size())
        commands[chosen - 1]->UserClick();
}

LRESULT CALLBACK TrayPeer::TrayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* peer = reinterpret_cast<TrayPeer*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (peer) {
        if (message == CallbackMessage && wParam == IconId) {
            if (LOWORD(lParam) == WM_RBUTTONUP) {
                POINT at{};
                GetCursorPos(&at);
                peer->ShowMenu(at);
            } else if (LOWORD(lParam) == NIN_BALLOONUSERCLICK && peer->onBalloonClick) {
                // A copy: the click may take the balloon's action away.
                const std::function<void()> click = peer->onBalloonClick;
                click();
            }
            return 0;
        }
        if (message == peer->taskbarCreated_ && peer->taskbarCreated_ != 0) {
            peer->Add();
            return 0;
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace win32ui
