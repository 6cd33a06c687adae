#include <gtest/gtest.h>

#include <string>

#include "platform/os/HiveSyntax.h"
#include "platform/os/Utf8.h"

namespace os {
namespace {

constexpr const char* kKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvelin\\Tavenor\\alice";

std::vector<unsigned char> Bytes(const std::string& text)
{
    return std::vector<unsigned char>(text.begin(), text.end());
}

RegistryValue Text(const std::string& text)
{
    auto data = Bytes(text);
    data.push_back(0);
    return RegistryValue{RegSz, data};
}

TEST(HiveSyntax, WritesTheRegFormWithEachTypeInItsOwnSyntax)
{
    Hive hive;
    hive.SetValue(kKey, "Alarm", RegistryValue{RegDword, {1, 0, 0, 0}});
    hive.SetValue(kKey, "Kdy", RegistryValue{RegBinary, {0, 0, 0, 0, 0x80, 0x0E, 0xE6, 0x40}});
    hive.SetValue(kKey, "Zprava", Text("a \"b\" \\ c\nd\te\r\x01\x7F"));
    hive.SetValue(kKey, "Cesta", RegistryValue{RegExpandSz, Bytes(std::string("%A%\0", 4))});
    hive.SetValue(kKey, "Seznam", RegistryValue{RegMultiSz, Bytes(std::string("a\0\0", 3))});
    hive.SetValue(kKey, "", Text("výchozí"));
    hive.AddKey("HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvelin\\Tavenor\\bob");

    EXPECT_EQ(FormatHive(hive),
              "Windows Registry Editor Version 5.00\n"
              "\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvelin\\Tavenor\\alice]\n"
              "\"Alarm\"=dword:00000001\n"
              "\"Kdy\"=hex:00,00,00,00,80,0e,e6,40\n"
              "\"Zprava\"=\"a \\\"b\\\" \\\\ c\\nd\\te\\r\\x01\\x7f\"\n"
              "\"Cesta\"=hex(2):25,41,25,00\n"
              "\"Seznam\"=hex(7):61,00,00\n"
              "@=\"výchozí\"\n"
              "\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvelin\\Tavenor\\bob]\n");
}

// Every kind of value the file must carry unchanged, including the ones only a raw write makes.
TEST(HiveSyntax, EveryValueSurvivesTheFileExactly)
{
    const std::pair<std::string, RegistryValue> values[] = {
        {"dword", {RegDword, {0x78, 0x56, 0x34, 0x12}}},
        {"dword of three bytes", {RegDword, {1, 2, 3}}},
        {"binary", {RegBinary, {0, 0xFF, 0x10, 0xAB}}},
        {"empty binary", {RegBinary, {}}},
        {"text with quotes and backslashes", Text("\"C:\\zvuky\\budík.wav\" a \\\"")},
        {"text with a newline", Text("první řádek\r\ndruhý řádek\n")},
        {"Czech letters", Text("Příliš žluťoučký kůň úpěl ďábelské ódy")},
        {"control characters", Text(std::string("\x01\x1b\x7f\t", 4))},
        {"embedded NUL", Text(std::string("ab\0cd", 5))},
        {"bytes that are not UTF-8", Text("\xC5\xFF\x80 a \xE2\x82")},
        {"empty text", Text("")},
        {"REG_SZ without NUL", {RegSz, Bytes("no end")}},
        {"REG_SZ of no bytes", {RegSz, {}}},
        {"expand sz", {RegExpandSz, Bytes(std::string("%HOME%\0", 7))}},
        {"multi sz", {RegMultiSz, Bytes(std::string("a\0b\0\0", 5))}},
        {"qword", {11, {1, 2, 3, 4, 5, 6, 7, 8}}},
        {"none", {0, {}}},
        {"the largest type number", {0xFFFFFFFFu, {9}}},
        {"a long binary", {RegBinary, std::vector<unsigned char>(300, 0x5A)}},
        {"name with \"quotes\", \\ and\nnewline", {RegDword, {0, 0, 0, 0}}},
        {"", Text("default value")},
    };
    Hive hive;
    for (const auto& [name, value] : values)
        hive.SetValue(kKey, name, value);
    hive.SetValue("HKEY_LOCAL_MACHINE\\SOFTWARE\\Jiný ]klíč[", "x", Text("y"));

    const std::string text = FormatHive(hive);
    EXPECT_TRUE(IsValidUtf8(text)) << "the file is UTF-8 whatever the values hold";
    const std::optional<Hive> back = ParseHive(text);
    ASSERT_TRUE(back.has_value()) << text;
    for (const auto& [name, value] : values) {
        SCOPED_TRACE(name);
        EXPECT_EQ(back->Value(kKey, name), std::optional<RegistryValue>(value));
    }
    EXPECT_EQ(*back, hive) << "keys and values keep their order";
    EXPECT_EQ(FormatHive(*back), text);
}

TEST(HiveSyntax, ReadsWhatAPersonMightWrite)
{
    const std::string text =
        "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n"
        "\r\n"
        "; comment lines are allowed\r\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvelin\\Tavenor\\alice]\r\n"
        "\"Alarm\"=dword:0000000A\r\n"
        "\"Kdy\"=hex:00,00,00,00,\\\r\n"
        "  80,0E,E6,40\r\n"
        "\"Typ\"=hex(B):01,02,03,04,05,06,07,08\r\n"
        "\r\n";
    const std::optional<Hive> hive = ParseHive(text);
    ASSERT_TRUE(hive.has_value());
    EXPECT_EQ(hive->Value(kKey, "Alarm"), (RegistryValue{RegDword, {10, 0, 0, 0}}));
    EXPECT_EQ(hive->Value(kKey, "kdy"), (RegistryValue{RegBinary, {0, 0, 0, 0, 0x80, 0x0E, 0xE6, 0x40}}))
        << "value names compare without case, continued hex lists join";
    EXPECT_EQ(hive->Value(kKey, "Typ"), (RegistryValue{11, {1, 2, 3, 4, 5, 6, 7, 8}}));
}

TEST(HiveSyntax, AKeyExistsWhenAKeyBelowItIsGiven)
{
    const std::optional<Hive> hive = ParseHive("Windows Registry Editor Version 5.00\n\n"
                                               "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvelin\\Tavenor\\alice]\n");
    ASSERT_TRUE(hive.has_value());
    EXPECT_TRUE(hive->KeyExists("HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvelin"));
    EXPECT_TRUE(hive->KeyExists("hkey_local_machine\\software\\orvelin\\tavenor\\ALICE"));
    EXPECT_FALSE(hive->KeyExists("HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvelin\\Tavenor\\al"));
    EXPECT_FALSE(hive->KeyExists("HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvelin\\Tavenor\\alice\\x"));
}

struct DamageCase {
    const char* damage;
    std::string text;
};

TEST(HiveSyntax, ADamagedTextIsRefusedWhole)
{
    const std::string header = "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\T]\n";
    const DamageCase cases[] = {
        {"an empty file", ""},
        {"no header", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\T]\n\"A\"=dword:00000001\n"},
        {"another header", "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\T]\n"},
        {"cut in the middle of a line", header + "\"Kdy\"=hex:00,00,00,00,80,0e,e6,4"},
        {"cut in the middle of a text", header + "\"Zprava\"=\"Vstáv"},
        {"UTF-16 of an odd length", "\xFF\xFEW\0i\0n"},
        {"UTF-16 with a lone surrogate", std::string("\xFF\xFEW\0\x00\xD8\n\0", 8)},
        {"cut after a continued list", header + "\"Kdy\"=hex:00,00,\\\n"},
        {"not UTF-8", header + "\"A\"=\"\xC5\"\n"},
        {"a value before any key", "Windows Registry Editor Version 5.00\n\n\"A\"=dword:00000001\n"},
        {"a dword of seven digits", header + "\"A\"=dword:0000001\n"},
        {"a dword that is not hex", header + "\"A\"=dword:0000000g\n"},
        {"a hex byte of one digit", header + "\"A\"=hex:0,01\n"},
        {"a hex list with a trailing comma", header + "\"A\"=hex:01,\n"},
        {"an unclosed text", header + "\"A\"=\"abc\n"},
        {"something after the text", header + "\"A\"=\"abc\" x\n"},
        {"an unknown escape", header + "\"A\"=\"a\\qb\"\n"},
        {"a short \\x escape", header + "\"A\"=\"a\\x4\"\n"},
        {"a raw control character in a text", header + "\"A\"=\"a\x01 b\"\n"},
        {"a value of unknown syntax", header + "\"A\"=qword:1\n"},
        {"a deletion", header + "\"A\"=-\n"},
        {"a hex type that is not hex", header + "\"A\"=hex(z):01\n"},
        {"a key without its bracket", header + "[HKEY_LOCAL_MACHINE\\SOFTWARE\n"},
        {"a key with an empty component", header + "[HKEY_LOCAL_MACHINE\\\\SOFTWARE]\n"},
        {"a key outside any root", header + "[SOFTWARE\\T]\n"},
        {"a line of nonsense", header + "hello\n"},
    };
    for (const DamageCase& row : cases)
        EXPECT_FALSE(ParseHive(row.text).has_value()) << row.damage;
}

TEST(HiveSyntax, KeyPathsTheHiveCanHold)
{
    EXPECT_TRUE(IsValidKeyPath("HKEY_LOCAL_MACHINE"));
    EXPECT_TRUE(IsValidKeyPath("HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvelin\\Tavenor\\jiří"));
    EXPECT_FALSE(IsValidKeyPath("HKEY_LOCAL_MACHINE\\"));
    EXPECT_FALSE(IsValidKeyPath("HKEY_LOCAL_MACHINE\\a\\\\b"));
    EXPECT_FALSE(IsValidKeyPath("HKEY_LOCAL_MACHINE\\a\nb"));
    EXPECT_FALSE(IsValidKeyPath("HKEY_LOCAL_MACHINE\\a\xFF"));
    EXPECT_FALSE(IsValidKeyPath("SOFTWARE"));
}

} // namespace
} // namespace os
