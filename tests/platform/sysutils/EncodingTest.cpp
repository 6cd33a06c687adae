#include <gtest/gtest.h>

#include <string>

#include "platform/sysutils/Encoding.h"

namespace sysutils {
namespace {

TEST(Windows1250ToUtf8, DecodesTheCzechLetters)
{
    // "Příliš žluťoučký kůň úpěl ďábelské ódy" and the capitals Č Ř Š Ž Ů Ť Ď Ň Ě, as Windows-1250.
    EXPECT_EQ(Windows1250ToUtf8("P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD k\xF9\xF2 \xFAp\xECl \xEF\xE1\x62\x65lsk\xE9 \xF3\x64y"),
              "Příliš žluťoučký kůň úpěl ďábelské ódy");
    EXPECT_EQ(Windows1250ToUtf8("\xC8\xD8\x8A\x8E\xD9\x8D\xCF\xD2\xCC"), "ČŘŠŽŮŤĎŇĚ");
}

TEST(Windows1250ToUtf8, KeepsAsciiAndNulAndMarksUndefinedBytes)
{
    EXPECT_EQ(Windows1250ToUtf8(std::string("a\0b\r\n", 5)), std::string("a\0b\r\n", 5));
    EXPECT_EQ(Windows1250ToUtf8("\x80\x84\xA0"), "€„\u00A0") << "three-byte and two-byte forms";
    for (const char undefined : {'\x81', '\x83', '\x88', '\x90', '\x98'})
        EXPECT_EQ(Windows1250ToUtf8(std::string(1, undefined)), "\uFFFD") << int(static_cast<unsigned char>(undefined));
    EXPECT_EQ(Windows1250ToUtf8(""), "");
}

} // namespace
} // namespace sysutils
