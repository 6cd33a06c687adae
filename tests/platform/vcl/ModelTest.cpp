// The model classes on the headless backend: the semantics the program relies on.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "platform/headless/HeadlessPlatform.h"
#include "platform/sysutils/Exceptions.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/MessageBox.h"
#include "platform/vcl/StringList.h"
#include "platform/vcl/Timer.h"
#include "platform/vcl/UpDown.h"

namespace {

using namespace std::chrono_literals;

class ModelTest : public ::testing::Test {
protected:
    ModelTest()
    {
        headless::SetFailureHandler([](const std::string& message) { ADD_FAILURE() << message; });
        application.SetTitle("Tavenor");
        edit.SetParent(&form);
        spin.SetParent(&form);
        form.Loaded();
    }
    ~ModelTest() override { headless::SetFailureHandler(nullptr); }

    headless::HeadlessPlatform platform;
    vcl::TApplication application;
    vcl::TForm form{&application};
    vcl::TEdit edit{&form};
    vcl::TUpDown spin{&form};
    vcl::TTimer timer{&form};
};

TEST_F(ModelTest, ATimerHandlerWaitingInABoxSeesFurtherTicksOfTheSameTimer)
{
    int ticks = 0;
    int deepest = 0;
    int depth = 0;
    int answer = 0;
    timer.SetInterval(500);
    timer.SetOnTimer([&](vcl::TComponent*) {
        ++ticks;
        ++depth;
        deepest = std::max(deepest, depth);
        if (ticks == 1)
            answer = vcl::MessageBoxA(&form, "čekám", "Box", vcl::MB_YESNO | vcl::MB_ICONQUESTION);
        --depth;
    });
    platform.user.ExpectBox({"Box", "čekám", 0x24, vcl::IDYES, 3s, {}});

    platform.loop.AdvanceBy(500ms);

    EXPECT_EQ(answer, vcl::IDYES) << "the wait ends with the user's answer";
    EXPECT_EQ(ticks, 7) << "six more ticks came while the box was open for three seconds";
    EXPECT_EQ(deepest, 2) << "the ticks re-entered the handler that was waiting";
    platform.loop.AdvanceBy(500ms);
    EXPECT_EQ(ticks, 8) << "after the box the timer goes on as before";
}

TEST_F(ModelTest, TheFirstTickComesOneIntervalAfterEnablingAndSettingIntervalRestarts)
{
    int ticks = 0;
    timer.SetInterval(500);
    timer.SetOnTimer([&](vcl::TComponent*) { ++ticks; });
    platform.loop.AdvanceBy(400ms);
    timer.SetInterval(500); // restarts the countdown
    platform.loop.AdvanceBy(400ms);
    EXPECT_EQ(ticks, 0);
    platform.loop.AdvanceBy(100ms);
    EXPECT_EQ(ticks, 1);
}

// A scheduled timer: its ticks come at the delays its schedule gives, none while it gives none,
// one at once after TickSoon; a reschedule replaces the tick on its way rather than adding one.
TEST_F(ModelTest, AScheduledTimerTicksWhenItsScheduleSaysAndAReschedulePutsOneTickInPlaceOfTheOld)
{
    std::optional<std::chrono::milliseconds> wanted;
    std::vector<std::int64_t> at;
    timer.SetSchedule([&] { return wanted; });
    timer.SetOnTimer([&](vcl::TComponent*) { at.push_back(platform.loop.MonotonicNow().time_since_epoch().count()); });
    platform.loop.AdvanceBy(2s);
    EXPECT_TRUE(at.empty()) << "nothing wanted: no tick, not even one interval after enabling";

    timer.TickSoon();
    platform.loop.AdvanceBy(0ms);
    EXPECT_EQ(at, std::vector<std::int64_t>{2000}) << "TickSoon: at once";

    wanted = 300ms;
    const std::size_t before = platform.loop.Pending();
    for (int i = 0; i < 1000; ++i)
        timer.Reschedule();
    EXPECT_EQ(platform.loop.Pending(), before + 1) << "a thousand reschedules leave one tick on its way";
    platform.loop.AdvanceBy(700ms);
    EXPECT_EQ(at, (std::vector<std::int64_t>{2000, 2300, 2600})) << "then every 300 ms, as the schedule says";
    wanted.reset();
    timer.Reschedule();
    platform.loop.AdvanceBy(5s);
    EXPECT_EQ(at.size(), 3u) << "rescheduled with nothing wanted: the ticks stop";
}

TEST_F(ModelTest, OnChangeRunsReentrantlyAndTheInnerRunFinishesFirst)
{
    std::vector<std::string> seen;
    edit.OnChange = [&](vcl::TComponent*) {
        seen.push_back("enter " + edit.Text());
        if (edit.Text() == "30")
            edit.SetText("0");
        seen.push_back("leave " + edit.Text());
    };
    edit.SetText("30");
    EXPECT_EQ(seen, (std::vector<std::string>{"enter 30", "enter 0", "leave 0", "leave 0"}));
    edit.SetText("0");
    EXPECT_EQ(seen.size(), 4u) << "setting the text it already has raises no change";
}

TEST_F(ModelTest, BackspaceRemovesAWholeCzechLetter)
{
    edit.SetText("Šárka");
    edit.UserKeyPress('\b');
    edit.UserKeyPress('\b');
    edit.UserKeyPress('\b');
    edit.UserKeyPress('\b');
    EXPECT_EQ(edit.Text(), "Š");
    edit.UserKeyPress('\b');
    EXPECT_EQ(edit.Text(), "");
}

TEST_F(ModelTest, UpDownHoldsItsRangeWritesItsFieldAndRaisesItsEvents)
{
    std::vector<std::string> events;
    spin.SetMin(-1);
    spin.SetMax(24);
    spin.SetAssociate(&edit);
    spin.OnChanging = [&](vcl::TComponent*, bool& allow) { events.push_back("changing"); allow = true; };
    spin.OnClick = [&](vcl::TComponent*, vcl::TUDBtnType) { events.push_back("click " + edit.Text()); };
    edit.OnChange = [&](vcl::TComponent*) { events.push_back("change " + edit.Text()); };

    spin.SetPosition(99);
    EXPECT_EQ(spin.Position(), 24) << "a position outside the range is held at the nearer end";
    EXPECT_EQ(edit.Text(), "24");
    EXPECT_EQ(events, (std::vector<std::string>{"changing", "change 24"})) << "a program change raises OnChanging too";

    events.clear();
    spin.UserClickUp();
    EXPECT_EQ(spin.Position(), 24) << "the spin does not wrap by itself";
    spin.UserClickDown();
    EXPECT_EQ(events, (std::vector<std::string>{"changing", "click 24", "changing", "change 23", "click 23"}));

    edit.SetText("7");
    EXPECT_EQ(spin.Position(), 7) << "reading the position takes an integer in range from the field";
    edit.SetText("x");
    EXPECT_EQ(spin.Position(), 7) << "otherwise the last position";
    edit.SetText("500");
    EXPECT_EQ(spin.Position(), 7);
}

TEST_F(ModelTest, AFailureLeavingAHandlerGoesToTheDefaultReportAndTheLoopGoesOn)
{
    int ticks = 0;
    timer.SetInterval(500);
    timer.SetOnTimer([&](vcl::TComponent*) {
        ++ticks;
        if (ticks == 1)
            throw sysutils::EConvertError("'x' is not a valid integer value");
        if (ticks == 2)
            throw sysutils::EFOpenError("Cannot open file /a.dat.");
    });
    platform.user.ExpectBox({"Tavenor", "'x' is not a valid integer value.", 0x10, vcl::IDOK, 0ms, {}});
    platform.user.ExpectBox({"Tavenor", "Cannot open file /a.dat.", 0x10, vcl::IDOK, 0ms, {}});
    platform.loop.AdvanceBy(1500ms);
    EXPECT_EQ(ticks, 3);
    EXPECT_TRUE(platform.user.AllBoxesShown());
}

TEST_F(ModelTest, AModalFormEndsItsWaitWhenHidden)
{
    vcl::TForm dialog{&application};
    dialog.Loaded();
    platform.loop.At(2s, [&] { dialog.Hide(); });
    EXPECT_EQ(dialog.ShowModal(), vcl::mrNone) << "hiding ends the wait without a result";
    EXPECT_FALSE(dialog.Visible());
    platform.loop.At(1s, [&] { dialog.UserCloseBox(); });
    EXPECT_EQ(dialog.ShowModal(), vcl::mrCancel) << "the close box ends it with mrCancel";
}

struct LineCase {
    const char* name;
    std::string content;
    std::vector<std::string> lines;
};

class StringListLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(StringListLines, LoadFromFileSplitsByTheLineRules)
{
    const auto path = std::filesystem::temp_directory_path() / ("tavenor-lines-" + std::string(GetParam().name));
    std::ofstream(path, std::ios::binary) << GetParam().content;
    vcl::TStringList list;
    list.Add("old entry");
    list.LoadFromFile(path.string());
    EXPECT_EQ(list.Items(), GetParam().lines);
    std::filesystem::remove(path);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, StringListLines,
    ::testing::Values(LineCase{"crlf", "a\r\nb\r\n", {"a", "b"}},
                      LineCase{"lf", "a\nb\n", {"a", "b"}},
                      LineCase{"cr", "a\rb\r", {"a", "b"}},
                      LineCase{"noFinalEnd", "a\r\nb", {"a", "b"}},
                      LineCase{"emptyLineIsAnEntry", "a\r\n\r\nc\r\n", {"a", "", "c"}},
                      LineCase{"mixed", "a\rb\nc\r\nd", {"a", "b", "c", "d"}},
                      LineCase{"nulEndsTheText", std::string("a\r\nb\0c\r\nd", 9), {"a", "b"}},
                      LineCase{"emptyFile", "", {}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(StringListFiles, FailuresNameTheFullPath)
{
    vcl::TStringList list;
    try {
        list.LoadFromFile("/nonexistent/names.dat");
        FAIL() << "a missing file must fail";
    } catch (const sysutils::EFOpenError& failure) {
        EXPECT_STREQ(failure.what(), "Cannot open file /nonexistent/names.dat");
    }
    try {
        vcl::WriteTextFile("/nonexistent/Color.dat", "1");
        FAIL() << "a file in a missing folder cannot be created";
    } catch (const sysutils::EFCreateError& failure) {
        EXPECT_STREQ(failure.what(), "Cannot create file /nonexistent/Color.dat");
    }
}

TEST(StringListFiles, WriteTextFileWritesExactlyTheText)
{
    const auto path = std::filesystem::temp_directory_path() / "tavenor-exact.dat";
    vcl::WriteTextFile(path.string(), "15780518");
    std::string content;
    {
        // Closed before the file is removed: Windows removes no file that is open.
        std::ifstream in(path, std::ios::binary);
        content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    EXPECT_EQ(content, "15780518") << "no line end is added";
    std::filesystem::remove(path);
}

} // namespace
