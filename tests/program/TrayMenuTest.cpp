// The tray menu: its items, hiding and showing the main window, the minimize reaction, the about
// dialog, the power items, and the two ways of quitting.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "SavedStateSupport.h"
#include "platform/os/Utf8Path.h"
#include "platform/vcl/Application.h"
#include "support/ProgramFixture.h"

namespace tavenor::testing {
namespace {

class TrayMenuTest : public SavedStateTest {
public:
    // The shipped glyphs/ folder beside names.dat, as a portable run has it.
    void WithShippedResourceGlyphs()
    {
        std::filesystem::copy(os::PathFromUtf8(std::string(TAVENOR_SOURCE_DIR) + "/data/glyphs"), os::PathFromUtf8(programFolder + "/glyphs"),
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    }

    std::string GlyphFile(const char* name) const { return ProgramFolderFile(std::string("bmp/") + name); }
    std::string GlyphFolder() const { return ProgramFolderFile("bmp"); }

    // Closes the about dialog from inside its modal wait, checking what is seen meanwhile.
    void CloseAboutDialogWhenOpen(bool mainWindowVisible)
    {
        platform.loop.At(100ms, [this, mainWindowVisible] {
            ASSERT_TRUE(Form4->Visible()) << "the about dialog is open";
            EXPECT_TRUE(Form4->InModalWait()) << "it is shown modally";
            EXPECT_EQ(Main().Visible(), mainWindowVisible) << "the main window keeps its visibility";
            aboutSeen = true;
            Form4->BitBtn1.UserClick();
        });
    }

    bool aboutSeen = false;
};

TEST_F(TrayMenuTest, TheMenuHasElevenItemsWithTheirCaptionsAndGlyphs)
{
    WithShippedResourceGlyphs();
    Start();
    TForm1& form = Main();
    struct Row {
        vcl::TMenuItem& item;
        const char* caption;
        bool visible;
        int glyphSize; // 0: no glyph
    };
    const Row rows[] = {
        {form.Obnovit1, "Minimalizovat", true, 16},
        {form.Zruitalarm1, "Zrušit alarm", false, 32},
        {form.N1, "-", true, 0},
        {form.Vypnoutpota1, "Vypnout počítač", true, 0},
        {form.Restartovatpota1, "Restartovat počítač", true, 0},
        {form.Odhlsituivatele1, "Odhlásit uživatele", true, 0},
        {form.Aktivovatspornreim1, "Aktivovat úsporný režim", true, 0},
        {form.Hybernace1, "Hybernace", true, 0},
        {form.N2, "-", true, 0},
        {form.Oaplikaci1, "O aplikaci...", true, 27},
        {form.Konec1, "Konec", true, 18},
    };
    const auto& items = form.PopupMenu1.Items();
    ASSERT_EQ(items.size(), std::size(rows));
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.caption);
        EXPECT_EQ(items[i], &row.item) << "item " << i + 1 << " in its place";
        EXPECT_EQ(row.item.Caption(), row.caption);
        EXPECT_EQ(row.item.Visible(), row.visible);
        EXPECT_TRUE(row.item.Enabled()) << "all items are always enabled";
        EXPECT_FALSE(row.item.Default()) << "the menu has no default item";
        EXPECT_EQ(row.item.Bitmap().Width(), row.glyphSize);
        EXPECT_EQ(row.item.Bitmap().Height(), row.glyphSize);
    }
    EXPECT_EQ(form.ikona.PopupMenu(), &form.PopupMenu1);
    EXPECT_EQ(form.BitBtn1.Glyph().Width(), 32) << "two 16-pixel states side by side";
    EXPECT_EQ(form.BitBtn1.NumGlyphs(), 2);
    EXPECT_EQ(form.BitBtn3.Glyph().Width(), 16);
    EXPECT_EQ(form.BitBtn3.NumGlyphs(), 1);
}

TEST_F(TrayMenuTest, MissingResourceGlyphsLeaveTheControlsBareAndAreNotReported)
{
    Start(); // the program's folder has no glyphs/ folder
    EXPECT_TRUE(Main().Obnovit1.Bitmap().Empty());
    EXPECT_TRUE(Main().BitBtn2.Glyph().Empty());
    EXPECT_TRUE(platform.user.ShownBoxes().empty()) << "a missing design picture is no error of the user's";
    EXPECT_TRUE(Main().Visible());
}

TEST_F(TrayMenuTest, TheShippedGlyphFilesAreSixteenPixelBitmaps)
{
    for (const char* name : {"obnovit.bmp", "minimalizovat.bmp"}) {
        SCOPED_TRACE(name);
        vcl::TBitmap glyph;
        ASSERT_NO_THROW(glyph.LoadFromFile(std::string(TAVENOR_SOURCE_DIR) + "/data/bmp/" + name));
        EXPECT_EQ(glyph.Width(), 16);
        EXPECT_EQ(glyph.Height(), 16);
    }
}

TEST_F(TrayMenuTest, TheFirstItemTogglesTheWindowAndItsCaptionAndGlyph)
{
    Start();
    TForm1& form = Main();
    form.Obnovit1.UserClick();
    EXPECT_FALSE(form.Visible()) << "hidden to the tray";
    EXPECT_EQ(form.Obnovit1.Caption(), "Obnovit");
    EXPECT_EQ(form.Obnovit1.Bitmap().SourcePath(), GlyphFile("obnovit.bmp"));

    form.Obnovit1.UserClick();
    EXPECT_TRUE(form.Visible()) << "shown again";
    EXPECT_EQ(form.Obnovit1.Caption(), "Minimalizovat");
    EXPECT_EQ(form.Obnovit1.Bitmap().SourcePath(), GlyphFile("minimalizovat.bmp"));
}

TEST_F(TrayMenuTest, TheToggleDecidesOnTheWindowNotOnTheCaption)
{
    Start();
    TForm1& form = Main();
    form.Obnovit1.SetCaption("Obnovit"); // a caption that disagrees with the shown window
    form.Obnovit1.UserClick();
    EXPECT_FALSE(form.Visible()) << "a visible window is hidden whatever the caption says";
    EXPECT_EQ(form.Obnovit1.Caption(), "Obnovit");
}

TEST_F(TrayMenuTest, WithoutTheGlyphFilesTheToggleStillWorksAndEachChangeReportsOnce)
{
    KeepSavedColour(); // its runs end without the close
    struct Case {
        const char* name;
        std::function<void(TrayMenuTest&)> prepare;
        std::function<std::string(TrayMenuTest&, const char*)> error;
    };
    const Case cases[] = {
        {"the bmp folder is missing", [](TrayMenuTest&) {},
         [](TrayMenuTest& t, const char* file) { return "Cannot open file " + t.GlyphFile(file) + "."; }},
        {"the files hold no bitmap",
         [](TrayMenuTest& t) {
             std::filesystem::create_directories(os::PathFromUtf8(t.GlyphFolder()));
             WriteFile(t.GlyphFile("obnovit.bmp"), "not a picture");
             WriteFile(t.GlyphFile("minimalizovat.bmp"), "BM and nothing more");
         },
         [](TrayMenuTest&, const char*) { return std::string("Bitmap image is not valid."); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(os::PathFromUtf8(GlyphFolder()));
        withGlyphs = false;
        c.prepare(*this);
        Start();
        TForm1& form = Main();
        const std::string before = form.Obnovit1.Bitmap().SourcePath();

        ExpectError(c.error(*this, "obnovit.bmp"));
        form.Obnovit1.UserClick();
        EXPECT_FALSE(form.Visible()) << "the window is hidden before the glyph fails";
        EXPECT_EQ(form.Obnovit1.Caption(), "Obnovit");
        EXPECT_EQ(form.Obnovit1.Bitmap().SourcePath(), before) << "the glyph stays as it was";

        ExpectError(c.error(*this, "minimalizovat.bmp"));
        form.Obnovit1.UserClick();
        EXPECT_TRUE(form.Visible());
        EXPECT_EQ(form.Obnovit1.Caption(), "Minimalizovat");
        EXPECT_TRUE(platform.user.AllBoxesShown());
        EXPECT_EQ(platform.user.ShownBoxes().size(), 2u) << "one box per change of state";
        platform.user.ForgetShownBoxes();
        Stop();
    }
}

TEST_F(TrayMenuTest, MinimizingHidesTheWindowToTheTray)
{
    Start();
    Main().UserMinimize();
    EXPECT_FALSE(Main().Visible()) << "no taskbar button stays";
    EXPECT_EQ(Main().Obnovit1.Caption(), "Obnovit");
    EXPECT_EQ(Main().Obnovit1.Bitmap().SourcePath(), GlyphFile("obnovit.bmp"));

    Main().Obnovit1.UserClick();
    EXPECT_TRUE(Main().Visible());
    EXPECT_EQ(Main().Obnovit1.Caption(), "Minimalizovat");
    EXPECT_FALSE(vcl::Application->Minimized()) << "showing from the tray leaves the minimized state";
}

TEST_F(TrayMenuTest, AFailedGlyphLeavesTheMinimizedWindowUnhidden)
{
    withGlyphs = false;
    Start();
    ExpectError("Cannot open file " + GlyphFile("obnovit.bmp") + ".");
    Main().UserMinimize();
    EXPECT_EQ(Main().Obnovit1.Caption(), "Obnovit") << "the caption changed before the glyph failed";
    EXPECT_TRUE(Main().Visible()) << "HideMainForm was skipped: the window stays minimized with its button";
}

TEST_F(TrayMenuTest, TheRestoreReactionPutsBackTheShownState)
{
    Start();
    Main().UserMinimize();
    vcl::Application->Restore(); // the system restores, e.g. from the taskbar
    EXPECT_EQ(Main().Obnovit1.Caption(), "Minimalizovat");
    EXPECT_EQ(Main().Obnovit1.Bitmap().SourcePath(), GlyphFile("minimalizovat.bmp"));
}

TEST_F(TrayMenuTest, TheAboutDialogOpensModallyAndLeavesTheMainWindowAsItWas)
{
    KeepSavedColour(); // its runs end without the close
    struct Case {
        const char* name;
        bool hideFirst;
        std::function<void(TForm1&)> open;
    };
    const Case cases[] = {
        {"from the tray with the window shown", false, [](TForm1& f) { f.Oaplikaci1.UserClick(); }},
        {"from the tray with the window in the tray", true, [](TForm1& f) { f.Oaplikaci1.UserClick(); }},
        {"from the main window's button", false, [](TForm1& f) { f.BitBtn3.UserClick(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        if (c.hideFirst)
            Main().Obnovit1.UserClick();
        aboutSeen = false;
        CloseAboutDialogWhenOpen(!c.hideFirst);
        c.open(Main());
        EXPECT_TRUE(aboutSeen) << "the call returns only after the dialog was open and closed";
        EXPECT_FALSE(Form4->Visible());
        EXPECT_EQ(Main().Visible(), !c.hideFirst);
        EXPECT_EQ(Main().Obnovit1.Caption(), c.hideFirst ? "Obnovit" : "Minimalizovat");
        Stop();
    }
}

TEST_F(TrayMenuTest, ThePowerItemsRunTheirActionsAtOnce)
{
    struct Case {
        const char* name;
        std::function<vcl::TMenuItem&(TForm1&)> item;
        os::PowerRequest request;
        bool endsTheProgram; // the main window is closed first
    };
    const Case cases[] = {
        {"Vypnout počítač", [](TForm1& f) -> vcl::TMenuItem& { return f.Vypnoutpota1; }, os::PowerRequest::PowerOff, true},
        {"Restartovat počítač", [](TForm1& f) -> vcl::TMenuItem& { return f.Restartovatpota1; }, os::PowerRequest::Restart, true},
        {"Odhlásit uživatele", [](TForm1& f) -> vcl::TMenuItem& { return f.Odhlsituivatele1; }, os::PowerRequest::LogOff, true},
        {"Aktivovat úsporný režim", [](TForm1& f) -> vcl::TMenuItem& { return f.Aktivovatspornreim1; }, os::PowerRequest::Standby, false},
        {"Hybernace", [](TForm1& f) -> vcl::TMenuItem& { return f.Hybernace1; }, os::PowerRequest::Hibernate, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform.power.requests.clear();
        Start();
        c.item(Main()).UserClick();
        ASSERT_EQ(platform.power.requests.size(), 1u);
        EXPECT_EQ(platform.power.requests[0], c.request);
        EXPECT_EQ(Running(), !c.endsTheProgram);
        Stop();
    }
}

TEST_F(TrayMenuTest, CancellingFromTheMenuAsksAndDisarmsOnYes)
{
    KeepSavedColour(); // its runs end without the close
    struct Case {
        const char* name;
        int answer;
        bool disarmed;
    };
    const Case cases[] = {{"answered Ano", 6, true}, {"answered Ne", 7, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        ArmTimer(5, "Zrušená");
        ASSERT_TRUE(Main().Zruitalarm1.Visible()) << "arming shows the cancel item";
        EXPECT_EQ(Main().Obnovit1.Caption(), "Obnovit");
        ExpectBox("Zrušení alarmu", "Opravdu chcete zrušit alarm?", 0x24, c.answer);
        if (c.disarmed)
            ExpectBox("Zrušení alarmu", "Alarm byl zrušen.", 0x40);
        Main().Zruitalarm1.UserClick();
        EXPECT_EQ(Main().Record().Armed, !c.disarmed);
        EXPECT_EQ(Main().Zruitalarm1.Visible(), !c.disarmed);
        Advance(5min + 1s);
        EXPECT_EQ(Form3->Visible(), !c.disarmed) << "a cancelled alarm never fires; a kept one does";
        Stop();
    }
}

TEST_F(TrayMenuTest, KonecInTheMenuStoresTheAlarmAndTheNextStartRestoresIt)
{
    Start();
    const sysutils::TDateTime at = Now() + 2 * sysutils::OneHour;
    ArmClockAlarm(at, "Schůzka");
    Main().Konec1.UserClick();
    EXPECT_FALSE(Running()) << "the menu's Konec ends the program";
    EXPECT_TRUE(Hive().ReadBool("Alarm")) << "the armed alarm clock was stored";
    EXPECT_EQ(Hive().ReadString("Zprava"), "Schůzka");
    EXPECT_TRUE(std::filesystem::exists(os::PathFromUtf8(ProgramFolderFile("Color.dat")))) << "and the colour";

    Restart();
    EXPECT_TRUE(Main().Record().Armed) << "the next start arms it again";
    EXPECT_EQ(Main().Record().AlarmMessage, "Schůzka");
    EXPECT_NEAR(Main().Record().AlarmAt, at, sysutils::OneSecond);
}

TEST_F(TrayMenuTest, TheKonecButtonEndsAtOnceWithoutStoring)
{
    KeepSavedColour(); // its runs end without the close
    Start();
    const std::string colourBefore = ReadFile(ProgramFolderFile("Color.dat"));
    const sysutils::TDateTime at = Now() + 2 * sysutils::OneHour;
    ArmClockAlarm(at, "Uloženo při aktivaci");
    const std::string hiveAfterArming = ReadFile(HivePath());
    Main().ikona.ShowMainForm();
    Main().ComboBox4.UserPick(3); // another colour, stored as it is picked
    const std::string colourPicked = ReadFile(ProgramFolderFile("Color.dat"));
    EXPECT_NE(colourPicked, colourBefore);
    Main().BitBtn2.UserClick();
    EXPECT_FALSE(Running());
    EXPECT_EQ(ReadFile(HivePath()), hiveAfterArming) << "the close handler did not run: nothing more was stored";
    EXPECT_EQ(ReadFile(ProgramFolderFile("Color.dat")), colourPicked) << "and Color.dat keeps what the pick wrote";

    Restart();
    EXPECT_TRUE(Main().Record().Armed) << "the alarm, stored when it was armed, is kept as after a crash";
    EXPECT_NEAR(Main().Record().AlarmAt, at, sysutils::OneSecond);
}

TEST_F(TrayMenuTest, AFailedStoreOnTheMenusKonecIsReportedAndTheProgramGoesOn)
{
    Start();
    // Color.dat cannot be written where a folder of that name stands.
    std::filesystem::remove(os::PathFromUtf8(ProgramFolderFile("Color.dat")));
    std::filesystem::create_directories(os::PathFromUtf8(ProgramFolderFile("Color.dat")));
    headless::ExpectedBox box;
    box.caption = "Tavenor";
    box.flags = 0x10;
    platform.user.ExpectBox(box);
    Main().Konec1.UserClick();
    EXPECT_TRUE(Running()) << "Terminate is skipped when the close handler fails";
}

// Where the desktop has no tray, the window goes to the taskbar instead, so that it can always
// be brought back.
TEST_F(TrayMenuTest, WithoutATrayHidingMinimizesToTheTaskbarAndTheSystemsRestoreBringsItBack)
{
    platform.user.SetTrayAvailable(false);
    Start();
    struct Row {
        const char* name;
        std::function<void()> hide;
    };
    const Row rows[] = {
        {"arming", [this] { ArmTimer(30, "Čaj"); }},
        {"the minimize button", [this] { Main().UserMinimize(); }},
        {"the tray's first item", [this] { Main().Obnovit1.UserClick(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.hide();
        EXPECT_TRUE(Main().Visible()) << "the window is not hidden where nothing could show it again";
        EXPECT_EQ(Main().WindowState(), vcl::TWindowState::wsMinimized) << "it waits on the taskbar";
        EXPECT_TRUE(vcl::Application->Minimized());
        EXPECT_EQ(Main().Obnovit1.Caption(), "Obnovit");

        Main().UserRestore(); // its taskbar button
        EXPECT_EQ(Main().WindowState(), vcl::TWindowState::wsNormal);
        EXPECT_FALSE(vcl::Application->Minimized());
        EXPECT_EQ(Main().Obnovit1.Caption(), "Minimalizovat") << "the restore reaction ran";
        EXPECT_EQ(Main().Obnovit1.Bitmap().SourcePath(), GlyphFile("minimalizovat.bmp"));
    }
    EXPECT_TRUE(platform.user.ShownBoxes().empty());

    // A tray that has come meanwhile takes the window as usual.
    platform.user.SetTrayAvailable(true);
    Main().Obnovit1.UserClick();
    EXPECT_FALSE(Main().Visible()) << "hidden into the tray";
    Main().Obnovit1.UserClick();
    EXPECT_TRUE(Main().Visible());
    EXPECT_EQ(Main().WindowState(), vcl::TWindowState::wsNormal);
}

// A second start of the program in the session asks this copy for its window.
TEST_F(TrayMenuTest, ASecondStartBringsTheWindowBackFromTheTrayOrTheTaskbar)
{
    Start();
    ArmClockAlarm(Now() + 2 * sysutils::OneHour, "Budík");
    const AlarmRecord armed = Main().Record();
    ASSERT_FALSE(Main().Visible());

    vcl::Application->SecondStart();
    EXPECT_TRUE(Main().Visible()) << "out of the tray";
    EXPECT_FALSE(vcl::Application->Minimized());
    EXPECT_EQ(Main().Obnovit1.Caption(), "Minimalizovat") << "the first item offers to hide it again";
    EXPECT_EQ(Main().Obnovit1.Bitmap().SourcePath(), GlyphFile("minimalizovat.bmp"));
    EXPECT_TRUE(Main().Record().Armed) << "the alarm is untouched";
    EXPECT_EQ(Main().Record().AlarmAt, armed.AlarmAt);

    // Shown already, or minimized to the taskbar where there is no tray: it comes to the front.
    vcl::Application->SecondStart();
    EXPECT_TRUE(Main().Visible());
    platform.user.SetTrayAvailable(false);
    Main().UserMinimize();
    ASSERT_EQ(Main().WindowState(), vcl::TWindowState::wsMinimized);
    vcl::Application->SecondStart();
    EXPECT_EQ(Main().WindowState(), vcl::TWindowState::wsNormal);
    EXPECT_FALSE(vcl::Application->Minimized());
    EXPECT_EQ(Main().Obnovit1.Caption(), "Minimalizovat");
    EXPECT_TRUE(platform.user.ShownBoxes().empty());
}

} // namespace
} // namespace tavenor::testing
