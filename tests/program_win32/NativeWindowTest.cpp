// What only the native Windows backend has of the main window: the system's frame at the screen's
// density, the clipboard, the system's file dialog and the painted colour. What every backend
// shows is the window behaviour suite's (tests/window_behaviour/), which runs on this backend too.

#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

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

using NativeWindowTest = Win32ProgramTest;

TEST_F(NativeWindowTest, TheWindowHasTheSystemsFrameAroundItsClientAreaAtTheScreensDensity)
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
}

// A paste is the window's own: the model hears the whole new text and its rule runs.
TEST_F(NativeWindowTest, APasteReachesTheFieldsRuleAsTheWholeText)
{
    HWND hours = Window(Form1->Edit1);
    SetFocus(hours);
    SendMessageW(hours, EM_SETSEL, 0, -1);
    for (wchar_t c : std::wstring(L"23"))
        SendMessageW(hours, WM_CHAR, c, 1);
    ASSERT_EQ(Form1->Edit1.Text(), "23");
    ASSERT_TRUE(OpenClipboard(Window(*Form1)));
    EmptyClipboard();
    HGLOBAL pasted = GlobalAlloc(GMEM_MOVEABLE, 4 * sizeof(wchar_t));
    wcscpy(static_cast<wchar_t*>(GlobalLock(pasted)), L"abc");
    GlobalUnlock(pasted);
    SetClipboardData(CF_UNICODETEXT, pasted);
    CloseClipboard();
    SendMessageW(hours, EM_SETSEL, 0, -1);
    SendMessageW(hours, WM_PASTE, 0, 0);
    EXPECT_EQ(TextOf(hours), L"23") << "letters pasted into a time field give the spin's position back";
}

TEST_F(NativeWindowTest, HledatOpensTheSystemsFileDialogAndTheChosenPathFillsTheField)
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

TEST_F(NativeWindowTest, APickedColourPaintsTheWindowAndItsGroups)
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
