// The main window on the native backend: every control a native window at its designed place,
// with its text and state, and what the user types or clicks reaching the field rules.

#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "Win32Program.h"
#include "platform/vcl/ComboBox.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Label.h"
#include "platform/win32ui/EditPeer.h"
#include "platform/win32ui/FormPeer.h"
#include "platform/win32ui/GdiCache.h"
#include "platform/win32ui/WideText.h"
#include "ui/Tavenor.h"

#include <dlgs.h> // after the Windows headers it needs

namespace tavenor::testing {
namespace {

using win32ui::Widen;

// Every control on the form with its place in the form's client area.
struct Placed {
    vcl::TControl* control;
    int left;
    int top;
};

void Collect(vcl::TWinControl& container, int left, int top, std::vector<Placed>& out)
{
    for (vcl::TControl* child : container.Controls()) {
        out.push_back({child, left + child->Left(), top + child->Top()});
        if (child->Kind() == vcl::ControlKind::GroupBox)
            Collect(static_cast<vcl::TWinControl&>(*child), left + child->Left(), top + child->Top(), out);
    }
}

std::wstring ShownText(const vcl::TControl& control, HWND window)
{
    if (control.Kind() == vcl::ControlKind::ComboBox) {
        const auto index = SendMessageW(window, CB_GETCURSEL, 0, 0);
        if (index < 0)
            return {};
        wchar_t item[256] = {};
        SendMessageW(window, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item));
        return item;
    }
    return TextOf(window);
}

std::wstring ModelText(vcl::TControl& control)
{
    switch (control.Kind()) {
    case vcl::ControlKind::Edit: return Widen(static_cast<vcl::TEdit&>(control).Text());
    case vcl::ControlKind::ComboBox: return Widen(static_cast<vcl::TComboBox&>(control).Text());
    case vcl::ControlKind::UpDown:
    case vcl::ControlKind::Bevel: return {};
    default: return Widen(control.Caption());
    }
}

void Type(HWND window, const std::wstring& characters)
{
    for (wchar_t c : characters)
        SendMessageW(window, WM_CHAR, c, 1);
}

void Key(HWND window, WPARAM key)
{
    SendMessageW(window, WM_KEYDOWN, key, 1);
    SendMessageW(window, WM_KEYUP, key, 0xC0000001);
}

void SelectAll(HWND edit)
{
    SendMessageW(edit, EM_SETSEL, 0, -1);
}

using MainWindowTest = Win32ProgramTest;

TEST_F(MainWindowTest, EveryControlIsANativeWindowAtItsPlaceWithItsTextAndState)
{
    HWND form = Window(*Form1);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(IsWindowVisible(form));
    EXPECT_EQ(TextOf(form), L"Tavenor 1.0 CZ");
    // The designed pixels are at 96 dots per inch; the windows scale to their screen's density.
    auto* formPeer = dynamic_cast<win32ui::FormPeer*>(Form1->Peer());
    ASSERT_NE(formPeer, nullptr);
    const int dpi = formPeer->FormDpi();
    std::printf("the window at %d dots per inch\n", dpi);
    const auto scaled = [dpi](int pixels) { return win32ui::Scale(pixels, dpi); };
    RECT client{};
    GetClientRect(form, &client);
    EXPECT_EQ(client.right, scaled(515)) << "the client area is as designed";
    EXPECT_EQ(client.bottom, scaled(343));
    RECT outer{};
    GetWindowRect(form, &outer);
    EXPECT_GT(outer.bottom - outer.top, 343) << "the system's caption and frame come around the client area";
    const LONG_PTR style = GetWindowLongPtrW(form, GWL_STYLE);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX) << "no maximise box";
    EXPECT_FALSE(style & WS_THICKFRAME) << "not resizable";

    std::vector<Placed> controls;
    Collect(*Form1, 0, 0, controls);
    ASSERT_GT(controls.size(), 50u);
    int checked = 0;
    for (const Placed& placed : controls) {
        vcl::TControl& control = *placed.control;
        if (control.Kind() == vcl::ControlKind::ListBox)
            continue; // a hidden store, no window
        HWND window = Window(control);
        ASSERT_NE(window, nullptr) << control.Name() << " (kind " << static_cast<int>(control.Kind()) << ") has a window";
        SCOPED_TRACE(control.Name() + " " + control.Caption());
        const RECT place = PlaceIn(window, form);
        // Each place is scaled within its parent, so a control in a group may be a pixel off the
        // whole offset scaled at once, and a list's closed box is no lower than its scaled font.
        const int slack = dpi == 96 ? 0 : 2;
        EXPECT_NEAR(place.left, scaled(placed.left), slack);
        EXPECT_NEAR(place.top, scaled(placed.top), slack);
        EXPECT_NEAR(place.right - place.left, scaled(control.Width()), slack);
        EXPECT_NEAR(place.bottom - place.top, scaled(control.Height()), slack);
        EXPECT_EQ(ShownText(control, window), ModelText(control));
        EXPECT_EQ(IsWindowVisible(window) != FALSE, control.Showing());
        EXPECT_EQ(IsWindowEnabled(window) != FALSE, control.Enabled());
        ++checked;
    }
    EXPECT_GT(checked, 50);
    // A few the user reads first.
    EXPECT_EQ(TextOf(Window(Form1->GroupBox3)), L"Alarm");
    EXPECT_EQ(TextOf(Window(Form1->BitBtn1)), L"Aktivovat");
    EXPECT_EQ(TextOf(Window(Form1->CheckBox4)), L"Zvuk upozornění");
    EXPECT_FALSE(IsWindowEnabled(Window(Form1->Edit9))) << "the alarm sound's path waits for its check box";
}

TEST_F(MainWindowTest, TypingAndArrowsReachTheFieldRules)
{
    HWND hours = Window(Form1->Edit1);
    SetFocus(hours);
    EXPECT_EQ(Form1->ActiveControl(), &Form1->Edit1) << "the window's focus is the model's";
    SelectAll(hours);
    Type(hours, L"30");
    EXPECT_EQ(TextOf(hours), L"0") << "typing 30 in hours gives 0";
    Key(hours, VK_DOWN);
    EXPECT_EQ(TextOf(hours), L"23") << "the down key at 0 gives 23";

    HWND minutes = Window(Form1->Edit2);
    Key(hours, VK_TAB);
    EXPECT_EQ(GetFocus(), minutes) << "Tab goes to the minutes";
    EXPECT_EQ(Form1->ActiveControl(), &Form1->Edit2);
    Type(minutes, L"59");
    EXPECT_EQ(TextOf(minutes), L"59") << "Tab selected the field, so typing replaced it";
    Key(minutes, VK_UP);
    EXPECT_EQ(TextOf(minutes), L"00") << "the up key at 59 gives 00";

    // The seconds' spin clicked with the mouse, as the native up-down control reports it.
    HWND seconds = Window(Form1->Edit3);
    HWND spin = Window(Form1->UpDown3);
    SetFocus(seconds);
    SelectAll(seconds);
    Type(seconds, L"7");
    RECT arrows{};
    GetClientRect(spin, &arrows);
    const LPARAM upper = MAKELPARAM(arrows.right / 2, arrows.bottom / 4);
    PostMessageW(spin, WM_LBUTTONDOWN, MK_LBUTTON, upper);
    PostMessageW(spin, WM_LBUTTONUP, 0, upper);
    Settle(100);
    EXPECT_EQ(TextOf(seconds), L"08") << "the spin's upper arrow from 7 gives 08";
    EXPECT_EQ(GetFocus(), seconds) << "the arrow's rule leaves the focus in the field";

    // Enter moves on by the focus order.
    Key(seconds, VK_RETURN);
    Type(seconds, L"\r");
    EXPECT_EQ(Form1->ActiveControl(), &Form1->Edit4) << "Enter in the seconds moves to the day";
    EXPECT_EQ(GetFocus(), Window(Form1->Edit4));

    // Czech letters go in whole, and Backspace takes a whole letter.
    HWND message = Window(Form1->Edit7);
    SetFocus(message);
    Type(message, L"Vstávej, čas!");
    EXPECT_EQ(Form1->Edit7.Text(), "Vstávej, čas!");
    SendMessageW(message, EM_SETSEL, 10, 10); // after "č"
    Type(message, L"\b");
    EXPECT_EQ(Form1->Edit7.Text(), "Vstávej, as!");
    EXPECT_EQ(TextOf(message), L"Vstávej, as!");

    // A paste is the window's own: the model hears the whole new text and its rule runs.
    ASSERT_TRUE(OpenClipboard(Window(*Form1)));
    EmptyClipboard();
    HGLOBAL pasted = GlobalAlloc(GMEM_MOVEABLE, 4 * sizeof(wchar_t));
    wcscpy(static_cast<wchar_t*>(GlobalLock(pasted)), L"abc");
    GlobalUnlock(pasted);
    SetClipboardData(CF_UNICODETEXT, pasted);
    CloseClipboard();
    SetFocus(hours);
    SelectAll(hours);
    SendMessageW(hours, WM_PASTE, 0, 0);
    EXPECT_EQ(TextOf(hours), L"23") << "letters pasted into a time field give the spin's position back";
}

TEST_F(MainWindowTest, ListsAndCheckBoxesReachTheEnablingRules)
{
    // The mode list picked with the keyboard, as the user does.
    HWND mode = Window(Form1->ComboBox1);
    SetFocus(mode);
    Key(mode, VK_DOWN);
    EXPECT_EQ(Form1->ComboBox1.ItemIndex(), 1);
    EXPECT_FALSE(IsWindowEnabled(Window(Form1->Edit4))) << "a timer needs no date";
    EXPECT_FALSE(IsWindowEnabled(Window(Form1->Label7)));

    HWND sound = Window(Form1->CheckBox3);
    SendMessageW(sound, BM_CLICK, 0, 0);
    EXPECT_TRUE(Form1->CheckBox3.Checked());
    EXPECT_EQ(SendMessageW(sound, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_TRUE(IsWindowEnabled(Window(Form1->Edit9)));
    EXPECT_TRUE(IsWindowEnabled(Window(Form1->BitBtn4)));
}

TEST_F(MainWindowTest, HledatOpensTheSystemsFileDialogAndTheChosenPathFillsTheField)
{
    const std::string sound = folders->ProgramFolder() + "/budík.wav";
    {
        std::ofstream file(std::filesystem::path(reinterpret_cast<const char8_t*>(sound.c_str())), std::ios::binary);
        file << "RIFF";
    }
    SendMessageW(Window(Form1->CheckBox3), BM_CLICK, 0, 0);
    ASSERT_TRUE(IsWindowEnabled(Window(Form1->BitBtn4)));

    std::wstring filter;
    bool ownerDisabled = false;
    WhenWindowAppears(L"Otevřít", [&](HWND dialog) {
        After(300, [&, dialog] {
            ownerDisabled = !IsWindowEnabled(Window(*Form1));
            KeepScreenshot(dialog, "open-dialog");
            // The file name box of the system's dialog, by its standard control id.
            std::wstring path = Widen(sound);
            for (wchar_t& c : path)
                if (c == L'/')
                    c = L'\\';
            SetDlgItemTextW(dialog, cmb13, path.c_str());
            SetDlgItemTextW(dialog, edt1, path.c_str());
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
    });
    PostMessageW(Window(Form1->BitBtn4), BM_CLICK, 0, 0);
    ASSERT_TRUE(RunUntil([] { return !Form1->Edit9.Text().empty(); }, 8000)) << "a file was chosen";
    EXPECT_TRUE(ownerDisabled) << "the dialog belongs to the main window while it is open";
    std::string chosen = Form1->Edit9.Text();
    for (char& c : chosen)
        if (c == '\\')
            c = '/';
    EXPECT_EQ(std::filesystem::path(reinterpret_cast<const char8_t*>(chosen.c_str())).filename().u8string(), u8"budík.wav");
    EXPECT_EQ(TextOf(Window(Form1->Edit9)), Widen(Form1->Edit9.Text()));

    // The dialog's default options: a typed name of no file is taken as given, with no box.
    const std::wstring missing = Widen(folders->ProgramFolder() + "\\nový budík.wav");
    WhenWindowAppears(L"Otevřít", [&](HWND dialog) {
        After(300, [&, dialog] {
            std::wstring path = missing;
            for (wchar_t& c : path)
                if (c == L'/')
                    c = L'\\';
            SetDlgItemTextW(dialog, cmb13, path.c_str());
            SetDlgItemTextW(dialog, edt1, path.c_str());
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
    });
    PostMessageW(Window(Form1->BitBtn4), BM_CLICK, 0, 0);
    // Where the dialog refused the name, its box and then the dialog are cancelled, so that the
    // test fails instead of waiting.
    const auto finished = std::make_shared<bool>(false);
    for (int at : {5000, 5500, 6000})
        After(at, [finished] {
            if (*finished)
                return;
            EnumThreadWindows(GetCurrentThreadId(), [](HWND window, LPARAM) {
                wchar_t name[16] = {};
                GetClassNameW(window, name, 16);
                if (IsWindowVisible(window) && std::wstring(name) == L"#32770")
                    PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
                return TRUE;
            }, 0);
        });
    EXPECT_TRUE(RunUntil([] { return Form1->Edit9.Text().find("nový budík.wav") != std::string::npos; }, 8000))
        << "a name of no file is accepted: " << Form1->Edit9.Text();
    *finished = true;
}

TEST_F(MainWindowTest, HintsAreTheControlsTooltips)
{
    auto* form = dynamic_cast<win32ui::FormPeer*>(Form1->Peer());
    ASSERT_NE(form, nullptr);
    struct Row {
        vcl::TControl* control;
        const wchar_t* hint;
    };
    for (const Row& row : {Row{&Form1->Edit1, L"hodiny času alarmu"}, Row{&Form1->ComboBox4, L"barva pozadí všech dialogů"},
                           Row{&Form1->BitBtn2, L"ukončí aplikaci"}, Row{&Form1->Label15, L"kdo má svátek"}}) {
        wchar_t text[256] = {};
        TTTOOLINFOW tool{};
        tool.cbSize = TTTOOLINFOW_V2_SIZE;
        tool.hwnd = GetParent(Window(*row.control));
        tool.uId = reinterpret_cast<UINT_PTR>(Window(*row.control));
        tool.lpszText = text;
        SendMessageW(form->ToolTips(), TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&tool));
        EXPECT_EQ(std::wstring(text), row.hint) << win32ui::Narrow(row.hint);
    }
}

TEST_F(MainWindowTest, APickedColourPaintsTheWindowAndItsGroups)
{
    HWND form = Window(*Form1);
    // Points of the background: beside the top row, and inside the alarm group between its rows
    // (in the designed pixels, scaled like the window).
    const POINT points[] = {{3, 3}, {450, 264}};
    const int dpi = dynamic_cast<win32ui::FormPeer&>(*Form1->Peer()).FormDpi();
    const auto shown = [form, dpi](POINT point) {
        point = {win32ui::Scale(point.x, dpi), win32ui::Scale(point.y, dpi)};
        ClientToScreen(form, &point);
        HDC screen = GetDC(nullptr);
        const COLORREF colour = GetPixel(screen, point.x, point.y);
        ReleaseDC(nullptr, screen);
        return colour;
    };
    for (POINT point : points)
        EXPECT_EQ(shown(point), RGB(166, 202, 240)) << "sky blue, as designed, at " << point.x << "," << point.y;

    HWND colours = Window(Form1->ComboBox4);
    SetFocus(colours);
    SendMessageW(colours, WM_KEYDOWN, VK_DOWN, 1);
    SendMessageW(colours, WM_KEYDOWN, VK_DOWN, 1);
    ASSERT_EQ(Form1->ComboBox4.Text(), "Zelená");
    Settle(200);
    const auto picked = static_cast<COLORREF>(Form1->Colour());
    EXPECT_NE(picked, RGB(166, 202, 240));
    for (POINT point : points)
        EXPECT_EQ(shown(point), picked) << "the picked colour at " << point.x << "," << point.y;
}

} // namespace
} // namespace tavenor::testing
