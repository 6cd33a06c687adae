/*
 * Pins down which stored types and sizes each typed read of TRegistry accepts, and which type and
 * bytes each typed write stores. Both tables run the same way: a row gets a hive file of its own,
 * one accessor writes the value V and a second one opens the file, so what is checked has been
 * through the text on disk. Outcome turns a result or a registry exception into text, which lets
 * good and failing reads share one comparison. The remaining tests cover a closed key and exact
 * round trips within one accessor.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "TempFolder.h"
#include "platform/os/Registry.h"
#include "platform/sysutils/Exceptions.h"

namespace os {
namespace {

using testing::TempFolder;

constexpr const char* kUserKey = "\\SOFTWARE\\Orvelin\\Tavenor\\alice\\";

// Keeps NULs inside the text, because it goes by the string's length. A caller that wants the
// closing NUL must count it in: std::string("5\0", 2) gives 35 00, while a bare "abc" gives three
// bytes and no NUL.
std::vector<unsigned char> Bytes(const std::string& text)
{
    return std::vector<unsigned char>(text.begin(), text.end());
}

std::vector<unsigned char> DoubleBytes(double value)
{
    // Shifting the bits out puts the lowest byte first whatever the machine's own byte order.
    // 45172.0 comes out as 00 00 00 00 80 0E E6 40.
    auto bits = std::bit_cast<std::uint64_t>(value);
    std::vector<unsigned char> out;
    for (int i = 0; i < 8; ++i, bits >>= 8)
        out.push_back(static_cast<unsigned char>(bits));
    return out;
}

// Names the typed read that a row tries, so the table can hold it as data.
enum class Read { Bool, Integer, Float, String };

// What a read gives, as text: the value, or "error: " and the exception's message.
std::string Outcome(TRegistry& registry, Read read)
{
    try {
        switch (read) {
        case Read::Bool:
            return registry.ReadBool("V") ? "true" : "false";
        case Read::Integer:
            return std::to_string(registry.ReadInteger("V"));
        case Read::Float: {
            char text[40];
            // Seventeen significant digits tell any two doubles apart, so a result off by one bit
            // would show. The longest such text has 24 characters and fits the buffer.
            std::snprintf(text, sizeof text, "%.17g", registry.ReadFloat("V"));
            return text;
        }
        case Read::String:
            // The quotes make an empty string visible and keep a stored text from passing for an
            // error line.
            return "\"" + registry.ReadString("V") + "\"";
        }
    } catch (const sysutils::ERegistryException& error) {
        // Catches registry errors alone; an exception of another type escapes and fails the test.
        return std::string("error: ") + error.what();
    }
    // Reached only when read is none of the four enumerators.
    return "?";
}

// A row without a stored value leaves V unwritten, though its key is still made. expected is in
// the form that Outcome gives.
struct ReadCase {
    const char* rule;
    std::optional<RegistryValue> stored;
    Read read;
    std::string expected;
};

// A missing value and a value of the wrong type or size fail with different messages. Both strings
// must stand above kReadCases, which copies them: variables of one source file are initialised in
// the order they are defined.
const std::string kFailedToGet = "error: Failed to get data for 'V'";
const std::string kInvalidType = "error: Invalid data type for 'V'";

// The values are picked so that a near miss shows. 00 00 00 80 is zero in its first byte, so a
// bool read from that byte alone would be false. 78 56 34 12 is 0x12345678, or 305419896. 00 00 80
// 3F is 1.0 as a four-byte float and is refused all the same. Lengths count bytes with the NUL:
// Vstávej takes eight, as á is two, and so 9 is given.
const ReadCase kReadCases[] = {
    {"a DWORD 1 reads as true", RegistryValue{RegDword, {1, 0, 0, 0}}, Read::Bool, "true"},
    {"a DWORD 0 reads as false", RegistryValue{RegDword, {0, 0, 0, 0}}, Read::Bool, "false"},
    {"any DWORD but 0 reads as true", RegistryValue{RegDword, {0, 0, 0, 0x80}}, Read::Bool, "true"},
    {"a bool needs a DWORD, not four binary bytes", RegistryValue{RegBinary, {1, 0, 0, 0}}, Read::Bool, kInvalidType},
    {"a bool needs a DWORD, not a text", RegistryValue{RegSz, Bytes(std::string("1\0", 2))}, Read::Bool, kInvalidType},
    {"a missing bool fails", std::nullopt, Read::Bool, kFailedToGet},
    {"a DWORD reads as its number", RegistryValue{RegDword, {5, 0, 0, 0}}, Read::Integer, "5"},
    {"a DWORD reads as a signed number", RegistryValue{RegDword, {0xFF, 0xFF, 0xFF, 0xFF}}, Read::Integer, "-1"},
    {"a DWORD is little-endian", RegistryValue{RegDword, {0x78, 0x56, 0x34, 0x12}}, Read::Integer, "305419896"},
    {"an integer needs a DWORD, not a text", RegistryValue{RegSz, Bytes(std::string("5\0", 2))}, Read::Integer, kInvalidType},
    {"a DWORD of two bytes is not an integer", RegistryValue{RegDword, {5, 0}}, Read::Integer, kInvalidType},
    {"a DWORD of eight bytes is not an integer", RegistryValue{RegDword, {5, 0, 0, 0, 0, 0, 0, 0}}, Read::Integer, kInvalidType},
    {"a missing integer fails", std::nullopt, Read::Integer, kFailedToGet},
    {"an 8-byte BINARY reads as a little-endian double", RegistryValue{RegBinary, DoubleBytes(38314.5)}, Read::Float, "38314.5"},
    {"the bytes 00 00 00 00 80 0e e6 40 are 45172", RegistryValue{RegBinary, {0, 0, 0, 0, 0x80, 0x0E, 0xE6, 0x40}}, Read::Float, "45172"},
    {"a 4-byte BINARY is not a float", RegistryValue{RegBinary, {0, 0, 0x80, 0x3F}}, Read::Float, kInvalidType},
    {"a 9-byte BINARY is not a float", RegistryValue{RegBinary, {0, 0, 0, 0, 0x80, 0x0E, 0xE6, 0x40, 0}}, Read::Float, kInvalidType},
    {"a float stored as text is not a float", RegistryValue{RegSz, Bytes(std::string("45172\0", 6))}, Read::Float, kInvalidType},
    {"a float needs BINARY, not a DWORD", RegistryValue{RegDword, {1, 0, 0, 0}}, Read::Float, kInvalidType},
    {"8 bytes of another type are not a float", RegistryValue{11, DoubleBytes(1.0)}, Read::Float, kInvalidType},
    {"a missing float fails", std::nullopt, Read::Float, kFailedToGet},
    {"a REG_SZ reads without its NUL", RegistryValue{RegSz, Bytes(std::string("Vstávej\0", 9))}, Read::String, "\"Vstávej\""},
    {"a REG_EXPAND_SZ reads as it is, not expanded", RegistryValue{RegExpandSz, Bytes(std::string("%HOME%/a.wav\0", 13))}, Read::String, "\"%HOME%/a.wav\""},
    {"a text ends at its first NUL", RegistryValue{RegSz, Bytes(std::string("ab\0cd\0", 6))}, Read::String, "\"ab\""},
    {"a REG_SZ without a NUL reads whole", RegistryValue{RegSz, Bytes("abc")}, Read::String, "\"abc\""},
    {"an empty REG_SZ reads empty", RegistryValue{RegSz, {}}, Read::String, "\"\""},
    {"a string needs a text type, not a DWORD", RegistryValue{RegDword, {1, 0, 0, 0}}, Read::String, kInvalidType},
    {"a string needs a text type, not BINARY", RegistryValue{RegBinary, Bytes("abc")}, Read::String, kInvalidType},
    {"a REG_MULTI_SZ is not a string", RegistryValue{RegMultiSz, Bytes(std::string("a\0\0", 3))}, Read::String, kInvalidType},
    {"a missing string reads empty without failure", std::nullopt, Read::String, "\"\""},
};

TEST(RegistryReadRules, EachStoredValueReadsByTheRules)
{
    TempFolder folder;
    for (const ReadCase& row : kReadCases) {
        SCOPED_TRACE(row.rule);
        // The row's distance from the start of the table is its index, so the files are 0.reg,
        // 1.reg and so on, and no row sees the value of another.
        const std::string hive = folder / (std::to_string(&row - kReadCases) + ".reg");
        {
            TRegistry writer(hive);
            // Creates the key on disk even when the row stores nothing, so the reader's opening
            // without create succeeds and the missing value is what gets tested.
            ASSERT_TRUE(writer.OpenKey(kUserKey, true));
            if (row.stored)
                writer.WriteValue("V", *row.stored);
        }
        // A fresh accessor, so the value comes back through the file.
        TRegistry reader(hive);
        ASSERT_TRUE(reader.OpenKey(kUserKey, false));
        EXPECT_EQ(Outcome(reader, row.read), row.expected) << row.rule;
    }
}

TEST(RegistryReadRules, WithNoOpenKeyReadsFailAsForAMissingValue)
{
    TempFolder folder;
    TRegistry registry(folder / "registry.reg");
    ASSERT_TRUE(registry.OpenKey(kUserKey, true));
    registry.WriteBool("V", true);
    // V is stored as true, so the failures below come from the closed key and not from an absent
    // value.
    registry.CloseKey();
    EXPECT_EQ(Outcome(registry, Read::Bool), kFailedToGet);
    EXPECT_EQ(Outcome(registry, Read::Integer), kFailedToGet);
    EXPECT_EQ(Outcome(registry, Read::Float), kFailedToGet);
    // A string read does not fail without a key, just as it does not for a missing value. The
    // write below does throw, since it has nowhere to go.
    EXPECT_EQ(Outcome(registry, Read::String), "\"\"");
    EXPECT_FALSE(registry.ValueExists("V"));
    EXPECT_THROW(registry.WriteBool("V", false), sysutils::ERegistryException);
}

// write makes the one typed call under test, and stored is the exact type and bytes it should
// leave.
struct WriteCase {
    const char* rule;
    std::function<void(TRegistry&)> write;
    RegistryValue stored;
};

TEST(RegistryReadRules, WritesGiveTheTypesTheReadsNeed)
{
    // -2 is FE FF FF FF, lowest byte first. The text žluť takes six bytes in UTF-8, as ž and ť are
    // two each, and the NUL makes seven. An empty text is stored as one zero byte, not as no data.
    const WriteCase cases[] = {
        {"WriteBool true gives DWORD 1", [](TRegistry& r) { r.WriteBool("V", true); }, {RegDword, {1, 0, 0, 0}}},
        {"WriteBool false gives DWORD 0", [](TRegistry& r) { r.WriteBool("V", false); }, {RegDword, {0, 0, 0, 0}}},
        {"WriteInteger gives a little-endian DWORD", [](TRegistry& r) { r.WriteInteger("V", 5); }, {RegDword, {5, 0, 0, 0}}},
        {"WriteInteger keeps the sign bits", [](TRegistry& r) { r.WriteInteger("V", -2); }, {RegDword, {0xFE, 0xFF, 0xFF, 0xFF}}},
        {"WriteFloat gives 8 BINARY bytes", [](TRegistry& r) { r.WriteFloat("V", 45172.0); },
         {RegBinary, {0, 0, 0, 0, 0x80, 0x0E, 0xE6, 0x40}}},
        {"WriteString gives REG_SZ with its NUL", [](TRegistry& r) { r.WriteString("V", "žluť"); },
         {RegSz, Bytes(std::string("žluť\0", 7))}},
        {"WriteString of nothing stores the NUL alone", [](TRegistry& r) { r.WriteString("V", ""); }, {RegSz, {0}}},
    };
    TempFolder folder;
    for (const WriteCase& row : cases) {
        SCOPED_TRACE(row.rule);
        const std::string hive = folder / (std::to_string(&row - cases) + ".reg");
        TRegistry writer(hive);
        ASSERT_TRUE(writer.OpenKey(kUserKey, true));
        row.write(writer);
        TRegistry reader(hive);
        ASSERT_TRUE(reader.OpenKey(kUserKey, false));
        // ReadValue gives the raw type and bytes. A typed read would show only that a write and
        // its own read agree with each other.
        EXPECT_EQ(reader.ReadValue("V"), std::optional<RegistryValue>(row.stored)) << row.rule;
    }
}

TEST(RegistryReadRules, WrittenValuesReadBackEqual)
{
    TempFolder folder;
    TRegistry registry(folder / "registry.reg");
    ASSERT_TRUE(registry.OpenKey(kUserKey, true));
    registry.WriteBool("Alarm", true);
    registry.WriteFloat("Kdy", 45172.123456789);
    // A NaN with 123 in its low bits. It never equals itself, so the check further down compares
    // bit patterns, and the low bits show whether the value was rebuilt or kept.
    registry.WriteFloat("Nan", std::bit_cast<double>(std::uint64_t{0x7FF8000000000123}));
    registry.WriteInteger("Typ", 5);
    // The line break, the quotes and the backslash have a meaning of their own in the hive's text,
    // so the message comes back whole only if they are escaped on the way.
    registry.WriteString("Zprava", "Dobré ráno,\n\"vstávej\" \\ hned");
    EXPECT_TRUE(registry.ReadBool("Alarm"));
    EXPECT_EQ(registry.ReadFloat("Kdy"), 45172.123456789);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(registry.ReadFloat("Nan")), std::uint64_t{0x7FF8000000000123})
        << "a double's exact bits survive";
    EXPECT_EQ(registry.ReadInteger("Typ"), 5);
    EXPECT_EQ(registry.ReadString("Zprava"), "Dobré ráno,\n\"vstávej\" \\ hned");
}

} // namespace
} // namespace os
