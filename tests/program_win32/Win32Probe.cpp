// The window behaviour suite's probe on the native Windows backend (under wine): what the
// windows show, read with the system's own messages and its accessibility (MSAA), and the user's
// input as the messages the system sends for it.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Win32Program.h"
#include "platform/vcl/Form.h"
#include "platform/win32ui/FormPeer.h"
#include "platform/win32ui/GdiCache.h"
#include "platform/win32ui/WideText.h"
#include "ui/Tavenor.h"
#include "window_behaviour/WindowProbe.h"

#include <initguid.h> // before oleacc.h, for the annotation service's class id
#include <oleacc.h>

namespace tavenor::testing {
namespace {

using win32ui::Narrow;
using win32ui::Widen;

// A missing window is recorded as a test failure, but the test goes on and the caller gets null.
// Exists, Visible and Focused ask Window directly instead, because there a control without a
// window is an ordinary answer.
HWND Handle(const vcl::TControl& control)
{
    HWND window = Window(control);
    if (!window)
        ADD_FAILURE() << control.Name() << " has no window";
    return window;
}

// A form answers for itself. Any other control must already sit in a form, because the result of
// ParentForm is dereferenced without a check.
const vcl::TForm& FormOf(const vcl::TControl& control)
{
    if (control.Kind() == vcl::ControlKind::Form)
        return static_cast<const vcl::TForm&>(control);
    return *const_cast<vcl::TControl&>(control).ParentForm();
}

int DpiOf(const vcl::TControl& control)
{
    // Without a FormPeer the density counts as 96, at which Unscale changes nothing.
    auto* peer = dynamic_cast<win32ui::FormPeer*>(FormOf(control).Peer());
    return peer ? peer->FormDpi() : 96;
}

// Screen pixels back to the design's, at 96 dots per inch.
int Unscale(int pixels, int dpi)
{
    // Rounds to the nearest design pixel: 644 pixels at 120 dots per inch give 515.2, and so 515.
    return static_cast<int>(std::lround(pixels * 96.0 / dpi));
}

void KeyDown(HWND window, WPARAM key)
{
    SendMessageW(window, WM_KEYDOWN, key, 1);
}

void KeyUp(HWND window, WPARAM key)
{
    // The low word is a repeat count of 1. The two top bits say that the key was down before and
    // is now being released, as in a real key-up message.
    SendMessageW(window, WM_KEYUP, key, 0xC0000001);
}

// Reads and drives the windows of the running program from the program's own thread. Form1 must
// exist with its window before a probe is constructed, because the constructor makes a child
// window in it.
class Win32Probe : public WindowProbe {
public:
    Win32Probe()
    {
        // The names the program gives its windows go through the system's annotation service.
        // Whether they can be read back is tried on a window of the probe's own.
        IAccPropServices* services = nullptr;
        // On failure the constructor ends here with the reason in unreadable_, and the accessible
        // reads then give nullopt instead of a misleading empty name.
        if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices,
                                    reinterpret_cast<void**>(&services))) ||
            !services) {
            unreadable_ = "the system has no accessibility annotation service (CLSID_AccPropServices)";
            return;
        }
        // The window has no text of its own, so the name read back below can only come from the
        // annotation. Without WS_VISIBLE it does not show in the main window.
        HWND trial = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 1, 1, Window(*Form1), nullptr, nullptr, nullptr);
        services->SetHwndPropStr(trial, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_NAME, L"zkouška");
        const std::optional<std::string> name = ReadAccessible(trial, &IAccessible::get_accName);
        MSAAPROPID properties[] = {PROPID_ACC_NAME};
        // The annotation belongs to the window's handle, so it is cleared while the handle is
        // still valid, and only after the name has been read.
        services->ClearHwndProps(trial, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, properties, 1);
        services->Release();
        DestroyWindow(trial);
        // A failed read (nullopt) and a different name both count as unreadable.
        if (name != std::optional<std::string>("zkouška"))
            unreadable_ = "the system's accessibility gives back no name annotated on a window (wine's oleacc takes "
                          "IAccPropServices::SetHwndPropStr and keeps nothing; a window reads \"" +
                          name.value_or("") + "\" instead of the name given to it)";
    }

    bool Exists(const vcl::TControl& control) override { return Window(control) != nullptr; }

    Place PlaceInForm(const vcl::TControl& control) override
    {
        HWND window = Handle(control);
        const int dpi = DpiOf(control);
        // The form is the origin of all places, so it is given at 0,0 with the size of its client
        // area, without caption and frame.
        if (control.Kind() == vcl::ControlKind::Form) {
            RECT client{};
            GetClientRect(window, &client);
            return {0, 0, Unscale(client.right, dpi), Unscale(client.bottom, dpi)};
        }
        const RECT place = PlaceIn(window, Window(FormOf(control)));
        // The size is unscaled from the difference of the edges, not from edges already rounded.
        // At 120 dots per inch, edges at 13 and 38 give a left of 10 (from 10.4) and a width of
        // exactly 20.
        return {Unscale(place.left, dpi), Unscale(place.top, dpi), Unscale(place.right - place.left, dpi),
                Unscale(place.bottom - place.top, dpi)};
    }

    // Each place is scaled within its parent, so at another density a control may be a pixel or
    // two off the design's place scaled at once.
    int PlaceSlack() override { return DpiOf(*Form1) == 96 ? 0 : 2; }

    std::string Text(const vcl::TControl& control) override
    {
        HWND window = Handle(control);
        switch (control.Kind()) {
        case vcl::ControlKind::ComboBox: {
            // With nothing selected the index is CB_ERR, which is negative, and the text is empty.
            const auto index = SendMessageW(window, CB_GETCURSEL, 0, 0);
            return index < 0 ? std::string() : Item(window, index);
        }
        case vcl::ControlKind::UpDown:
        case vcl::ControlKind::Bevel: return {};
        default: return Narrow(TextOf(window));
        }
    }

    std::vector<std::string> Items(const vcl::TComboBox& list) override
    {
        HWND window = Handle(list);
        std::vector<std::string> items;
        // An error is negative too, so the loop does not run and the list comes back empty.
        const auto count = SendMessageW(window, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i)
            items.push_back(Item(window, i));
        return items;
    }

    // IsWindowVisible also looks at the parents, so a control inside a hidden group is not visible
    // even if it is not hidden itself.
    bool Visible(const vcl::TControl& control) override
    {
        HWND window = Window(control);
        return window && IsWindowVisible(window);
    }

    // This is the control's own state only: a disabled parent does not make its children count as
    // disabled here.
    bool Enabled(const vcl::TControl& control) override { return IsWindowEnabled(Handle(control)) != FALSE; }

    bool Checked(const vcl::TCheckBox& box) override
    {
        // A box in the third, indeterminate state does not count as checked.
        return SendMessageW(Handle(box), BM_GETCHECK, 0, 0) == BST_CHECKED;
    }

    bool Focused(const vcl::TControl& control) override { return GetFocus() == Window(control); }

    std::optional<ShownSelection> Selection(const vcl::TEdit& field) override
    {
        HWND window = Handle(field);
        // The system's edit draws its selection only while it has the focus, unless told otherwise.
        if (GetFocus() != window && !(GetWindowLongW(window, GWL_STYLE) & ES_NOHIDESEL))
            return std::nullopt;
        DWORD start = 0;
        DWORD end = 0;
        SendMessageW(window, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        // The end is the position after the last selected character: 1 and 4 make a selection at 1
        // of length 3. Equal positions are only a caret, which is no selection.
        if (end <= start)
            return std::nullopt;
        return ShownSelection{static_cast<int>(start), static_cast<int>(end - start)};
    }

    std::string Tooltip(const vcl::TControl& control) override
    {
        HWND window = Handle(control);
        auto* form = dynamic_cast<win32ui::FormPeer*>(FormOf(control).Peer());
        if (!form || !form->ToolTips())
            return {};
        // Zeroed, so that a control with no registered tool gives an empty text. At most 255
        // characters fit.
        wchar_t text[256] = {};
        TTTOOLINFOW tool{};
        tool.cbSize = TTTOOLINFOW_V2_SIZE;
        // The tooltip control finds a tool by the pair of hwnd and uId. Here that is the control's
        // parent and the control's own handle, and the program must register its tools with the
        // same pair or no text is found.
        tool.hwnd = GetParent(window);
        tool.uId = reinterpret_cast<UINT_PTR>(window);
        tool.lpszText = text;
        SendMessageW(form->ToolTips(), TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&tool));
        return Narrow(text);
    }

    bool ScrollBarShown(const vcl::TMemo& memo) override
    {
        SCROLLBARINFO info{};
        info.cbSize = sizeof info;
        if (!GetScrollBarInfo(Handle(memo), static_cast<LONG>(OBJID_VSCROLL), &info))
            return false;
        // The first state is that of the scroll bar as a whole; the following ones are for its
        // arrows and shaft.
        return !(info.rgstate[0] & STATE_SYSTEM_INVISIBLE);
    }

    std::optional<std::string> AccessibleName(const vcl::TControl& control) override
    {
        if (!unreadable_.empty())
            return std::nullopt;
        return ReadAccessible(Handle(control), &IAccessible::get_accName);
    }

    std::optional<std::string> AccessibleDescription(const vcl::TControl& control) override
    {
        if (!unreadable_.empty())
            return std::nullopt;
        return ReadAccessible(Handle(control), &IAccessible::get_accDescription);
    }

    std::string WhyAccessibilityUnreadable() override { return unreadable_; }

    // An edit does not act on BM_CLICK, so it gets a mouse press and release near its left edge,
    // posted and then handled during Settle. Other controls handle BM_CLICK within SendMessageW,
    // so a click that opens a modal dialog comes back only after the dialog has closed. Whatever
    // has to act on such a dialog must be arranged before the click.
    void Click(const vcl::TControl& control) override
    {
        HWND window = Handle(control);
        if (control.Kind() == vcl::ControlKind::Edit) {
            RECT client{};
            GetClientRect(window, &client);
            const LPARAM leftEdge = MAKELPARAM(2, client.bottom / 2);
            PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, leftEdge);
            PostMessageW(window, WM_LBUTTONUP, 0, leftEdge);
        } else {
            SendMessageW(window, BM_CLICK, 0, 0);
        }
        Settle(100);
    }

    // Sends characters only, without key presses, and neither moves the focus nor the caret. The
    // text goes in at the field's caret or over its selection.
    void Type(const vcl::TControl& control, const std::string& text) override
    {
        HWND window = Handle(control);
        for (wchar_t c : Widen(text))
            SendMessageW(window, WM_CHAR, c, 1);
    }

    // The messages are sent straight to the window and never pass through the message loop, so
    // TranslateMessage makes no character from them. That is why WM_CHAR is sent here by hand; the
    // arrow keys make no character and have none.
    void Key(const vcl::TControl& control, ProbeKey key) override
    {
        HWND window = Handle(control);
        // As the keyboard gives them: the key's press, the character it makes (TranslateMessage),
        // its release.
        switch (key) {
        case ProbeKey::Up:
        case ProbeKey::Down: {
            const WPARAM code = key == ProbeKey::Up ? VK_UP : VK_DOWN;
            KeyDown(window, code);
            KeyUp(window, code);
            break;
        }
        case ProbeKey::Tab:
        case ProbeKey::BackTab: {
            BYTE keys[256] = {};
            GetKeyboardState(keys);
            const BYTE shift = keys[VK_SHIFT];
            if (key == ProbeKey::BackTab) {
                // The high bit marks a key as down in the thread's key state, where GetKeyState
                // looks for Shift. The old value is put back before Settle, or later keys would
                // still be taken as shifted.
                keys[VK_SHIFT] = 0x80;
                SetKeyboardState(keys);
            }
            KeyDown(window, VK_TAB);
            SendMessageW(window, WM_CHAR, L'\t', 1);
            KeyUp(window, VK_TAB);
            keys[VK_SHIFT] = shift;
            SetKeyboardState(keys);
            break;
        }
        case ProbeKey::Enter:
            KeyDown(window, VK_RETURN);
            SendMessageW(window, WM_CHAR, L'\r', 1);
            KeyUp(window, VK_RETURN);
            break;
        case ProbeKey::Backspace:
            KeyDown(window, VK_BACK);
            SendMessageW(window, WM_CHAR, L'\b', 1);
            KeyUp(window, VK_BACK);
            break;
        }
        Settle(20);
    }

    void ClickArrow(const vcl::TUpDown& spin, bool up) override
    {
        HWND window = Handle(spin);
        RECT arrows{};
        GetClientRect(window, &arrows);
        // The arrows lie one above the other, so the point is the middle of the upper or the lower
        // half: in a control 20 pixels high, y is 5 for up and 15 for down.
        const LPARAM point = MAKELPARAM(arrows.right / 2, up ? arrows.bottom / 4 : arrows.bottom * 3 / 4);
        PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, point);
        PostMessageW(window, WM_LBUTTONUP, 0, point);
        Settle(100);
    }

    // The qualified name reaches the free function; a plain Settle would call this method again
    // without end.
    void Settle(int milliseconds) override { tavenor::testing::Settle(milliseconds); }

private:
    static std::string Item(HWND list, LRESULT index)
    {
        const auto length = SendMessageW(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
        if (length < 0)
            return {};
        // The length leaves out the terminating null, which CB_GETLBTEXT writes as well. Six
        // letters need a buffer of seven, cut back to six afterwards.
        std::wstring item(static_cast<std::size_t>(length) + 1, L'\0');
        SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item.data()));
        item.resize(static_cast<std::size_t>(length));
        return Narrow(item);
    }

    // What MSAA reads of a window: its name or description.
    static std::optional<std::string> ReadAccessible(HWND window, HRESULT (STDMETHODCALLTYPE IAccessible::*read)(VARIANT, BSTR*))
    {
        IAccessible* accessible = nullptr;
        if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                              reinterpret_cast<void**>(&accessible))) ||
            !accessible)
            return std::nullopt;
        // CHILDID_SELF asks for the window's object itself and not for one of its children.
        VARIANT self{};
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        BSTR text = nullptr;
        std::optional<std::string> result;
        // A successful read without text gives an empty string, which is kept apart from nullopt,
        // the sign that reading failed.
        if (SUCCEEDED((accessible->*read)(self, &text)))
            result = text ? Narrow(std::wstring(text, SysStringLen(text))) : std::string();
        // The string belongs to the caller, as does the reference on the object released below.
        if (text)
            SysFreeString(text);
        accessible->Release();
        return result;
    }

    // Empty when accessible names can be read back, otherwise the reason why not. It is set only
    // in the constructor.
    std::string unreadable_;
};

// Keeps the program running for as long as the object lives. Form1 and the pending timers are
// shared by the whole process, so one such object must be gone before the next is made.
class Win32RunningProgram : public RunningProgram {
public:
    Win32RunningProgram() : folders_(StartProgram()) {}
    ~Win32RunningProgram() override { EndProgram(folders_); }

    WindowProbe& Probe() override { return probe_; }

private:
    // Must stay declared before probe_: members are built in this order, and the probe's
    // constructor needs the main window that StartProgram brings up.
    std::unique_ptr<os::TemporaryProgramFolders> folders_;
    Win32Probe probe_;
};

} // namespace

std::unique_ptr<RunningProgram> StartProgramOnThisBackend()
{
    return std::make_unique<Win32RunningProgram>();
}

std::string BackendName()
{
    // Wine's ntdll exports wine_get_version and the one of Windows does not. GetModuleHandleW
    // takes no reference, so there is nothing to free.
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const bool wine = ntdll && GetProcAddress(ntdll, "wine_get_version");
    return wine ? "Win32 (under wine)" : "Win32";
}

} // namespace tavenor::testing
