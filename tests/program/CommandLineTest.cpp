// The arguments of a start, read in the GNU manner: the answers of "--help" and "--version", the
// requests that go to the running copy with their values as given, and the faults that make a
// command line wrong (exit status 2, nothing asked). The values' effect on arming is
// ScriptRequestTest's.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace tavenor::testing {
namespace {

using Kind = CommandLine::Kind;

const std::vector<std::string> QtOptions = {"-platform", "-session"};

std::string Describe(const os::ScriptMap& map)
{
    std::string text;
    for (const auto& [key, value] : map)
        text += key + "=" + std::get<std::string>(value) + ";";
    return text;
}

TEST(CommandLineTest, AnswersStartsAndRequests)
{
    struct Row {
        const char* name;
        std::vector<std::string> arguments;
        Kind kind;
        const char* answerStart = ""; // Answer: how its text begins
        os::ScriptVerb verb = os::ScriptVerb::Status;
        os::ScriptMap request = {};
    };
    using V = os::ScriptVerb;
    const Row rows[] = {
        {"no arguments start the program", {}, Kind::Start},
        {"--v-liste starts it in the tray", {"--v-liste"}, Kind::Start},
        {"--help", {"--help"}, Kind::Answer, "Použití: tavenor [--budik ČAS"},
        {"-h is --help", {"-h"}, Kind::Answer, "Použití:"},
        {"--version", {"--version"}, Kind::Answer, "Tavenor 1.0\n"},
        {"-V is --version", {"-V"}, Kind::Answer, "Tavenor 1.0\n"},
        {"the first answer wins", {"--version", "--help"}, Kind::Answer, "Tavenor 1.0\n"},
        {"a bundle answers by its first letter", {"-hV"}, Kind::Answer, "Použití:"},
        {"help after a request", {"--stav", "--help"}, Kind::Answer, "Použití:"},
        {"--stav", {"--stav"}, Kind::Request, "", V::Status},
        {"--zrusit", {"--zrusit"}, Kind::Request, "", V::Cancel},
        {"a budík with its value after a blank", {"--budik", "7:30"}, Kind::Request, "", V::Arm, {{"budik", "7:30"}}},
        {"values after =, a message that is empty",
         {"--minutka=0:05", "--zprava="}, Kind::Request, "", V::Arm, {{"minutka", "0:05"}, {"zprava", ""}}},
        {"a value may begin with a dash",
         {"--minutka", "5m", "--zprava", "-pozor-"}, Kind::Request, "", V::Arm, {{"minutka", "5m"}, {"zprava", "-pozor-"}}},
        {"every arming option",
         {"--budik", "6:00:30", "--datum", "1.1.2027", "--akce", "vypnout", "--upozornit", "5m", "--zvuk", "/a.mp3",
          "--zvuk-upozorneni", "/b.wav", "--zprava", "Vstávat"},
         Kind::Request, "", V::Arm,
         {{"budik", "6:00:30"}, {"datum", "1.1.2027"}, {"akce", "vypnout"}, {"upozornit", "5m"}, {"zvuk", "/a.mp3"},
          {"zvuk-upozorneni", "/b.wav"}, {"zprava", "Vstávat"}}},
        {"the last of a repeated value counts",
         {"--minutka", "1m", "--minutka", "2m"}, Kind::Request, "", V::Arm, {{"minutka", "2m"}}},
        {"options after -- are not there", {"--stav", "--"}, Kind::Request, "", V::Status},
        {"the toolkit's options are left to it", {"-session", "1_2", "-platform=xcb"}, Kind::Start},
        {"the toolkit's options beside a request", {"-platform", "xcb", "--stav"}, Kind::Request, "", V::Status},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CommandLine line = ParseCommandLine(row.arguments, QtOptions);
        ASSERT_EQ(line.kind, row.kind) << line.text;
        EXPECT_EQ(line.start, row.arguments == std::vector<std::string>{"--v-liste"} ? StartMode::InTray : StartMode::Window);
        if (row.kind == Kind::Answer) {
            EXPECT_EQ(line.text.rfind(row.answerStart, 0), 0u) << line.text;
            EXPECT_EQ(line.text.back(), '\n') << "whole lines on standard output";
        }
        if (row.kind == Kind::Request) {
            EXPECT_EQ(line.verb, row.verb);
            EXPECT_EQ(Describe(line.request), Describe(row.request)) << "the values go as given";
        }
    }
}

TEST(CommandLineTest, WrongCommandLinesSayWhatIsWrong)
{
    struct Row {
        std::vector<std::string> arguments;
        const char* fault;
    };
    const Row rows[] = {
        {{"-x"}, "neznámá volba „-x“"},
        {{"--verbose"}, "neznámá volba „--verbose“"},
        {{"--helpme"}, "neznámá volba „--helpme“"},
        {{"--version=2"}, "volba „--version“ nemá hodnotu"},
        {{"--zrusit=ano"}, "volba „--zrusit“ nemá hodnotu"},
        {{"soubor.txt"}, "nadbytečný argument „soubor.txt“"},
        {{"--", "--help"}, "nadbytečný argument „--help“"},
        {{"-"}, "nadbytečný argument „-“"},
        {{"--minutka", "5m", "navíc"}, "nadbytečný argument „navíc“"},
        {{"--zprava"}, "volba „--zprava“ vyžaduje hodnotu"},
        {{"--minutka", "5m", "--zvuk"}, "volba „--zvuk“ vyžaduje hodnotu"},
        {{"-platform"}, "volba „-platform“ vyžaduje hodnotu"},
        {{"--verbose", "--help"}, "neznámá volba „--verbose“"},
        {{"--budik", "7:00", "--minutka", "5m"}, "--budik a --minutka nelze zadat zároveň"},
        {{"--zrusit", "--stav"}, "--zrusit a --stav nelze zadat zároveň"},
        {{"--stav", "--minutka", "5m"}, "--stav nelze spojit s volbami alarmu"},
        {{"--v-liste", "--stav"}, "--v-liste nelze spojit s jinými volbami"},
        {{"--minutka", "5m", "--v-liste"}, "--v-liste nelze spojit s jinými volbami"},
        {{"--akce", "vypnout", "--zrusit"}, "--zrusit nelze spojit s volbami alarmu"},
        {{"--akce", "vypnout"}, "chybí --budik ČAS nebo --minutka TRVÁNÍ"},
        {{"--datum", "1.1.2027", "--minutka", "5m"}, "--datum patří jen k --budik"},
        {{"--minutka", "90"}, "neplatné trvání „90“ u --minutka"},
        {{"--minutka", "1,5h"}, "neplatné trvání „1,5h“"},
        {{"--minutka", "1:2:3:4"}, "neplatné trvání „1:2:3:4“"},
        {{"--minutka", "-5m"}, "neplatné trvání „-5m“"},
        {{"--budik", "7"}, "neplatný čas „7“ u --budik"},
        {{"--budik", "7:300"}, "neplatný čas „7:300“"},
        {{"--budik", "7:30", "--datum", "1.1.27"}, "neplatné datum „1.1.27“ u --datum"},
        {{"--budik", "7:30", "--datum", "2027-01-01"}, "neplatné datum „2027-01-01“"},
        {{"--minutka", "5m", "--akce", "spat"}, "neznámá akce „spat“"},
        {{"--minutka", "5m", "--upozornit", "5x"}, "neplatný čas upozornění „5x“ u --upozornit"},
        {{"--minutka", "5m", "--upozornit", "m"}, "neplatný čas upozornění „m“"},
        {{"--minutka", "5m", "--zvuk="}, "--zvuk potřebuje název souboru"},
        // A value of megabytes is quoted by its first 40 characters, not echoed whole.
        {{"--minutka", std::string(10'000'000, '9')}, "neplatné trvání „9999999999999999999999999999999999999999…“ u --minutka"},
        {{"--minutka", "5m", "--akce", "žžžžžžžžžžžžžžžžžžžžžžžžžžžžžžžžžžžžžžžžžžžž"},
         "neznámá akce „žžžžžžžžžžžžžžžžžžžžžžžžžžžžžžžžžžžžžžžž…“"},
        {{"--minutka", "5m", "--akce", "žžžžžžžžžžžžžžžžžžžžžžžžžžžžžžžžžžžžžžžž"},
         "neznámá akce „žžžžžžžžžžžžžžžžžžžžžžžžžžžžžžžžžžžžžžžž“"},
        {{"--" + std::string(1'000'000, 'x')}, "neznámá volba „--xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx…“"},
    };
    for (const Row& row : rows) {
        std::string shown;
        for (const std::string& argument : row.arguments)
            shown += argument + " ";
        SCOPED_TRACE(shown);
        const CommandLine line = ParseCommandLine(row.arguments, QtOptions);
        ASSERT_EQ(line.kind, Kind::Wrong) << "nothing is started or asked";
        EXPECT_EQ(line.text.rfind(row.fault, 0), 0u) << line.text.substr(0, 200);
        EXPECT_LT(line.text.size(), 300u) << "a fault is a line, whatever the length of the value it quotes";
        EXPECT_TRUE(line.request.empty());
    }
    const std::string printed = WrongCommandLineText("neznámá volba „-x“");
    EXPECT_EQ(printed.rfind("tavenor: neznámá volba „-x“\nPoužití: tavenor ", 0), 0u)
        << "the program's name, the fault, then the usage: " << printed;
    EXPECT_EQ(printed.back(), '\n');
    EXPECT_EQ(WrongUsageStatus, 2);
}

// Whether a line of the page sets `option` in bold (".B", ".BI", ".BR"), as an entry does.
bool HasEntryLine(const std::string& page, const std::string& option)
{
    std::size_t start = 0;
    while (start < page.size()) {
        const std::size_t end = std::min(page.find('\n', start), page.size());
        const std::string line = page.substr(start, end - start);
        if (line.rfind(".B", 0) == 0 && line.find(option) != std::string::npos)
            return true;
        start = end + 1;
    }
    return false;
}

// Every option is in the help and in both manual pages (Czech and English), each under its own
// name.
TEST(CommandLineTest, TheHelpAndTheManualPagesListEveryOption)
{
    const std::string help = ParseCommandLine({"--help"}).text;
    const char* const options[] = {"--budik", "--datum", "--minutka", "--akce", "--zprava", "--upozornit", "--zvuk ",
                                   "--zvuk-upozorneni", "--opakovat", "--odlozit", "--zrusit", "--stav", "--v-liste", "-h,",
                                   "--help", "-V,", "--version"};
    for (const char* option : options)
        EXPECT_NE(help.find(option), std::string::npos) << option << " is in the help";
    for (const char* action : {"upozorneni", "odhlasit", "uspat", "restartovat", "vypnout", "hybernovat"})
        EXPECT_NE(help.find(action), std::string::npos) << action;

    for (const char* pagePath : {TAVENOR_SOURCE_DIR "/data/tavenor.1", TAVENOR_SOURCE_DIR "/data/man/tavenor.en.1"}) {
        SCOPED_TRACE(pagePath);
        std::ifstream page(pagePath);
        const std::string manual((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(manual.empty());
        for (const char* option : options) {
            // The page writes a dash as "\-" and puts the short options before the long ones.
            std::string inPage;
            for (const char c : std::string(option))
                inPage += c == '-' ? std::string("\\-") : std::string(1, c);
            if (inPage.back() == ',' || inPage.back() == ' ')
                inPage.pop_back();
            EXPECT_TRUE(HasEntryLine(manual, inPage)) << option << " has an entry in the manual page";
        }
        for (const char* action : {"upozorneni", "odhlasit", "uspat", "restartovat", "vypnout", "hybernovat"})
            EXPECT_NE(manual.find(action), std::string::npos) << action;
    }
}

} // namespace
} // namespace tavenor::testing
