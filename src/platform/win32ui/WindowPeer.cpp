#include "platform/win32ui/WindowPeer.h"

#include <unordered_map>

#include "platform/vcl/Form.h"
#include "platform/vcl/UpdatingScope.h"
#include "platform/win32ui/FormPeer.h"
#include "platform/win32ui/GdiCache.h"
#include "platform/win32ui/Win32Platform.h"
#include "platform/win32ui/WideText.h"

namespace win32ui {

using vcl::Property;

namespace {

// Each window's peer, kept in the process: a parent looks up the child's peer at every
// WM_CTLCOLOR*, WM_COMMAND and WM_NOTIFY, that is at every repaint of every control, and a
// window property (GetPropW) would be a round trip to the window server each time under wine.
// Only the GUI thread uses it.
std::unordered_map<HWND, WindowPeer*>& Peers()
{
    static std::unordered_map<HWND, WindowPeer*> peers;
    return peers;
}

bool KeyHeld(int key) { return (GetKeyState(key) & 0x8000) != 0; }

} // namespace

WindowPeer* PeerOfHandle(HWND handle)
{
    if (!handle)
        return nullptr;
    const auto found = Peers().find(handle);
    return found == Peers().end() ? nullptr : found->second;
}

WindowPeer* PeerOf(const vcl::TControl& control)
{
    return dynamic_cast<WindowPeer*>(control.Peer());
}

HWND HandleOf(const vcl::TControl& control)
{
    WindowPeer* peer = PeerOf(control);
    return peer ? peer->Handle() : nullptr;
}

WindowPeer::WindowPeer(Win32Platform& platform, vcl::TControl& control) : platform_(platform), control_(control) {}

WindowPeer::~WindowPeer()
{
    // The window may already be gone with its parent's. The control is half destroyed by now, so
    // nothing the window does on its way out may reach the model.
    if (!handle_)
        return;
    HWND handle = handle_;
    if (original_)
        SetWindowLongPtrW(handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_));
    Peers().erase(handle);
    handle_ = nullptr;
    platform_.Access().Forget(handle);
    DestroyWindow(handle);
}

HWND WindowPeer::MakeChild(const wchar_t* className, DWORD style, DWORD exStyle, HWND parent)
{
    HWND handle = CreateWindowExW(exStyle, className, L"", WS_CHILD | WS_CLIPSIBLINGS | style, 0, 0, 0, 0, parent,
                                  reinterpret_cast<HMENU>(platform_.NextControlId()), platform_.Instance(), nullptr);
    if (!handle)
        return nullptr;
    // A later control lies over the earlier ones, as on the designer's form (the system would put
    // it below them).
    SetWindowPos(handle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Adopt(handle);
    // Our procedure in front of the control's, set by hand rather than with SetWindowSubclass,
    // whose bookkeeping is a window property read at every message (a round trip to the window
    // server under wine, dozens a second for the labels a tick repaints).
    original_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ChildProc)));
    return handle;
}

void WindowPeer::Adopt(HWND handle)
{
    handle_ = handle;
    Peers()[handle] = this;
}

LRESULT CALLBACK WindowPeer::ChildProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowPeer* peer = PeerOfHandle(handle);
    if (!peer || !peer->original_)
        return DefWindowProcW(handle, message, wParam, lParam);
    return peer->Receive(message, wParam, lParam);
}

LRESULT WindowPeer::CallDefault(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!original_)
        return DefWindowProcW(handle_, message, wParam, lParam);
    return CallWindowProcW(original_, handle_, message, wParam, lParam);
}

LRESULT WindowPeer::Receive(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (PassToChild(message, wParam, lParam, result))
        return result;
    switch (message) {
    case WM_SETFOCUS: {
        // The window takes the focus first (an edit makes its caret), then the model hears of it.
        result = CallDefault(message, wParam, lParam);
        if (!applyingFocus_)
            FocusFromUser();
        return result;
    }
    case WM_KEYDOWN:
        if (HandleKeyDown(wParam))
            return 0;
        break;
    case WM_CHAR:
        if (HandleChar(static_cast<wchar_t>(wParam)))
            return 0;
        break;
    case WM_NCDESTROY: {
        // The window goes (with its parent's, or at the end): the peer forgets it.
        HWND handle = handle_;
        const WNDPROC original = original_;
        if (original) {
            SetWindowLongPtrW(handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
            result = CallWindowProcW(original, handle, message, wParam, lParam);
        } else {
            result = CallDefault(message, wParam, lParam);
        }
        Peers().erase(handle);
        original_ = nullptr;
        handle_ = nullptr;
        return result;
    }
    default:
        break;
    }
    if (HandleMessage(message, wParam, lParam, result))
        return result;
    return CallDefault(message, wParam, lParam);
}

bool WindowPeer::PassToChild(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (message) {
    case WM_COMMAND:
        if (WindowPeer* child = lParam ? PeerOfHandle(reinterpret_cast<HWND>(lParam)) : nullptr)
            if (child != this && child->OnCommand(HIWORD(wParam))) {
                result = 0;
                return true;
            }
        return false;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (WindowPeer* child = header ? PeerOfHandle(header->hwndFrom) : nullptr)
            if (child != this)
                return child->OnNotify(*header, result);
        return false;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
        if (WindowPeer* child = PeerOfHandle(reinterpret_cast<HWND>(lParam)))
            if (child != this)
                if (HBRUSH brush = child->OnControlColour(reinterpret_cast<HDC>(wParam))) {
                    result = reinterpret_cast<LRESULT>(brush);
                    return true;
                }
        return false;
    default:
        return false;
    }
}

bool WindowPeer::HandleKeyDown(WPARAM key)
{
    if (key == VK_TAB && !KeyHeld(VK_CONTROL) && !KeyHeld(VK_MENU) && WinControl()) {
        MoveFocusByTab(!KeyHeld(VK_SHIFT));
        return true;
    }
    return false;
}

bool WindowPeer::HandleChar(wchar_t character)
{
    vcl::TWinControl* self = WinControl();
    if (!self)
        return false;
    if (character == L'\t')
        return true; // moved the focus when the key went down
    if (character == L'\r') {
        self->UserKeyPress('\r');
        return true;
    }
    return false;
}

HWND WindowPeer::ParentHandle() const
{
    for (vcl::TControl* parent = control_.Parent(); parent; parent = parent->Parent())
        if (HWND handle = HandleOf(*parent))
            return handle;
    return platform_.ParkingWindow();
}

void WindowPeer::TakeInChildren()
{
    vcl::TWinControl* container = WinControl();
    if (!container)
        return;
    for (vcl::TControl* child : container->Controls()) {
        WindowPeer* childPeer = PeerOf(*child);
        if (!childPeer || !childPeer->handle_ || GetParent(childPeer->handle_) == handle_)
            continue;
        SetParent(childPeer->handle_, handle_);
        childPeer->ApplyBounds();
        childPeer->ApplyVisible();
    }
}

void WindowPeer::Attach()
{
    CreateHandle(ParentHandle());
    if (!handle_)
        return;
    TakeInChildren();
    for (Property property : vcl::AttachOrder) {
        // A form's modal state is applied when the form shows (FormPeer::BringToFront), after
        // its window is on the screen: disabling the other windows before it is would leave the
        // system no window of ours to activate.
        if (property == Property::Modal)
            continue;
        Update(property);
    }
}

void WindowPeer::Update(Property property)
{
    if (!handle_)
        return;
    const vcl::UpdatingScope updating(updating_);
    switch (property) {
    case Property::Bounds: ApplyBounds(); break;
    case Property::Enabled: EnableWindow(handle_, control_.Enabled() ? TRUE : FALSE); break;
    case Property::Visible: ApplyVisible(); break;
    case Property::Colour: ApplyColour(); break;
    case Property::Font: ApplyFont(); break;
    case Property::Hint: ApplyHint(); break;
    case Property::Focus: ApplyFocus(); break;
    default: break;
    }
    // A button's name is its caption.
    if (property == Property::Caption)
        ApplyHint();
    if (handle_)
        UpdateOwn(property);
}

int WindowPeer::Dpi() const
{
    const FormPeer* form = Form();
    return form ? form->FormDpi() : 96;
}

FormPeer* WindowPeer::Form() const
{
    vcl::TForm* form = control_.ParentForm();
    return form ? dynamic_cast<FormPeer*>(form->Peer()) : nullptr;
}

void WindowPeer::Rescale()
{
    const vcl::UpdatingScope updating(updating_);
    ApplyFont();
    ApplyBounds();
}

void WindowPeer::ApplyBounds()
{
    const int dpi = Dpi();
    SetWindowPos(handle_, nullptr, Scale(control_.Left(), dpi), Scale(control_.Top(), dpi), Scale(control_.Width(), dpi),
                 Scale(control_.Height(), dpi), SWP_NOZORDER | SWP_NOACTIVATE);
}

void WindowPeer::ApplyVisible()
{
    ShowWindow(handle_, control_.Visible() ? SW_SHOWNA : SW_HIDE);
}

void WindowPeer::ApplyColour()
{
    InvalidateRect(handle_, nullptr, TRUE);
}

void WindowPeer::ApplyFont()
{
    SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(platform_.Gdi().Font(control_.Font(), Dpi())), TRUE);
}

void WindowPeer::ApplyHint()
{
    if (FormPeer* form = Form(); form && form != this)
        form->SetToolTip(handle_, control_.Hint());
    platform_.Access().Annotate(handle_, control_.AccessibleName(), control_.AccessibleDescription());
}

vcl::TColor WindowPeer::BackgroundColour() const
{
    const vcl::TControl* control = &control_;
    if (ShowsParentColour())
        while (control->Kind() != vcl::ControlKind::Form && control->Colour() == vcl::clBtnFace && control->Parent())
            control = control->Parent();
    return control->Colour();
}

HBRUSH WindowPeer::OnControlColour(HDC dc)
{
    const vcl::TColor background = BackgroundColour();
    SetTextColor(dc, ColourRef(control_.Font().colour));
    SetBkColor(dc, ColourRef(background));
    return platform_.Gdi().Brush(background);
}

vcl::TWinControl* WindowPeer::WinControl() const
{
    if (control_.Kind() == vcl::ControlKind::Label || control_.Kind() == vcl::ControlKind::Bevel)
        return nullptr;
    return static_cast<vcl::TWinControl*>(&control_);
}

void WindowPeer::ApplyFocus()
{
    vcl::TWinControl* self = WinControl();
    if (!self || !self->Focused() || GetFocus() == handle_)
        return;
    // Only inside the active window: SetFocus would otherwise activate a window the model did not
    // bring forward. The form gives the focus to its active control when it is activated.
    const FormPeer* form = Form();
    if (!form || GetActiveWindow() != form->Handle())
        return;
    applyingFocus_ = true;
    SetFocus(handle_);
    applyingFocus_ = false;
}

void WindowPeer::FocusFromUser()
{
    vcl::TWinControl* self = WinControl();
    vcl::TForm* form = control_.ParentForm();
    if (!self || !form || form == self || form->ActiveControl() == self)
        return;
    self->UserFocus();
}

void WindowPeer::MoveFocusByTab(bool forward)
{
    if (vcl::TForm* form = control_.ParentForm())
        form->UserTab(WinControl(), forward);
}

} // namespace win32ui
