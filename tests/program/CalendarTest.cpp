// The date line and the name-day line: the tables by themselves, and the program showing them
// from names.dat at the first show and at every tick.

#include "app/TrayHint.h"
#include "calendar/NameDays.h"
#include "platform/sysutils/Conversions.h"
#include "platform/vcl/Application.h"
#include "SavedStateSupport.h"

namespace tavenor::testing {
namespace {

using sysutils::EncodeDate;
using sysutils::OneHour;

// Entry i holds "line" followed by i + 1, so a text such as "line129" in an expectation tells
// which entry was looked up: index 128. A smaller count gives a list that ends early, which the
// out-of-range checks use.
vcl::TStringList NumberedList(int count = 366)
{
    vcl::TStringList list;
    list.SetText(NumberedNamesDat("\r\n", true, count));
    return list;
}

// The table keeps the 1-based line numbers an editor would show for names.dat, while the function
// returns a 0-based index, so the loop compares with line - 1.
struct IndexCase {
    const char* name;
    int day, month;
    int line; // 1-based line of names.dat
};

TEST(NameDayIndexTest, EveryMonthStartsAtItsLineOfALeapYear)
{
    const IndexCase cases[] = {
        {"1 January is line 1", 1, 1, 1},       {"31 January is line 31", 31, 1, 31},
        {"1 February is line 32", 1, 2, 32},    {"29 February is line 60", 29, 2, 60},
        {"1 March is line 61", 1, 3, 61},       {"1 April is line 92", 1, 4, 92},
        {"1 May is line 122", 1, 5, 122},       {"8 May is line 129", 8, 5, 129},
        {"1 June is line 153", 1, 6, 153},      {"1 July is line 183", 1, 7, 183},
        {"1 August is line 214", 1, 8, 214},    {"1 September is line 245", 1, 9, 245},
        {"1 October is line 275", 1, 10, 275},  {"1 November is line 306", 1, 11, 306},
        {"1 December is line 336", 1, 12, 336}, {"31 December is line 366", 31, 12, 366},
    };
    for (const IndexCase& c : cases)
        EXPECT_EQ(NameDayIndex(c.day, c.month), c.line - 1) << c.name;
    // 31 days of January plus 31 minus 1 gives 61, the same entry as 2 March. Callers have to pass
    // a real date, because an impossible day lands silently on a neighbouring month.
    EXPECT_EQ(NameDayIndex(31, 2), 61) << "the day is not checked against the month";
    EXPECT_EQ(NameDayIndex(1, 13), -1) << "a month the calendar has not is no entry at all";
    EXPECT_EQ(NameDayIndex(1, 0), -1) << "a month the calendar has not is no entry at all";
}

// The two texts differ in only four rows, where the first show leaves out "Dnes je"; a change to
// one form must not be copied into the other.
struct FixedCase {
    const char* name;
    int day, month;
    const char* tick;
    const char* firstShow;
};

TEST(NameDayTextTest, TheNineHolidaysHaveTheirFixedTextsInBothForms)
{
    const FixedCase cases[] = {
        {"New Year", 1, 1, "Dnes je Nový rok", "Dnes je Nový rok"},
        {"Epiphany", 6, 1, "Svátek mají Tři králové", "Svátek mají Tři králové"},
        {"Labour Day", 1, 5, "Dnes je Svátek práce", "Dnes je Svátek práce"},
        {"6 May", 6, 5, "Dnes je Den osvobození", "Den osvobození"},
        {"5 July", 5, 7, "Dnes je Den slovanských věrozvěstů Cyrila a Metoděje",
         "Den slovanských věrozvěstů Cyrila a Metoděje"},
        {"6 July", 6, 7, "Dnes je Den upálení mistra Jana Husa", "Den upálení mistra Jana Husa"},
        {"28 October", 28, 10, "Dnes je Den vzniku samostatného československého státu",
         "Den vzniku samostatného československého státu"},
        {"2 November", 2, 11, "Dnes je Památka zesnulých", "Dnes je Památka zesnulých"},
        {"Christmas Day", 25, 12, "Dnes je Boží hod vánoční", "Dnes je Boží hod vánoční"},
    };
    const vcl::TStringList names = NumberedList();
    // The empty list shows that a holiday is recognised before any lookup: a version that read the
    // entry first would find nothing here and lose the text.
    const vcl::TStringList none;
    for (const FixedCase& c : cases) {
        EXPECT_EQ(NameDayText(c.day, c.month, NameDayForm::Tick, names), c.tick) << c.name;
        EXPECT_EQ(NameDayText(c.day, c.month, NameDayForm::FirstShow, names), c.firstShow) << c.name;
        EXPECT_EQ(NameDayText(c.day, c.month, NameDayForm::Tick, none), c.tick)
            << c.name << ": a fixed text needs no list";
    }
}

TEST(NameDayTextTest, OtherDaysTakeTheirLineAfterSvatekMa)
{
    const vcl::TStringList names = NumberedList();
    // 31 + 29 + 31 + 30 + 8 = 129. The fixed text in May belongs to the 6th, so the 8th goes
    // through the list in both forms.
    EXPECT_EQ(NameDayText(8, 5, NameDayForm::Tick, names), "Svátek má line129") << "8 May is not the holiday";
    EXPECT_EQ(NameDayText(8, 5, NameDayForm::FirstShow, names), "Svátek má line129");
    EXPECT_EQ(NameDayText(29, 2, NameDayForm::Tick, names), "Svátek má line60");
    EXPECT_EQ(NameDayText(1, 3, NameDayForm::Tick, names), "Svátek má line61");
    EXPECT_EQ(NameDayText(31, 12, NameDayForm::Tick, names), "Svátek má line366");

    // Three lines, the middle one empty, and 2 January is index 1. An entry that exists but is
    // empty keeps the prefix with its trailing blank, unlike an entry that is absent, which gives
    // an entirely empty text.
    vcl::TStringList withEmpty;
    withEmpty.SetText("a\r\n\r\nc\r\n");
    EXPECT_EQ(NameDayText(2, 1, NameDayForm::Tick, withEmpty), "Svátek má ") << "an empty line is an empty name";

    const vcl::TStringList shortList = NumberedList(100);
    EXPECT_EQ(NameDayText(31, 12, NameDayForm::Tick, shortList), "") << "a day the list lacks shows nothing";
    EXPECT_EQ(NameDayText(9, 4, NameDayForm::Tick, shortList), "Svátek má line100") << "the last line is there";
    EXPECT_EQ(NameDayText(10, 4, NameDayForm::Tick, shortList), "") << "one past the last line";
}

TEST(DateLineTest, EachWeekdayPutsItsNameAndTwoBlanksBeforeTheDate)
{
    // 27.12.2026 is a Sunday.
    const char* expected[7] = {
        "neděle  27.12.2026", "pondělí  28.12.2026", "úterý  29.12.2026", "středa  30.12.2026",
        "čtvrtek  31.12.2026", "pátek  1.1.2027", "sobota  2.1.2027",
    };
    // Seven days in a row cover each weekday once and also cross the year end. The fraction is
    // 23:59:59, so rounding the instant to the nearest day would show the following date or
    // weekday.
    for (int offset = 0; offset < 7; ++offset) {
        // Just before midnight: weekday and date come from the same instant.
        const sysutils::TDateTime instant = EncodeDate(2026, 12, 27) + offset + 86399.0 / 86400;
        EXPECT_EQ(DateLine(instant), expected[offset]);
    }
    // 0 and 8 lie just outside the seven weekday numbers; they yield an empty prefix instead of
    // reading past the names.
    EXPECT_EQ(WeekdayPrefix(0), "");
    EXPECT_EQ(WeekdayPrefix(8), "");
}

class CalendarTest : public SavedStateTest {
protected:
    // Starts the program on a names.dat with the given content. The flag is cleared so that the
    // fixture does not supply its own file, and both file and clock must be in place before Start,
    // because the first show already reads them.
    void StartWithNames(const std::string& content, sysutils::TDateTime at)
    {
        withNamesDat = false;
        WriteFile(ProgramFolderFile("names.dat"), content);
        SetClock(at);
        Start();
    }
};

TEST_F(CalendarTest, ATickShowsTheDayOfALeapYearLineInLeapAndCommonYears)
{
    KeepSavedColour(); // its runs end without the close
    // 28.2.2027, 23:59:59, a common year: the next day is 1 March and shows line 61, never line 60.
    StartWithNames(NumberedNamesDat("\r\n"), EncodeDate(2027, 2, 28) + 86399.0 / 86400);
    EXPECT_EQ(Main().Label15.Caption(), "Svátek má line59") << "the first show";
    Advance(500ms);
    EXPECT_EQ(Main().Label15.Caption(), "Svátek má line59");
    Advance(1s);
    EXPECT_EQ(Main().Label2.Caption(), "pondělí  1.3.2027");
    EXPECT_EQ(Main().Label15.Caption(), "Svátek má line61") << "1 March in a common year";

    // Setting the clock is not enough to change the captions here: the day is worked out again at
    // a tick, hence the 500 ms after every new date.
    Restart();
    SetClock(EncodeDate(2028, 2, 29) + 12 * OneHour);
    Advance(500ms);
    EXPECT_EQ(Main().Label15.Caption(), "Svátek má line60") << "29 February of a leap year";
    SetClock(EncodeDate(2028, 3, 1) + 12 * OneHour);
    Advance(500ms);
    EXPECT_EQ(Main().Label15.Caption(), "Svátek má line61") << "1 March in a leap year";
    SetClock(EncodeDate(2028, 12, 31) + 12 * OneHour);
    Advance(500ms);
    EXPECT_EQ(Main().Label15.Caption(), "Svátek má line366") << "31 December";
}

TEST_F(CalendarTest, FourHolidaysLoseDnesJeOnlyUntilTheFirstTick)
{
    KeepSavedColour(); // its runs end without the close
    struct Case {
        int day, month;
        const char* firstShow;
        const char* tick;
    } const cases[] = {
        {6, 5, "Den osvobození", "Dnes je Den osvobození"},
        {5, 7, "Den slovanských věrozvěstů Cyrila a Metoděje", "Dnes je Den slovanských věrozvěstů Cyrila a Metoděje"},
        {6, 7, "Den upálení mistra Jana Husa", "Dnes je Den upálení mistra Jana Husa"},
        {28, 10, "Den vzniku samostatného československého státu",
         "Dnes je Den vzniku samostatného československého státu"},
    };
    // Every case needs its own start, since the short form belongs to the first show and the next
    // tick overwrites it. The clock is set beforehand so that this show already falls on the
    // holiday.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.day) + "." + std::to_string(c.month) + ".");
        SetClock(EncodeDate(2027, c.month, c.day) + 9 * OneHour);
        Start();
        EXPECT_EQ(Main().Label15.Caption(), c.firstShow) << "the first show writes its own form";
        Advance(500ms);
        EXPECT_EQ(Main().Label15.Caption(), c.tick) << "the first tick, 500 ms later, writes the tick form";
        Stop();
    }
}

TEST_F(CalendarTest, TheRealNamesDatIsDecodedFromWindows1250)
{
    SetClock(EncodeDate(2027, 5, 8) + 9 * OneHour);
    Start();
    // An assertion rather than an expectation, because the names below are found by position and
    // would mean nothing in a list of another length.
    ASSERT_EQ(Main().ListBox1.Items().Count(), 366);
    // The accented letters match only if the bytes of the file were converted on loading.
    // "Silvestr" further down is plain ASCII, so it checks the last position and not the decoding.
    EXPECT_EQ(Main().Label15.Caption(), "Svátek má Den vítězství");
    Advance(500ms);
    EXPECT_EQ(Main().Label15.Caption(), "Svátek má Den vítězství");
    SetClock(EncodeDate(2028, 2, 29) + 9 * OneHour);
    Advance(500ms);
    EXPECT_EQ(Main().Label15.Caption(), "Svátek má Horymír");
    SetClock(EncodeDate(2027, 3, 1) + 9 * OneHour);
    Advance(500ms);
    EXPECT_EQ(Main().Label15.Caption(), "Svátek má Bedřich");
    SetClock(EncodeDate(2027, 12, 31) + 9 * OneHour);
    Advance(500ms);
    EXPECT_EQ(Main().Label15.Caption(), "Svátek má Silvestr");
    // The clock goes back by a year here; the tick takes the date from the present time and keeps
    // nothing from the later day.
    SetClock(EncodeDate(2026, 12, 27) + 9 * OneHour);
    Advance(500ms);
    EXPECT_EQ(Main().Label2.Caption(), "neděle  27.12.2026") << "a Sunday";
}

TEST_F(CalendarTest, EveryKindOfLineEndGivesTheSameEntries)
{
    KeepSavedColour(); // its runs end without the close
    const std::vector<std::string> expected = NumberedList().Items();
    // The mixed content replaces the first three lines with ones ended by LF, CR and CR LF. The
    // substr skips their 21 characters in the uniform text, so the remaining 363 lines follow
    // unchanged.
    const struct {
        const char* name;
        std::string content;
    } files[] = {
        {"CR LF", NumberedNamesDat("\r\n")},
        {"LF only", NumberedNamesDat("\n")},
        {"CR only", NumberedNamesDat("\r")},
        {"no line end after the last line", NumberedNamesDat("\r\n", false)},
        {"mixed", "line1\nline2\rline3\r\n" + NumberedNamesDat("\r\n").substr(std::string("line1\r\nline2\r\nline3\r\n").size())},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        StartWithNames(file.content, EncodeDate(2027, 1, 3) + 9 * OneHour);
        // Comparing whole lists catches a CR LF taken as two line ends, which would put empty
        // entries in between, as well as a last line dropped for want of a line end.
        EXPECT_EQ(Main().ListBox1.Items().Items(), expected) << "366 entries, no empty 367th";
        EXPECT_EQ(Main().Label15.Caption(), "Svátek má line3");
        Stop();
    }
}

TEST_F(CalendarTest, AnEmptyLineIsANameDayOfNobody)
{
    std::string content = NumberedNamesDat("\r\n");
    const std::string line3 = "line3\r\n";
    // Only the name goes and its line end stays. Removing the whole line would leave 365 entries
    // and move every later name forward by one day.
    content.replace(content.find(line3), line3.size(), "\r\n");
    StartWithNames(content, EncodeDate(2027, 1, 3) + 9 * OneHour);
    EXPECT_EQ(Main().Label15.Caption(), "Svátek má ");
    Advance(500ms);
    EXPECT_EQ(Main().Label15.Caption(), "Svátek má ");
    EXPECT_EQ(Main().ListBox1.Items().Count(), 366);
}

TEST_F(CalendarTest, ANulCharacterEndsTheNameDayFile)
{
    std::string content = NumberedNamesDat("\r\n");
    content.insert(content.find("line101"), std::string(1, '\0'));
    StartWithNames(content, EncodeDate(2027, 4, 9) + 9 * OneHour);
    EXPECT_EQ(Main().ListBox1.Items().Count(), 100);
    EXPECT_EQ(Main().Label15.Caption(), "Svátek má line100");
    SetClock(EncodeDate(2027, 4, 10) + 9 * OneHour);
    Advance(500ms);
    EXPECT_EQ(Main().Label15.Caption(), "");
}

TEST_F(CalendarTest, AShortNamesDatStopsNeitherTheFirstShowNorTheTick)
{
    // 100 lines: 31 December has none. The line stays empty, and everything else goes on.
    StartWithNames(NumberedNamesDat("\r\n", true, 100), EncodeDate(2026, 12, 31) + 9 * OneHour);
    EXPECT_EQ(Main().Label15.Caption(), "");
    // The tag is nonzero while the first show is still to be done and becomes 0 when its sequence
    // has run through, so it tells a finished show from one broken off halfway.
    EXPECT_EQ(Main().BitBtn2.Tag(), 0) << "the first show completed";
    EXPECT_EQ(Main().ActiveControl(), &Main().Edit1);
    EXPECT_EQ(Main().Colour(), vcl::clSkyBlue) << "the colour step after it ran";

    ArmTimer(1, "Čas!");
    // Half a second in, the alarm is still counting down and the hint differs from the bare
    // product text; after 60 more seconds it has fired. Both happen on a day without an entry.
    Advance(500ms);
    EXPECT_EQ(Main().Label15.Caption(), "");
    EXPECT_NE(Main().ikona.Hint(), ProductText) << "the tick went on to the hint";
    Advance(60s);
    EXPECT_FALSE(Main().Record().Armed) << "the tick went on to fire the alarm";
    EXPECT_TRUE(Form3->Visible());
    EXPECT_EQ(Form3->Memo1.Text(), "Čas!");
}

TEST_F(CalendarTest, AMissingNamesDatIsReportedAndTheFirstShowRetriesAtTheNextShow)
{
    withNamesDat = false;
    SetClock(EncodeDate(2027, 5, 8) + 9 * OneHour);
    // The expected error is registered before Start because the first show, which runs within it,
    // is what tries to open the file.
    ExpectError("Cannot open file " + ProgramFolderFile("names.dat") + ".");
    Start();
    EXPECT_TRUE(Main().Visible()) << "the window still shows";
    EXPECT_NE(Main().BitBtn2.Tag(), 0) << "the first show is still pending";
    EXPECT_EQ(Main().Label15.Caption(), "Den obnovy samostatného českého státu, Nový rok") << "the design text stays";
    Advance(500ms);
    // With nothing loaded the list has no entries, so index 128 for 8 May is out of range and the
    // tick replaces the design text with an empty one.
    EXPECT_EQ(Main().Label15.Caption(), "") << "the tick finds no entry and shows nothing";
    EXPECT_EQ(Main().Label1.Caption(), "9:00:00") << "the clock still ticks";

    // Still missing at the next show: reported again.
    ExpectError("Cannot open file " + ProgramFolderFile("names.dat") + ".");
    HideAndShowAgain();
    EXPECT_NE(Main().BitBtn2.Tag(), 0);

    // Writing the file changes nothing by itself; the pending first show picks it up when the
    // window is shown again. No error is announced this time, as the load is to succeed.
    WriteFile(ProgramFolderFile("names.dat"), NumberedNamesDat("\r\n"));
    HideAndShowAgain();
    EXPECT_EQ(Main().BitBtn2.Tag(), 0) << "the sequence ran to its end this time";
    EXPECT_EQ(Main().Label15.Caption(), "Svátek má line129");
    EXPECT_EQ(Main().ActiveControl(), &Main().Edit1);
}

} // namespace
} // namespace tavenor::testing
