#include "platform/win32ui/FormPeer.h"

#include <algorithm>

#include "platform/vcl/Application.h"
#include "platform/win32ui/GdiCache.h"
#include "platform/win32ui/WideText.h"
#include "platform/win32ui/Win32Platform.h"

namespace win32ui {

using vcl::Property;

namespace {

constexpr wchar_t FormClass[] = L"Tavenor.Form";

// Calls of Windows 10 and later, looked up so that the program still starts where they are not.
template <class Function>
Function User32Call(const char* name)
{
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name))) : nullptr;
}

using GetDpiForWindowCall = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiCall = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);

} // namespace

int WindowDpi(HWND window)
{
    static const auto getDpiForWindow = User32Call<GetDpiForWindowCall>("GetDpiForWindow");
    if (getDpiForWindow && window)
        if (const UINT dpi = getDpiForWindow(window); dpi > 0)
            return static_cast<int>(dpi);
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

void FormPeer::RegisterWindowClasses(Win32Platform& platform)
{
    WNDCLASSEXW formClass{};
    formClass.cbSize = sizeof formClass;
    formClass.lpfnWndProc = FormProc;
    formClass.hInstance = platform.Instance();
    formClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
    formClass.hIcon = platform.ProgramIcon(GetSystemMetrics(SM_CXICON));
    formClass.hIconSm = platform.ProgramIcon(GetSystemMetrics(SM_CXSMICON));
    formClass.lpszClassName = FormClass;
    RegisterClassExW(&formClass);
}

FormPeer::FormPeer(Win32Platform& platform, vcl::TForm& form) : WindowPeer(platform, form) {}

FormPeer::~FormPeer()
{
    for (HWND window : disabledByModal_)
        if (IsWindow(window))
            EnableWindow(window, TRUE);
    if (toolTips_)
        DestroyWindow(toolTips_);
}

LRESULT CALLBACK FormPeer::FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* peer = static_cast<FormPeer*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(peer));
        peer->Adopt(window);
    }
    auto* peer = reinterpret_cast<FormPeer*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!peer || peer->Handle() != window)
        return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY)
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    return peer->Receive(message, wParam, lParam);
}

LRESULT FormPeer::CallDefault(UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(Handle(), message, wParam, lParam);
}

DWORD FormPeer::Style() const
{
    if (Form().Border() == vcl::FormBorder::Single)
        return WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    return WS_POPUP | WS_CAPTION | WS_SYSMENU;
}

DWORD FormPeer::ExStyle() const
{
    return Form().Border() == vcl::FormBorder::Dialog ? WS_EX_DLGMODALFRAME : 0;
}

HWND FormPeer::CreateHandle(HWND)
{
    const bool mainForm = vcl::Application && vcl::Application->MainForm() == &Form();
    HWND owner = mainForm ? nullptr : platform_.ParkingWindow();
    CreateWindowExW(ExStyle(), FormClass, Widen(Form().Caption()).c_str(), Style(), CW_USEDEFAULT, CW_USEDEFAULT, 0, 0,
                    owner, nullptr, platform_.Instance(), this);
    if (!Handle())
        return nullptr;
    dpi_ = WindowDpi(Handle());
    toolTips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, Handle(), nullptr,
                                platform_.Instance(), nullptr);
    return Handle();
}

void FormPeer::ApplyBorder()
{
    const LONG_PTR visible = GetWindowLongPtrW(Handle(), GWL_STYLE) & WS_VISIBLE;
    SetWindowLongPtrW(Handle(), GWL_STYLE, static_cast<LONG_PTR>(Style()) | visible);
    SetWindowLongPtrW(Handle(), GWL_EXSTYLE, static_cast<LONG_PTR>(ExStyle()));
    SetWindowPos(Handle(), nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void FormPeer::ApplyBounds()
{
    // A form not yet sized has a negative client size in the model's terms.
    RECT outer{0, 0, Scale(std::max(0, Form().ClientWidth()), dpi_), Scale(std::max(0, Form().ClientHeight()), dpi_)};
    static const auto adjustForDpi = User32Call<AdjustWindowRectExForDpiCall>("AdjustWindowRectExForDpi");
    if (adjustForDpi)
        adjustForDpi(&outer, Style(), FALSE, ExStyle(), static_cast<UINT>(dpi_));
    else
        AdjustWindowRectEx(&outer, Style(), FALSE, ExStyle());
    SetWindowPos(Handle(), nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void FormPeer::ApplyColour()
{
    RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void FormPeer::ApplyVisible()
{
    if (Form().Visible() && Form().WindowState() == vcl::TWindowState::wsMinimized) {
        ShowMinimized();
        return;
    }
    if (Form().Visible()) {
        BringToFront();
        return;
    }
    // The forms a modal wait disabled come back before this one goes, so that the system hands
    // the activation to one of ours.
    ApplyModality();
    ShowWindow(Handle(), SW_HIDE);
}

void FormPeer::BringToFront()
{
    HWND window = Handle();
    if (!window)
        return;
    if (!placed_) {
        // The border is read when the window first shows: the form sets it in its constructor.
        ApplyBorder();
        ApplyBounds();
        RECT desktop{};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &desktop, 0);
        RECT outer{};
        GetWindowRect(window, &outer);
        const int left = desktop.left + ((desktop.right - desktop.left) - (outer.right - outer.left)) / 2;
        const int top = desktop.top + ((desktop.bottom - desktop.top) - (outer.bottom - outer.top)) / 2;
        SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        placed_ = true;
    }
    restoringByModel_ = true;
    ShowWindow(window, IsIconic(window) ? SW_RESTORE : SW_SHOW);
    restoringByModel_ = false;
    minimized_ = false;
    // A modal wait told the form before it had a window, or while it was hidden.
    ApplyModality();
    SetForegroundWindow(window);
    BringWindowToTop(window);
    if (vcl::TWinControl* active = Form().ActiveControl())
        if (WindowPeer* activePeer = PeerOf(*active))
            activePeer->ApplyFocus();
    StayBehindModalWait();
}

void FormPeer::StayBehindModalWait()
{
    if (!vcl::Application || Form().InModalWait())
        return;
    for (const auto& other : vcl::Application->Forms()) {
        if (other.get() == &Form() || !other->InModalWait() || !other->Visible())
            continue;
        auto* waiting = dynamic_cast<FormPeer*>(PeerOf(*other));
        if (!waiting || !waiting->Handle())
            continue;
        // Hidden when the wait began (in the tray), this window was not disabled with the others.
        if (IsWindowEnabled(Handle())) {
            EnableWindow(Handle(), FALSE);
            waiting->disabledByModal_.push_back(Handle());
        }
        SetForegroundWindow(waiting->Handle());
        BringWindowToTop(waiting->Handle());
        return;
    }
}

void FormPeer::ShowMinimized()
{
    HWND window = Handle();
    if (!window)
        return;
    // The model's own minimize, not the user's: WM_SIZE must not report it back.
    minimized_ = true;
    ShowWindow(window, SW_SHOWMINNOACTIVE);
}

void FormPeer::ApplyModality()
{
    if (Form().InModalWait() && Form().Visible() && disabledByModal_.empty()) {
        if (!vcl::Application)
            return;
        for (const auto& other : vcl::Application->Forms()) {
            HWND window = other.get() == &Form() ? nullptr : HandleOf(*other);
            if (window && IsWindowVisible(window) && IsWindowEnabled(window)) {
                EnableWindow(window, FALSE);
                disabledByModal_.push_back(window);
            }
        }
        return;
    }
    if (Form().InModalWait() && Form().Visible())
        return;
    for (HWND window : disabledByModal_)
        if (IsWindow(window))
            EnableWindow(window, TRUE);
    disabledByModal_.clear();
}

void FormPeer::UpdateOwn(Property property)
{
    switch (property) {
    case Property::Caption:
        SetWindowTextW(Handle(), Widen(Form().Caption()).c_str());
        break;
    case Property::Modal:
        ApplyModality();
        break;
    case Property::ZOrder:
        if (Form().Visible())
            BringToFront();
        break;
    case Property::WindowState:
        if (Form().Visible() && Form().WindowState() == vcl::TWindowState::wsMinimized)
            ShowMinimized();
        break;
    default:
        break;
    }
}

void FormPeer::SetToolTip(HWND control, const std::string& text)
{
    if (!toolTips_ || !control)
        return;
    std::wstring wide = Widen(text);
    TTTOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = GetParent(control);
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    const bool known = SendMessageW(toolTips_, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool)) != 0;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = GetParent(control);
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = wide.data();
    if (text.empty()) {
        if (known)
            SendMessageW(toolTips_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        return;
    }
    SendMessageW(toolTips_, known ? TTM_UPDATETIPTEXTW : TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void FormPeer::PaintBackground(HDC dc)
{
    RECT client{};
    GetClientRect(Handle(), &client);
    FillRect(dc, &client, platform_.Gdi().Brush(Form().Colour()));
}

void FormPeer::RescaleAll(vcl::TWinControl& container)
{
    for (vcl::TControl* child : container.Controls()) {
        if (WindowPeer* childPeer = PeerOf(*child))
            childPeer->Rescale();
        if (child->Kind() == vcl::ControlKind::GroupBox)
            RescaleAll(static_cast<vcl::TWinControl&>(*child));
    }
}

void FormPeer::FocusFromUser()
{
    // The form itself got the focus (the system gives it back after a box closed): the model's
    // focused control takes it.
    if (vcl::TWinControl* active = Form().ActiveControl())
        if (WindowPeer* activePeer = PeerOf(*active))
            activePeer->ApplyFocus();
}

bool FormPeer::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (message) {
    case WM_CLOSE:
        // The model decides: it hides the form, ends a modal wait or ends the application.
        Form().UserCloseBox();
        result = 0;
        return true;
    case WM_QUERYENDSESSION:
        result = TRUE; // the program never holds the session up
        return true;
    case WM_ENDSESSION:
        // The session ends: the main form closes as its close box closes it, so that its close
        // handler stores the alarm and the colour before the system ends the process, which it
        // may do as soon as this returns.
        if (wParam && vcl::Application && vcl::Application->MainForm() == &Form() && !vcl::Application->Terminated())
            Form().UserCloseBox();
        result = 0;
        return true;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE)
            return false;
        if (vcl::TWinControl* active = Form().ActiveControl())
            if (WindowPeer* activePeer = PeerOf(*active)) {
                activePeer->ApplyFocus();
                result = 0;
                return true;
            }
        return false;
    case WM_SIZE:
        if (wParam == SIZE_MINIMIZED) {
            if (!minimized_) {
                minimized_ = true;
                Form().UserMinimize();
            }
        } else if (minimized_) {
            minimized_ = false;
            if (!restoringByModel_)
                Form().UserRestore();
        }
        return false;
    case WM_ERASEBKGND:
        PaintBackground(reinterpret_cast<HDC>(wParam));
        result = 1;
        return true;
    case WM_PRINTCLIENT:
        PaintBackground(reinterpret_cast<HDC>(wParam));
        result = 0;
        return true;
    case WM_DPICHANGED: {
        dpi_ = HIWORD(wParam);
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(Handle(), nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        RescaleAll(Form());
        ApplyBounds();
        result = 0;
        return true;
    }
    default:
        return false;
    }
}

} // namespace win32ui
