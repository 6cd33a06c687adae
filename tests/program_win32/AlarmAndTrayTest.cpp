// The program's life on the native backend: ticks that keep coming while a system box is open,
// an alarm armed from the window with its warning (its balloon where no toast can be made) and
// its message, the tray icon with its hint and menu, and the screenshots of every window kept in
// the build tree.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "Win32Program.h"
#include "platform/vcl/Application.h"
#include "platform/win32ui/EditPeer.h"
#include "platform/win32ui/TrayPeer.h"
#include "platform/win32ui/WideText.h"
#include "ui/Oaplikaci.h"
#include "ui/Tavenor.h"
#include "ui/Upozorneni.h"
#include "ui/Zprava.h"

namespace tavenor::testing {
namespace {

using win32ui::Widen;

// The static text of a system message box.
constexpr int BoxTextId = 0xFFFF;

void Click(HWND button)
{
    PostMessageW(button, BM_CLICK, 0, 0);
}

void Retype(HWND edit, const std::wstring& text)
{
    SetFocus(edit);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    for (wchar_t c : text)
        SendMessageW(edit, WM_CHAR, c, 1);
}

win32ui::TrayPeer& Tray()
{
    auto* peer = dynamic_cast<win32ui::TrayPeer*>(Form1->ikona.Peer());
    if (!peer)
        throw std::logic_error("the tray icon has no native peer");
    return *peer;
}

struct MenuLine {
    std::wstring caption;
    bool separator;
    bool picture;
};

std::vector<MenuLine> MenuLines()
{
    std::vector<vcl::TMenuItem*> commands;
    HMENU menu = Tray().BuildMenu(commands);
    std::vector<MenuLine> lines;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        wchar_t caption[128] = {};
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_BITMAP;
        info.dwTypeData = caption;
        info.cch = 128;
        GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
        lines.push_back({caption, (info.fType & MFT_SEPARATOR) != 0, info.hbmpItem != nullptr});
    }
    DestroyMenu(menu);
    return lines;
}

using AlarmAndTrayTest = Win32ProgramTest;

TEST_F(AlarmAndTrayTest, TheTickGoesOnWhileTheArmingBoxIsOpen)
{
    // The fields as the first show filled them (now, with a warning lead of 0) do not arm: arming
    // stops at one of its boxes, opened from the button's handler. The clock must go on inside
    // the box's own loop.
    std::wstring clockWhenOpen;
    std::wstring clockLater;
    std::wstring boxText;
    std::wstring boxCaption;
    WhenWindowAppears(L"Špatně zadaný čas", [&](HWND box) {
        boxCaption = TextOf(box);
        wchar_t text[256] = {};
        GetDlgItemTextW(box, BoxTextId, text, 256);
        boxText = text;
        clockWhenOpen = TextOf(Window(Form1->Label1));
        KeepScreenshot(box, "arming-box");
        // Nothing runs a loop of ours now: only the box's own loop can deliver the ticks.
        After(1600, [&, box] {
            clockLater = TextOf(Window(Form1->Label1));
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        });
    });
    Click(Window(Form1->BitBtn1));
    ASSERT_TRUE(RunUntil([&] { return !clockLater.empty(); }, 8000)) << "the arming box did not open";
    Settle(200);
    EXPECT_EQ(boxText.rfind(L"Špatně zadan", 0), 0u) << "one of arming's boxes: " << win32ui::Narrow(boxText);
    EXPECT_FALSE(clockWhenOpen.empty());
    EXPECT_NE(clockLater, clockWhenOpen) << "the clock went on while the box was open";
    EXPECT_TRUE(IsWindowVisible(Window(*Form1))) << "a refused arming leaves the window up";
}

TEST_F(AlarmAndTrayTest, AnAlarmArmedFromTheWindowWarnsAndThenShowsItsMessage)
{
    KeepScreenshot(Window(*Form1), "main-window");
    // A timer of 4 seconds with a warning 2 seconds before it.
    HWND mode = Window(Form1->ComboBox1);
    SetFocus(mode);
    SendMessageW(mode, WM_KEYDOWN, VK_DOWN, 1);
    ASSERT_EQ(Form1->ComboBox1.ItemIndex(), 1);
    Retype(Window(Form1->Edit1), L"0");
    Retype(Window(Form1->Edit2), L"0");
    Retype(Window(Form1->Edit3), L"4");
    Retype(Window(Form1->Edit7), L"Čas vstávat, Jiří!");
    Retype(Window(Form1->Edit8), L"2");
    HWND unit = Window(Form1->ComboBox3);
    SetFocus(unit);
    SendMessageW(unit, WM_KEYDOWN, VK_UP, 1);
    ASSERT_EQ(Form1->ComboBox3.ItemIndex(), 0) << "seconds";

    bool warned = false;
    std::wstring balloonTitle, balloonText;
    bool balloonTaken = false;
    WhenWindowAppears(L"Upozornění", [&](HWND warning) {
        warned = true;
        After(300, [&, warning] {
            balloonTitle = Tray().BalloonTitle();
            balloonText = Tray().BalloonText();
            balloonTaken = Tray().BalloonTaken();
            KeepScreenshot(warning, "warning-dialog");
            Click(Window(Form2->BitBtn1)); // OK: the alarm goes ahead
        });
    });
    Click(Window(Form1->BitBtn1));
    ASSERT_TRUE(RunUntil([] { return !IsWindowVisible(Window(*Form1)); }, 2000)) << "arming hides the window to the tray";
    EXPECT_TRUE(Form1->Record().Armed);
    Settle(600);
    EXPECT_NE(Tray().ShownTip(), L"Tavenor 1.0 CZ") << "the tip counts down";
    EXPECT_EQ(Tray().ShownTip(), Widen(Form1->ikona.Tip()));

    // The message dialog gets its window when it first shows.
    ASSERT_TRUE(RunUntil([] { return IsWindowVisible(Window(*Form3)) != FALSE; }, 8000)) << "the alarm fired its message";
    HWND message = Window(*Form3);
    EXPECT_TRUE(warned) << "the warning came first";
    // Under wine no toast is made (a new prefix says Windows 7, and wine's runtime has no toasts
    // either, as win32ui_test shows): the warning's notice falls back to the tray's balloon.
    const std::string noToast = Platform().Toasts().FallbackReason();
    std::printf("the warning's toast: not made (%s), so its balloon: "
                "Shell_NotifyIconW(NIM_MODIFY, NIF_INFO, \"%s\", \"%s\", NIIF_WARNING) = %s\n",
                noToast.c_str(), win32ui::Narrow(balloonTitle).c_str(), win32ui::Narrow(balloonText).c_str(),
                balloonTaken ? "TRUE" : "FALSE");
    EXPECT_FALSE(noToast.empty()) << "the toast could not be made, and says why";
    EXPECT_EQ(balloonTitle, L"Tavenor") << "the tray's balloon stands beside the open warning";
    EXPECT_EQ(balloonText, L"Upozornění: za 0:00:02 vyprší čas alarmu") << "with the dialog's sentence";
    EXPECT_TRUE(balloonTaken) << "the shell took the balloon";
    EXPECT_TRUE(Tray().BalloonText().empty()) << "the balloon went with the dialog";
    EXPECT_FALSE(Form1->Record().Armed);
    EXPECT_EQ(TextOf(Window(Form3->Memo1)), L"Čas vstávat, Jiří!");
    EXPECT_FALSE(IsWindowVisible(Window(*Form1))) << "the main window stays in the tray";
    Settle(300);
    KeepScreenshot(message, "message-dialog");
    Click(Window(Form3->BitBtn1));
    EXPECT_TRUE(RunUntil([&] { return !IsWindowVisible(message); }, 2000)) << "OK closes the message";
}

TEST_F(AlarmAndTrayTest, AClickOnTheWarningsBalloonBringsTheDialogInFrontOfAnotherWindow)
{
    // A timer of 30 seconds with a warning 28 seconds before it: the dialog stays open meanwhile.
    HWND mode = Window(Form1->ComboBox1);
    SetFocus(mode);
    SendMessageW(mode, WM_KEYDOWN, VK_DOWN, 1);
    Retype(Window(Form1->Edit1), L"0");
    Retype(Window(Form1->Edit2), L"0");
    Retype(Window(Form1->Edit3), L"30");
    Retype(Window(Form1->Edit8), L"28");
    HWND unit = Window(Form1->ComboBox3);
    SetFocus(unit);
    SendMessageW(unit, WM_KEYDOWN, VK_UP, 1);

    HWND cover = nullptr;
    HWND foregroundBefore = nullptr;
    HWND foregroundAfter = nullptr;
    HWND dialog = nullptr;
    WhenWindowAppears(L"Upozornění", [&](HWND warning) {
        dialog = warning;
        After(300, [&] {
            // Another program's window comes in front (a full-screen video, say).
            cover = CreateWindowExW(0, L"STATIC", L"Film", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr,
                                    nullptr, nullptr);
            SetForegroundWindow(cover);
            foregroundBefore = GetForegroundWindow();
            PostMessageW(Tray().Window(), win32ui::TrayPeer::CallbackMessage, 1, NIN_BALLOONUSERCLICK);
            After(500, [&] {
                foregroundAfter = GetForegroundWindow();
                Click(Window(Form2->BitBtn1));
            });
        });
    });
    Click(Window(Form1->BitBtn1));
    ASSERT_TRUE(RunUntil([&] { return foregroundAfter != nullptr; }, 8000)) << "the warning opened";
    ASSERT_TRUE(RunUntil([] { return !IsWindowVisible(Window(*Form2)); }, 3000));
    EXPECT_EQ(foregroundBefore, cover) << "the other window was in front";
    EXPECT_EQ(foregroundAfter, dialog) << "a click on the balloon brings the warning to the front";
    EXPECT_TRUE(Tray().BalloonText().empty()) << "the balloon went with the dialog";
    DestroyWindow(cover);
}

TEST_F(AlarmAndTrayTest, TheTrayIconHasItsHintAndMenuAndComesBackWithANewTaskbar)
{
    win32ui::TrayPeer& tray = Tray();
    EXPECT_TRUE(tray.InTray()) << "the icon is in the notification area";
    EXPECT_TRUE(RunUntil([&] { return tray.ShownTip() == L"Tavenor 1.0 CZ"; }, 3000))
        << "with no alarm the tick names the program in the tip: " << win32ui::Narrow(tray.ShownTip());

    const std::vector<MenuLine> lines = MenuLines();
    const std::vector<std::wstring> captions = {L"Minimalizovat", L"", L"Vypnout počítač", L"Restartovat počítač",
                                                L"Odhlásit uživatele", L"Aktivovat úsporný režim", L"Hybernace", L"",
                                                L"O aplikaci...", L"Konec"};
    ASSERT_EQ(lines.size(), captions.size()) << "\"Zrušit alarm\" is hidden until an alarm is armed";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].caption, captions[i]) << "item " << i;
        EXPECT_EQ(lines[i].separator, captions[i].empty()) << "item " << i;
    }
    EXPECT_TRUE(lines[0].picture && lines[8].picture && lines[9].picture) << "the items with glyphs show them";
    EXPECT_FALSE(lines[2].picture) << "the power items have none";

    // Explorer starting again announces a new taskbar: the icon goes into it.
    NOTIFYICONDATAW gone{};
    gone.cbSize = sizeof gone;
    gone.hWnd = tray.Window();
    gone.uID = 1;
    Shell_NotifyIconW(NIM_DELETE, &gone);
    const int before = tray.Additions();
    SendMessageW(tray.Window(), RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    EXPECT_EQ(tray.Additions(), before + 1);
    EXPECT_TRUE(tray.InTray());
}

TEST_F(AlarmAndTrayTest, TheTrayMenuOpensOnTheRightButtonAndHidesTheWindow)
{
    RECT menuArea{};
    WhenWindowAppears(L"", [&](HWND menu) {
        After(200, [&, menu] {
            GetWindowRect(menu, &menuArea);
            KeepScreenshot(menu, "tray-menu");
            // The first item, chosen with the keyboard.
            PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 1);
            PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 1);
        });
    });
    SetCursorPos(600, 400);
    PostMessageW(Tray().Window(), win32ui::TrayPeer::CallbackMessage, 1, WM_RBUTTONUP);
    ASSERT_TRUE(RunUntil([] { return !IsWindowVisible(Window(*Form1)); }, 8000)) << "\"Minimalizovat\" hides the window";
    EXPECT_GT(menuArea.bottom - menuArea.top, 100) << "the menu was open";
    EXPECT_EQ(Form1->Obnovit1.Caption(), "Obnovit");
    // The left button does nothing.
    PostMessageW(Tray().Window(), win32ui::TrayPeer::CallbackMessage, 1, WM_LBUTTONUP);
    Settle(200);
    EXPECT_FALSE(IsWindowVisible(Window(*Form1)));
}

TEST_F(AlarmAndTrayTest, TheAboutDialogShowsModallyWithItsTexts)
{
    std::wstring title;
    std::wstring name;
    bool mainDisabled = false;
    WhenWindowAppears(L"O aplikaci", [&](HWND about) {
        After(300, [&, about] {
            title = TextOf(about);
            name = TextOf(Window(Form4->Label1));
            mainDisabled = !IsWindowEnabled(Window(*Form1));
            KeepScreenshot(about, "about-dialog");
            Click(Window(Form4->BitBtn1));
        });
    });
    Click(Window(Form1->BitBtn3));
    ASSERT_TRUE(RunUntil([&] { return !title.empty() && !IsWindowVisible(Window(*Form4)); }, 8000));
    EXPECT_EQ(name, L"Tavenor 1.0 CZ");
    EXPECT_TRUE(mainDisabled) << "the main window waits while the dialog is open";
    EXPECT_TRUE(IsWindowEnabled(Window(*Form1))) << "and works again after";
}

TEST_F(AlarmAndTrayTest, ASecondStartDuringTheAboutDialogFromTheTrayKeepsTheDialogInFront)
{
    Form1->Obnovit1.UserClick(); // "Minimalizovat": the window hides in the tray
    ASSERT_TRUE(RunUntil([] { return !IsWindowVisible(Window(*Form1)); }, 8000));
    bool mainBack = false;
    bool dialogInFront = false;
    bool mainDisabled = false;
    WhenWindowAppears(L"O aplikaci", [&](HWND about) {
        After(300, [&, about] {
            vcl::Application->SecondStart();
            After(300, [&, about] {
                mainBack = IsWindowVisible(Window(*Form1)) != FALSE;
                dialogInFront = GetForegroundWindow() == about;
                mainDisabled = !IsWindowEnabled(Window(*Form1));
                Click(Window(Form4->BitBtn1));
            });
        });
    });
    Form1->Oaplikaci1.UserClick(); // "O aplikaci..." from the tray menu: waits until it is closed
    EXPECT_TRUE(mainBack) << "the second start brings the main window back from the tray";
    EXPECT_TRUE(dialogInFront) << "and the modal dialog stays in front of it";
    EXPECT_TRUE(mainDisabled) << "the main window waits for the dialog, as when it was open";
    EXPECT_TRUE(IsWindowEnabled(Window(*Form1))) << "and works again after";
}

TEST_F(AlarmAndTrayTest, TheEndOfTheWindowsSessionStoresAsTheCloseBoxDoes)
{
    // A colour picked in the list, as the user does; the pick writes it at once, so the file is
    // set to another colour after it, which only the close handler's store puts right.
    HWND colours = Window(Form1->ComboBox4);
    SetFocus(colours);
    SendMessageW(colours, WM_KEYDOWN, VK_DOWN, 1);
    ASSERT_EQ(Form1->ComboBox4.ItemIndex(), 2);
    const std::string path = folders->ProgramFolder() + "/Color.dat";
    const auto stored = [&path] {
        std::ifstream file(std::filesystem::path(reinterpret_cast<const char8_t*>(path.c_str())), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    };
    const std::string picked = std::to_string(Form1->Colour());
    {
        std::ofstream file(std::filesystem::path(reinterpret_cast<const char8_t*>(path.c_str())),
                           std::ios::binary | std::ios::trunc);
        file << "255";
    }
    ASSERT_NE(stored(), picked);

    HWND form = Window(*Form1);
    EXPECT_EQ(SendMessageW(form, WM_QUERYENDSESSION, 0, 0), TRUE) << "the program lets the session end";
    EXPECT_FALSE(vcl::Application->Terminated());
    SendMessageW(form, WM_ENDSESSION, TRUE, 0);
    EXPECT_TRUE(vcl::Application->Terminated()) << "the program ends with the session";
    EXPECT_EQ(stored(), picked) << "the close handler stored the colour before the system could end the process";
}

TEST_F(AlarmAndTrayTest, MinimizingHidesToTheTrayAndTheMenuBringsTheWindowBackToTheFront)
{
    HWND form = Window(*Form1);
    // The minimize box, as the system reports it.
    SendMessageW(form, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(RunUntil([form] { return !IsWindowVisible(form); }, 3000)) << "minimizing hides the window to the tray";
    EXPECT_EQ(Form1->Obnovit1.Caption(), "Obnovit");

    // "Obnovit" from the tray menu, chosen with the keyboard.
    WhenWindowAppears(L"", [](HWND menu) {
        After(200, [menu] {
            PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 1);
            PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 1);
        });
    });
    PostMessageW(Tray().Window(), win32ui::TrayPeer::CallbackMessage, 1, WM_RBUTTONUP);
    ASSERT_TRUE(RunUntil([form] { return IsWindowVisible(form) != FALSE; }, 8000)) << "\"Obnovit\" shows the window";
    Settle(200);
    EXPECT_FALSE(IsIconic(form)) << "out of the minimized state";
    EXPECT_EQ(GetForegroundWindow(), form) << "in front";
    EXPECT_EQ(Form1->Obnovit1.Caption(), "Minimalizovat");
    EXPECT_FALSE(vcl::Application->Minimized());
}

} // namespace
} // namespace tavenor::testing
