#include <gtest/gtest.h>

#include <string>

#include "platform/os/Utf8.h"

namespace os {
namespace {

struct ShownCase {
    const char* what;
    std::string text;
    std::string shown;
};

TEST(VisibleControls, ATerminalIsShownControlCharactersAsEscapesAndEverythingElseAsItIs)
{
    const ShownCase cases[] = {
        {"a title and a clear screen", "\x1b]0;PWNED\a\x1b[2J", "\\e]0;PWNED\\x07\\e[2J"},
        {"newline and tab stay", "Zpráva: a\tb\n", "Zpráva: a\tb\n"},
        {"a carriage return, which could overwrite the line", "ok\rzle", "ok\\x0dzle"},
        {"NUL, backspace and DEL", std::string("a\0b\bc\x7f", 6), "a\\x00b\\x08c\\x7f"},
        {"C1 controls: CSI and the last of them", "\u009b2J \u009f", "\\u009b2J \\u009f"},
        {"the first character above C1 stays", "\u00a0\u00e1", "\u00a0\u00e1"},
        {"bytes that are not UTF-8, one a raw CSI", "\x9b" "2J \xc3", "\\x9b2J \\xc3"},
        {"Czech letters, backslashes and emoji stay", "Vstávej! C:\\zvuky 🔔", "Vstávej! C:\\zvuky 🔔"},
        {"nothing", "", ""},
    };
    for (const ShownCase& row : cases)
        EXPECT_EQ(WithVisibleControls(row.text), row.shown) << row.what;
}

} // namespace
} // namespace os
