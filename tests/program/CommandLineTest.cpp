// The arguments of a start: "--help" and "--version" answer at once, anything else starts the
// program as if there were none.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace tavenor::testing {
namespace {

TEST(CommandLineTest, HelpAndVersionAnswerAndEverythingElseStartsTheProgram)
{
    struct Row {
        const char* name;
        std::vector<std::string> arguments;
        const char* answerStart; // nullptr: the program starts
    };
    const Row rows[] = {
        {"no arguments", {}, nullptr},
        {"--help", {"--help"}, "Použití: tavenor [--help | --version]\n"},
        {"--version", {"--version"}, "Tavenor 1.0\n"},
        {"the first of the two wins", {"--version", "--help"}, "Tavenor 1.0\n"},
        {"after other arguments", {"soubor.txt", "--help"}, "Použití:"},
        {"other arguments are ignored", {"-h", "--verbose", "help"}, nullptr},
        {"a Qt option, which Qt itself reads", {"-platform", "offscreen"}, nullptr},
        {"not a prefix match", {"--helpme", "--version=2"}, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<std::string> answer = CommandLineAnswer(row.arguments);
        if (!row.answerStart) {
            EXPECT_FALSE(answer.has_value()) << "the program starts";
            continue;
        }
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->rfind(row.answerStart, 0), 0u) << *answer;
        EXPECT_EQ(answer->back(), '\n') << "a whole line on standard output";
    }
    EXPECT_NE(CommandLineAnswer({"--help"})->find("--version"), std::string::npos) << "the help names both";
}

} // namespace
} // namespace tavenor::testing
