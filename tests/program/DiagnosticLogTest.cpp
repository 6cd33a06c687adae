// The diagnostic log: off unless asked for; when on, one line per event of what the program asks
// of the system and what it answers, naming the alarm by its instant and never by its message.

#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "app/CommandLine.h"
#include "app/ScriptClient.h"
#include "platform/headless/FakeDiagnosticLog.h"
#include "platform/os/DiagnosticLog.h"
#include "platform/sysutils/Conversions.h"
#include "support/ProgramFixture.h"

namespace tavenor::testing {
namespace {

using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;

TEST(DiagnosticLogSwitch, IsTheOptionOrTheVariableAndTheOptionIsTakenOut)
{
    struct Row {
        const char* what;
        std::vector<std::string> arguments;
        const char* variable; // TAVENOR_DEBUG; nullptr: unset
        bool on;
        std::vector<std::string> left;
    };
    const Row rows[] = {
        {"neither", {"--stav"}, nullptr, false, {"--stav"}},
        {"the option, anywhere", {"--minutka", "5m", "--ladit"}, nullptr, true, {"--minutka", "5m"}},
        {"the variable", {"--stav"}, "1", true, {"--stav"}},
        {"the variable at another value", {}, "0", false, {}},
    };
    for (const Row& row : rows) {
        std::vector<std::string> arguments = row.arguments;
        EXPECT_EQ(os::TakeLogSwitch(arguments, row.variable), row.on) << row.what;
        EXPECT_EQ(arguments, row.left) << row.what;
    }
}

class DiagnosticLogTest : public ProgramFixture {
protected:
    ScriptRun Run(const std::vector<std::string>& arguments)
    {
        const CommandLine line = ParseCommandLine(arguments);
        return RunScriptRequest(line.verb, line.request, platform.scripts);
    }
};

// A power-off budík armed by a script, warned and fired: the log follows it through the holds,
// the wake, the notice and the power action, in order, and never holds the message.
TEST_F(DiagnosticLogTest, FollowsAnArmingItsWarningAndItsFiringWithoutTheMessage)
{
    SetClock(sysutils::StrToDate("22.12.2026") + 10 * sysutils::OneHour);
    headless::FakeDiagnosticLog log;
    Start();
    ASSERT_EQ(Run({"--budik", "10:30", "--akce", "vypnout", "--upozornit", "10m", "--zprava", "Tajná porada"}).status, 0);
    Advance(31min);

    std::string all;
    for (const std::string& line : log.lines)
        all += line + "\n";
    EXPECT_THAT(all, Not(HasSubstr("Tajná porada"))) << "the alarm's message never reaches the log";
    // In their order, each once at least.
    const std::vector<std::string> expected = {
        "alarm: armed by a script: budík vypnout at 22.12.2026 10:30:00, armed",
        "sleep: hold asked: Vypnutí počítače dne 22.12.2026 v 10:30:00",
        "wake: set asked for 22.12.2026 10:20:00, for the alarm at 22.12.2026 10:30:00",
        "wake: the system's answer: set",
        "login start: entry asked for",
        "warning: opened for the alarm at 22.12.2026 10:30:00",
        "notice: shown",
        "alarm: fired: budík vypnout at 22.12.2026 10:30:00, not armed",
        "sleep: let go",
        "wake: clear asked",
        "power: action 4",
        "store: stored at the close",
        "notice: withdrawn",
    };
    std::size_t from = 0;
    for (const std::string& wanted : expected) {
        const std::size_t at = all.find(wanted, from);
        ASSERT_NE(at, std::string::npos) << "the log says, after what came before: " << wanted << "\n" << all;
        from = at + wanted.size();
    }
}

TEST_F(DiagnosticLogTest, IsSilentWhenNotAskedFor)
{
    EXPECT_FALSE(os::Logging());
    Start();
    ASSERT_EQ(Run({"--minutka", "5m"}).status, 0);
    {
        headless::FakeDiagnosticLog log;
        EXPECT_TRUE(os::Logging());
    }
    EXPECT_FALSE(os::Logging()) << "the log is let go with its scope";
}

} // namespace
} // namespace tavenor::testing
