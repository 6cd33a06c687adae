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
        {"no header", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\T]\n\"A\"=dword:00000001\n"},
        {"another header", "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\T]\n"},
        {"cut in the middle of a line", header + "\"Kdy\"=hex:00,00,00,00,80,0e,e6,4"},
        {"cut in the middle of a text", header + "\"Zprava\"=\"Vstáv"},
        {"UTF-16 of an odd length", "\xFF\xFEW\0i\0n"},
        {"UTF-16 with a lone surrogate", std::string("\xFF\xFEW\0\x00\xD8\n\0", 8)},
        {"cut after a continued list", header + "\"Kdy\"=hex:00,00,\\\n"},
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
        {"a header in Windows-1250 bytes", "Windows Registry Editor Version 5.00\xA0\n"},
    };
    for (const DamageCase& row : cases)
        EXPECT_FALSE(ParseHive(row.text).has_value()) << row.damage;
}

TEST(HiveSyntax, AnEmptyTextIsAnEmptyHive)
{
    const std::optional<Hive> hive = ParseHive("");
    ASSERT_TRUE(hive.has_value()) << "an emptied file is no damage";
    EXPECT_TRUE(hive->Keys().empty());
}

struct LegacyCase {
    const char* what;
    std::string line;     // after the header and the key [HKEY_LOCAL_MACHINE\SOFTWARE\T]
    std::string name;     // of the value the line gives
    std::string expected; // its text, without the NUL
};

TEST(HiveSyntax, TextsThatAreNotUtf8AreReadAsWindows1250)
{
    const std::string header = "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\T]\n";
    const LegacyCase cases[] = {
        {"a value", "\"Zprava\"=\"Vst\xE1vej, \xE8" "as je!\"", "Zprava", "Vstávej, čas je!"},
        {"a name", "\"Zpr\xE1va\"=\"ok\"", "Zpráva", "ok"},
        {"the quotation marks and the euro sign", "\"A\"=\"\x84x\x93 \x80\"", "A", "„x“ €"},
        {"escapes among the Windows-1250 bytes", "\"A\"=\"\xF8\\n\\\"\\xff\"", "A", "ř\n\"\xFF"},
        {"an undefined byte", "\"A\"=\"\x81\"", "A", "\uFFFD"},
        {"valid UTF-8 is read as it is", "\"A\"=\"\xC5\x99\"", "A", "ř"},
    };
    for (const LegacyCase& row : cases) {
        SCOPED_TRACE(row.what);
        const std::optional<Hive> hive = ParseHive(header + row.line + "\n");
        ASSERT_TRUE(hive.has_value()) << "one text in another encoding damages nothing";
        EXPECT_EQ(hive->Value("HKEY_LOCAL_MACHINE\\SOFTWARE\\T", row.name), Text(row.expected));
    }

    // A text in Windows-1250 does not change how the UTF-8 text beside it is read.
    const std::optional<Hive> mixed =
        ParseHive(header + "\"Pr\xE1" "ce\"=\"d\xEDl\"\n\"Čas\"=\"ráno\"\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\ji\xF8\xED]\n");
    ASSERT_TRUE(mixed.has_value());
    EXPECT_EQ(mixed->Value("HKEY_LOCAL_MACHINE\\SOFTWARE\\T", "Práce"), Text("díl"));
    EXPECT_EQ(mixed->Value("HKEY_LOCAL_MACHINE\\SOFTWARE\\T", "Čas"), Text("ráno"));
    EXPECT_TRUE(mixed->KeyExists("HKEY_LOCAL_MACHINE\\SOFTWARE\\jiří")) << "a key path in Windows-1250";
    EXPECT_TRUE(IsValidUtf8(FormatHive(*mixed))) << "written back, it is UTF-8";
    EXPECT_EQ(ParseHive(FormatHive(*mixed)), mixed) << "and reads back the same";
}

TEST(HiveSyntax, ManyKeysAndValuesAreFoundByPathWhateverTheirCase)
{
    Hive hive;
    for (int key = 0; key < 2000; ++key)
        for (int value = 0; value < 3; ++value)
            hive.SetValue("HKEY_LOCAL_MACHINE\\SOFTWARE\\K" + std::to_string(key) + "\\Sub",
                          "V" + std::to_string(value), Text(std::to_string(key * 10 + value)));
    hive.SetValue("hkey_local_machine\\software\\k1999\\SUB", "v2", Text("new"));
    ASSERT_EQ(hive.Keys().size(), 2000u) << "a path given again in other case is the same key";
    EXPECT_EQ(hive.Keys()[1999].path, "HKEY_LOCAL_MACHINE\\SOFTWARE\\K1999\\Sub") << "it keeps its first spelling";
    EXPECT_EQ(hive.Keys()[1999].values.size(), 3u);
    EXPECT_EQ(hive.Value("HKEY_LOCAL_MACHINE\\SOFTWARE\\K1999\\Sub", "V2"), Text("new"));
    EXPECT_EQ(hive.Value("HKEY_LOCAL_MACHINE\\SOFTWARE\\K1234\\sub", "v1"), Text("12341"));
    EXPECT_TRUE(hive.KeyExists("HKEY_LOCAL_MACHINE\\SOFTWARE\\k77")) << "a key above given ones exists";
    EXPECT_TRUE(hive.KeyExists("HKEY_LOCAL_MACHINE"));
    EXPECT_FALSE(hive.KeyExists("HKEY_LOCAL_MACHINE\\SOFTWARE\\K7\\Su"));
    EXPECT_FALSE(hive.KeyExists("HKEY_LOCAL_MACHINE\\SOFTWARE\\K2000"));
    EXPECT_FALSE(hive.Value("HKEY_LOCAL_MACHINE\\SOFTWARE\\K5\\Sub", "V3").has_value());
}

struct KeyPathCase {
    const char* what;
    std::string path;
    bool valid;
};

TEST(HiveSyntax, KeyPathsTheHiveCanHold)
{
    const KeyPathCase cases[] = {
        {"a root alone", "HKEY_LOCAL_MACHINE", true},
        {"a user's key with Czech letters", "HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvelin\\Tavenor\\jiří", true},
        {"the root in lower case", "hkey_local_machine\\software\\orvelin\\tavenor\\ROOT", true},
        {"the root in mixed case", "Hkey_Current_User\\Software", true},
        {"a trailing backslash", "HKEY_LOCAL_MACHINE\\", false},
        {"an empty component", "HKEY_LOCAL_MACHINE\\a\\\\b", false},
        {"a control character", "HKEY_LOCAL_MACHINE\\a\nb", false},
        {"bytes that are not UTF-8", "HKEY_LOCAL_MACHINE\\a\xFF", false},
        {"no root", "SOFTWARE", false},
        {"a root cut short", "HKEY", false},
    };
    for (const KeyPathCase& row : cases)
        EXPECT_EQ(IsValidKeyPath(row.path), row.valid) << row.what;
}

struct LineCase {
    const char* what;
    std::string text;
};

// Whatever its line ends and the case of its root, the file gives the user's value, and the place
// where the in-place writer finds its text is the reader's: the text there is the value's.
TEST(HiveSyntax, EachLineEndAndSpellingOfTheRootReadsAlikeAndFindsTheValueInPlace)
{
    const std::string header = "Windows Registry Editor Version 5.00";
    const std::string lowerKey = "[hkey_local_machine\\software\\orvelin\\tavenor\\ALICE]";
    const std::string key = std::string("[") + kKey + "]";
    const LineCase cases[] = {
        {"LF", header + "\n\n" + key + "\n\"Alarm\"=dword:00000001\n"},
        {"CR LF", header + "\r\n\r\n" + key + "\r\n\"Alarm\"=dword:00000001\r\n"},
        {"CR LF and no line end at the last line", header + "\r\n\r\n" + key + "\r\n\"Alarm\"=dword:00000001"},
        {"CR LF after LF lines", header + "\n\n" + key + "\r\n\"Zprava\"=\"a\"\n\"Alarm\"=dword:00000001\r\n"},
        {"the root in lower case", header + "\n\n" + lowerKey + "\n\"Alarm\"=dword:00000001\n"},
        {"the root in lower case, CR LF", header + "\r\n\r\n" + lowerKey + "\r\n\"Alarm\"=dword:00000001\r\n"},
    };
    for (const LineCase& row : cases) {
        SCOPED_TRACE(row.what);
        const std::optional<Hive> hive = ParseHive(row.text);
        ASSERT_TRUE(hive.has_value()) << "the whole hive is read, not set aside";
        EXPECT_EQ(hive->Value(kKey, "Alarm"), (RegistryValue{RegDword, {1, 0, 0, 0}}));
        const std::optional<std::vector<TextPlace>> places = FindValueTexts(row.text, kKey, "alarm");
        ASSERT_TRUE(places.has_value());
        ASSERT_EQ(places->size(), 1u);
        EXPECT_EQ(row.text.substr(places->front().offset, places->front().length), "dword:00000001")
            << "the place excludes the line end";
    }
}

} // namespace
} // namespace os
