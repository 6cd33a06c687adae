// The background colour of the four windows: picked from the list, read from Color.dat at the
// first show, written back at each change and at the close.

#include <filesystem>

#include "platform/vcl/Application.h"
#include "ColourSupport.h"
#include "platform/os/Utf8Path.h"

namespace tavenor::testing {
namespace {

TEST_F(ColourTest, AFirstRunCreatesTheFileWithSkyBlueAndTheCloseWritesItAgain)
{
    ASSERT_FALSE(std::filesystem::exists(os::PathFromUtf8(ColourFile())));
    Start();
    ASSERT_TRUE(std::filesystem::is_regular_file(os::PathFromUtf8(ColourFile()))) << "the first show creates Color.dat";
    EXPECT_EQ(ReadFile(ColourFile()), "15780518") << "holding the colour the windows take, never empty";
    ExpectColours(vcl::clSkyBlue);
    EXPECT_EQ(Main().ComboBox4.ItemIndex(), 1) << "Modrá";
    Main().UserCloseBox();
    ASSERT_FALSE(Running());
    EXPECT_EQ(ReadFile(ColourFile()), "15780518") << "a signed decimal number and no line end";
}

TEST_F(ColourTest, PickingChangesTheColoursAndTheFileAtOnceAndTheCloseWritesThemAgain)
{
    Start();
    const struct {
        int item;
        vcl::TColor colour;
        const char* file;
    } picks[] = {{2, vcl::clScrollBar, "-2147483648"}, {3, vcl::clMoneyGreen, "12639424"},
                 {4, vcl::clInfoBk, "-2147483624"}, {0, vcl::clBtnFace, "-2147483633"}};
    for (const auto& pick : picks) {
        Main().ComboBox4.UserPick(pick.item);
        ExpectColours(pick.colour);
        EXPECT_EQ(ReadFile(ColourFile()), pick.file) << "the file follows the pick, as the close writes it";
    }
    Main().ComboBox4.UserPick(-1);
    ExpectColours(vcl::clBtnFace); // no item: the colour stays
    EXPECT_EQ(ReadFile(ColourFile()), "-2147483633");

    Main().ComboBox4.UserPick(0);
    Main().UserCloseBox();
    ASSERT_FALSE(Running());
    EXPECT_EQ(ReadFile(ColourFile()), "-2147483633");

    Restart();
    EXPECT_EQ(Main().ComboBox4.ItemIndex(), 0) << "Klasická is selected at the next start";
    ExpectColours(vcl::clBtnFace);
}

TEST_F(ColourTest, APickedColourOutlivesAnEndWithoutTheCloseAndLeavesTheShownMessageAlone)
{
    Start();
    Form3->Memo1.SetText("Porada v 10:00"); // the notice shows an alarm's message
    Main().ComboBox4.UserPick(3);
    EXPECT_EQ(Form3->Memo1.Text(), "Porada v 10:00") << "the message stays as it is";
    Restart(); // the display went: no close
    ExpectColours(vcl::clMoneyGreen);
    EXPECT_EQ(Main().ComboBox4.ItemIndex(), 3) << "Zelená is selected at the next start";
}

TEST_F(ColourTest, ANumberInTheFileColoursAllFourWindowsAndSelectsItsItem)
{
    const struct {
        const char* text;
        vcl::TColor colour;
        int item; // 1, Modrá, the design selection, when the colour is none of the five
    } cases[] = {
        {"255", vcl::clRed, 1},        {" 255", vcl::clRed, 1},           {"$FF", vcl::clRed, 1},
        {"0xFF", vcl::clRed, 1},       {"-2147483633", vcl::clBtnFace, 0}, {"15780518", vcl::clSkyBlue, 1},
        {"-2147483648", vcl::clScrollBar, 2}, {"12639424", vcl::clMoneyGreen, 3}, {"-2147483624", vcl::clInfoBk, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        WriteFile(ColourFile(), c.text);
        Start();
        ExpectColours(c.colour);
        EXPECT_EQ(Main().ComboBox4.ItemIndex(), c.item);
        EXPECT_EQ(Form3->Memo1.Text(), "") << "the memo is cleared after the load";
        EXPECT_EQ(Main().BitBtn2.Tag(), 0);
        Stop();
    }
}

TEST_F(ColourTest, TextThatIsNoNumberIsReportedAndTheDesignColoursStay)
{
    const struct {
        const char* file;
        const char* memo; // the file's text as the memo holds it: line ends become CR LF
    } cases[] = {
        {"15780518\r\n", "15780518\r\n"}, {"15780518\n", "15780518\r\n"}, {"modrá", "modrá"},
        {"12 ", "12 "},                   {"\r\n", "\r\n"},               {"1\r2", "1\r\n2"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        WriteFile(ColourFile(), c.file);
        ExpectError(std::string("'") + c.memo + "' is not a valid integer value.");
        Start();
        ExpectColours(vcl::clSkyBlue, vcl::clBtnFace);
        EXPECT_EQ(Form3->Memo1.Text(), c.memo) << "the memo keeps the file's text";
        EXPECT_NE(Main().BitBtn2.Tag(), 0) << "the first show is still pending";
        EXPECT_EQ(Main().Label15.Caption(), "Den obnovy samostatného českého státu, Nový rok")
            << "the steps after the colour wait";
        EXPECT_TRUE(Main().Visible());
        Stop();
    }
}

TEST_F(ColourTest, ATextTooLongForANumberIsQuotedByItsFirstFortyCharacters)
{
    const std::string forty(40, '7');
    const std::string czech = "čeština je krásná a tenhle text je delší než čtyřicet znaků";
    const struct {
        const char* what;
        std::string file;
        std::string quoted;
    } cases[] = {
        {"forty characters are quoted whole", std::string(40, 'x'), std::string(40, 'x')},
        {"one more is cut", forty + "x", forty + "…"},
        {"a megabyte of digits", std::string(1 << 20, '7'), forty + "…"},
        {"Czech letters count as one each", czech, "čeština je krásná a tenhle text je delší…"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(ColourFile(), c.file);
        ExpectError("'" + c.quoted + "' is not a valid integer value.");
        Start();
        ExpectColours(vcl::clSkyBlue, vcl::clBtnFace);
        EXPECT_LE(Form3->Memo1.Text().size(), 64u) << "no more of the file is read than a number could need";
        Stop();
    }
}

TEST_F(ColourTest, ALineEndAfterTheNumberIsRetriedAtEveryShowAndRepairedByTheClose)
{
    WriteFile(ColourFile(), "15780518\r\n");
    ExpectError("'15780518\r\n' is not a valid integer value.");
    Start();
    ExpectError("'15780518\r\n' is not a valid integer value.");
    HideAndShowAgain();
    EXPECT_NE(Main().BitBtn2.Tag(), 0);
    EXPECT_EQ(ReadFile(ColourFile()), "15780518\r\n") << "a show never writes the file";

    Main().UserCloseBox();
    ASSERT_FALSE(Running());
    EXPECT_EQ(ReadFile(ColourFile()), "15780518");
    Restart();
    EXPECT_EQ(Main().BitBtn2.Tag(), 0) << "the repaired file loads without a report";
    ExpectColours(vcl::clSkyBlue);
}

TEST_F(ColourTest, AFileFixedBeforeTheNextShowIsTakenThen)
{
    WriteFile(ColourFile(), "červená");
    ExpectError("'červená' is not a valid integer value.");
    Start();
    WriteFile(ColourFile(), "255");
    HideAndShowAgain();
    EXPECT_EQ(Main().BitBtn2.Tag(), 0);
    ExpectColours(vcl::clRed);
    EXPECT_EQ(Main().ComboBox4.ItemIndex(), 1);
    EXPECT_EQ(Main().ActiveControl(), &Main().Edit1);
}

TEST_F(ColourTest, AColourFileThatCannotBeWrittenStopsTheClose)
{
    // Root writes anywhere; a folder in the file's place stops it all the same.
    std::filesystem::create_directory(os::PathFromUtf8(ColourFile()));
    Start();
    ExpectColours(vcl::clSkyBlue); // the failed creation is not reported
    Main().ComboBox4.UserPick(3);

    ExpectError("Cannot create file " + ColourFile() + ".");
    Main().UserCloseBox();
    EXPECT_TRUE(Running()) << "the program does not end";
    EXPECT_TRUE(Main().Visible()) << "the window stays";
    EXPECT_FALSE(Hive().ReadBool("Alarm")) << "the alarm was stored before the colour failed";

    ExpectError("Cannot create file " + ColourFile() + ".");
    Main().Konec1.UserClick();
    EXPECT_TRUE(Running()) << "the tray's Konec does not end the program either";

    std::filesystem::remove(os::PathFromUtf8(ColourFile()));
    Main().UserCloseBox();
    EXPECT_FALSE(Running());
    EXPECT_EQ(ReadFile(ColourFile()), "12639424");
}

TEST_F(ColourTest, APowerActionWhoseCloseFailsAtTheColourRequestsNothing)
{
    std::filesystem::create_directory(os::PathFromUtf8(ColourFile()));
    Start();
    ExpectError("Cannot create file " + ColourFile() + ".");
    Main().Vypnoutpota1.UserClick(); // power off closes the main window first
    EXPECT_TRUE(platform.power.requests.empty()) << "the steps after the failed close do not run";
    EXPECT_TRUE(Running());
    EXPECT_TRUE(Main().Visible());
}

TEST_F(ColourTest, AFirstRunEndedWithoutTheCloseLeavesAFileTheNextStartReads)
{
    Start();
    Main().BitBtn2.UserClick();
    ASSERT_FALSE(Running());
    EXPECT_EQ(ReadFile(ColourFile()), "15780518") << "the button stores nothing; the file holds what the first show wrote";
    EXPECT_FALSE(Hive().ValueExists("Alarm"));

    Restart(); // no box: the file is no damage
    ExpectColours(vcl::clSkyBlue);
    EXPECT_EQ(Main().BitBtn2.Tag(), 0) << "the first show completed";
    Main().UserCloseBox();
    EXPECT_EQ(ReadFile(ColourFile()), "15780518");
}

TEST_F(ColourTest, AnEmptyFileFromElsewhereIsStillReportedAndRepairedByTheClose)
{
    // An empty Color.dat that this program did not leave (an older version's first run, a tool).
    WriteFile(ColourFile(), "");
    ExpectError("'' is not a valid integer value.");
    Start();
    ExpectColours(vcl::clSkyBlue, vcl::clBtnFace);
    EXPECT_NE(Main().BitBtn2.Tag(), 0) << "the first show waits for the next show";
    Main().UserCloseBox();
    EXPECT_EQ(ReadFile(ColourFile()), "15780518") << "the close writes the colour";
}

} // namespace
} // namespace tavenor::testing
