#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "PrivateFolder.h"
#include "TempFolder.h"
#include "platform/os/HiveRegistryStore.h"
#include "platform/os/HiveStore.h"
#include "platform/os/Registry.h"
#include "platform/sysutils/Exceptions.h"

namespace os {
namespace {

using testing::Listing;
using testing::ExpectPrivateFile;
using testing::ExpectPrivateFolder;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

constexpr const char* kUserKey = "\\SOFTWARE\\Orvelin\\Tavenor\\alice\\";
constexpr const char* kHeader = "Windows Registry Editor Version 5.00\n";

class RegistryFile : public ::testing::Test {
protected:
    void TearDown() override
    {
        SetHiveFaultForTesting(std::nullopt);
        SetLargestHiveForTesting(std::nullopt);
    }

    // An empty config folder with a hive of these bytes.
    void BeginWith(const std::string& bytes)
    {
        std::filesystem::remove_all(configFolder);
        std::filesystem::create_directories(configFolder);
        WriteBytes(hivePath, bytes);
    }

    TempFolder folder;
    std::string configFolder = folder / "config/Orvelin/Tavenor";
    std::string hivePath = configFolder + "/registry.reg";
};

TEST_F(RegistryFile, OpeningWithCreateMakesTheFoldersTheFileAndTheKey)
{
    TRegistry registry(hivePath);
    ASSERT_TRUE(registry.OpenKey(kUserKey, true));
    EXPECT_EQ(ReadBytes(hivePath),
              std::string(kHeader) + "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvelin\\Tavenor\\alice]\n");
    ExpectPrivateFile(hivePath);
    ExpectPrivateFolder(configFolder);
    ExpectPrivateFolder(folder / "config"); // every folder made on the way
    EXPECT_EQ(Listing(configFolder), std::vector<std::string>{"registry.reg"}) << "no temporary file is left";
}

TEST_F(RegistryFile, OpeningWithoutCreateNeitherFindsNorMakesAMissingKey)
{
    TRegistry registry(hivePath);
    EXPECT_FALSE(registry.OpenKey(kUserKey, false));
    EXPECT_FALSE(std::filesystem::exists(hivePath));
    ASSERT_TRUE(registry.OpenKey(kUserKey, true));
    EXPECT_FALSE(registry.OpenKey("\\SOFTWARE\\Orvelin\\Tavenor\\bob", false));
    EXPECT_EQ(registry.CurrentPath(), "HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvelin\\Tavenor\\alice")
        << "a failed open keeps the key open before it";
}

TEST_F(RegistryFile, KeyPathsAreReadAsTheRegistryReadsThem)
{
    TRegistry registry(hivePath);
    ASSERT_TRUE(registry.OpenKey("\\SOFTWARE\\Orvelin\\Tavenor\\alice\\", true));
    registry.WriteInteger("Typ", 3);
    ASSERT_TRUE(registry.OpenKey("\\SOFTWARE\\Orvelin\\Tavenor\\alice", false)) << "trailing \\ is optional";
    EXPECT_EQ(registry.ReadInteger("Typ"), 3);
    ASSERT_TRUE(registry.OpenKey("\\software\\ORVELIN\\tavenor\\Alice", false)) << "names ignore case";
    EXPECT_EQ(registry.ReadInteger("typ"), 3);
    ASSERT_TRUE(registry.OpenKey("\\SOFTWARE\\Orvelin", false));
    ASSERT_TRUE(registry.OpenKey("Tavenor\\alice", false)) << "without a leading \\ the path is relative";
    EXPECT_EQ(registry.ReadInteger("Typ"), 3);

    EXPECT_FALSE(registry.OpenKey("\\SOFTWARE\\\\alice", true)) << "an empty component";
    EXPECT_FALSE(registry.OpenKey("\\SOFTWARE\\a\nb", true)) << "a control character";
    EXPECT_FALSE(registry.OpenKey("\\SOFTWARE\\\xC5", true)) << "not UTF-8";
}

TEST_F(RegistryFile, EachWriteIsOnDiskBeforeItReturns)
{
    TRegistry writer(hivePath);
    TRegistry reader(hivePath);
    ASSERT_TRUE(writer.OpenKey(kUserKey, true));
    writer.WriteBool("Alarm", true);
    ASSERT_TRUE(reader.OpenKey(kUserKey, false));
    EXPECT_TRUE(reader.ReadBool("Alarm"));
    writer.WriteString("Zprava", "první");
    writer.WriteString("Zprava", "druhá");
    EXPECT_EQ(writer.ReadString("Zprava"), "druhá") << "the writer reads its own writes";
    ASSERT_TRUE(reader.OpenKey(kUserKey, false));
    EXPECT_EQ(reader.ReadString("Zprava"), "druhá") << "another accessor sees them at its next opening";
    ExpectPrivateFile(hivePath);
    EXPECT_EQ(Listing(configFolder), std::vector<std::string>{"registry.reg"});
}

TEST_F(RegistryFile, TheFileIsReadOncePerOpeningOfTheKey)
{
    TRegistry registry(hivePath);
    ASSERT_TRUE(registry.OpenKey(kUserKey, true));
    registry.WriteBool("Alarm", true);
    registry.WriteString("Zprava", "Porada");
    ASSERT_TRUE(registry.OpenKey(kUserKey, false));
    // Damage the file under the open key: reads that went back to the file would see the damage
    // (and set the file aside).
    WriteBytes(hivePath, "damage");
    EXPECT_TRUE(registry.ReadBool("Alarm"));
    EXPECT_EQ(registry.ReadString("Zprava"), "Porada");
    EXPECT_TRUE(registry.ValueExists("Zprava"));
    EXPECT_EQ(Listing(configFolder), std::vector<std::string>{"registry.reg"}) << "the reads did not touch the file";

    ASSERT_TRUE(registry.OpenKey(kUserKey, true)) << "the next opening reads it again";
    EXPECT_FALSE(registry.ValueExists("Alarm"));
    EXPECT_EQ(Listing(configFolder).size(), 2u) << "and sets the damage aside";
}

TEST_F(RegistryFile, KeysAndValuesOfOthersAreKeptExactly)
{
    std::filesystem::create_directories(configFolder);
    const std::string before = std::string(kHeader) +
                               "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Jiný]\n"
                               "\"Seznam\"=hex(7):61,00,62,00,00\n"
                               "\"Qword\"=hex(b):01,02,03,04,05,06,07,08\n"
                               "\"Krátký\"=hex(4):01,02\n"
                               "@=\"výchozí \\\"hodnota\\\"\"\n"
                               "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvelin\\Tavenor\\alice]\n"
                               "\"Kdy\"=hex:00,00,00,00,80,0e,e6,40\n"
                               "\"Zprava\"=\"stará\"\n"
                               "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvelin\\Tavenor\\bob]\n"
                               "\"Alarm\"=dword:00000001\n";
    WriteBytes(hivePath, before);

    TRegistry registry(hivePath);
    ASSERT_TRUE(registry.OpenKey(kUserKey, true));
    EXPECT_EQ(ReadBytes(hivePath), before) << "opening an existing key writes nothing";
    registry.WriteBool("Alarm", false);
    registry.WriteString("Zprava", "nová");

    const std::string oldLine = "\"Zprava\"=\"stará\"\n";
    std::string after = before;
    after.replace(after.find(oldLine), oldLine.size(), "\"Zprava\"=\"nová\"\n\"Alarm\"=dword:00000000\n");
    EXPECT_EQ(ReadBytes(hivePath), after) << "only our own values change, in place or at the key's end";
}

TEST_F(RegistryFile, OpenFailsWhenTheHiveFolderCannotBeMade)
{
    // Tests run as root, so permission bits prove nothing: the path runs through a regular file.
    WriteBytes(folder / "config", "not a folder");
    TRegistry registry(hivePath);
    EXPECT_FALSE(registry.OpenKey(kUserKey, true));
    EXPECT_FALSE(registry.HasOpenKey());
    EXPECT_THROW(registry.ReadBool("Alarm"), sysutils::ERegistryException);
    EXPECT_EQ(ReadBytes(folder / "config"), "not a folder");
}

TEST_F(RegistryFile, NoHiveAtAllNeverOpens)
{
    TRegistry registry{std::string()};
    EXPECT_FALSE(registry.OpenKey(kUserKey, true));
}

TEST_F(RegistryFile, AWriteThatFailsTellsWhichValueAndLeavesTheFileAsItWas)
{
    TRegistry registry(hivePath);
    ASSERT_TRUE(registry.OpenKey(kUserKey, true));
    registry.WriteBool("Alarm", true);
    registry.WriteString("Zprava", "stará zpráva");
    const std::string before = ReadBytes(hivePath);

    for (const HiveFaultStep step : {HiveFaultStep::WriteTemporary, HiveFaultStep::SyncTemporary, HiveFaultStep::Rename}) {
        SCOPED_TRACE(static_cast<int>(step));
        SetHiveFaultForTesting(HiveFault{step, 1});
        try {
            registry.WriteString("Zprava", "nová zpráva, mnohem delší než ta stará, aby se zapsala napůl");
            ADD_FAILURE() << "the write should fail";
        } catch (const sysutils::ERegistryException& error) {
            EXPECT_STREQ(error.what(), "Failed to set data for 'Zprava'");
        }
        EXPECT_EQ(ReadBytes(hivePath), before) << "the old file stays whole";
        EXPECT_EQ(Listing(configFolder), std::vector<std::string>{"registry.reg"}) << "the half-written file is gone";
        EXPECT_EQ(registry.ReadString("Zprava"), "stará zpráva");
    }
    registry.WriteString("Zprava", "nová");
    EXPECT_EQ(registry.ReadString("Zprava"), "nová") << "the next write goes through";
}

TEST_F(RegistryFile, TheFaultHitsTheChosenWriteOnly)
{
    TRegistry registry(hivePath);
    ASSERT_TRUE(registry.OpenKey(kUserKey, true));
    SetHiveFaultForTesting(HiveFault{HiveFaultStep::Rename, 3});
    registry.WriteBool("Alarm", true);
    registry.WriteBool("BUpozorneni", true);
    EXPECT_THROW(registry.WriteBool("Vcas", true), sysutils::ERegistryException);
    registry.WriteString("Zprava", "x");
    EXPECT_TRUE(registry.ValueExists("Alarm"));
    EXPECT_TRUE(registry.ValueExists("BUpozorneni"));
    EXPECT_FALSE(registry.ValueExists("Vcas")) << "the values written before the failure stay written";
    EXPECT_TRUE(registry.ValueExists("Zprava"));
}

TEST_F(RegistryFile, CreatingAKeyThatCannotBeWrittenFailsTheOpen)
{
    TRegistry registry(hivePath);
    SetHiveFaultForTesting(HiveFault{HiveFaultStep::WriteTemporary, 1});
    EXPECT_FALSE(registry.OpenKey(kUserKey, true));
    EXPECT_FALSE(std::filesystem::exists(hivePath));
    EXPECT_TRUE(registry.OpenKey(kUserKey, true));
}

struct Damage {
    const char* what;
    std::string bytes;
};

TEST_F(RegistryFile, ADamagedHiveIsSetAsideAndAFreshOneBegins)
{
    const Damage cases[] = {
        {"garbage", "\x01\x02garbage"},
        {"a bad header", "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvelin\\Tavenor\\alice]\n\"Alarm\"=dword:00000001\n"},
        {"a cut file", std::string(kHeader) + "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvelin\\Tavenor\\alice]\n\"Alarm\"=dword:0000"},
        {"a header in UTF-16 that is not valid", "\xFF\xFEW\0i"},
    };
    for (const Damage& row : cases) {
        SCOPED_TRACE(row.what);
        BeginWith(row.bytes);

        TRegistry registry(hivePath);
        ASSERT_TRUE(registry.OpenKey(kUserKey, true)) << "the open succeeds on the fresh hive";
        EXPECT_THROW(registry.ReadBool("Alarm"), sysutils::ERegistryException) << "nothing is read from the damage";

        const std::vector<std::string> names = Listing(configFolder);
        ASSERT_EQ(names.size(), 2u);
        EXPECT_EQ(names[0], "registry.reg");
        EXPECT_TRUE(std::regex_match(names[1], std::regex(R"(registry\.reg\.damaged-\d{8}-\d{6})"))) << names[1];
        EXPECT_EQ(ReadBytes(configFolder + "/" + names[1]), row.bytes) << "the set-aside file keeps the damaged bytes";
        EXPECT_EQ(ReadBytes(hivePath), std::string(kHeader) + "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvelin\\Tavenor\\alice]\n");
    }
}

TEST_F(RegistryFile, AnEmptyHiveIsAnEmptyHive)
{
    BeginWith("");
    TRegistry registry(hivePath);
    ASSERT_TRUE(registry.OpenKey(kUserKey, true));
    registry.WriteBool("Alarm", true);
    EXPECT_EQ(Listing(configFolder), std::vector<std::string>{"registry.reg"}) << "nothing is set aside";
    EXPECT_EQ(ReadBytes(hivePath), std::string(kHeader) +
                                       "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvelin\\Tavenor\\alice]\n"
                                       "\"Alarm\"=dword:00000001\n");
}

TEST_F(RegistryFile, AWindows1250TextInAnyKeyKeepsTheHiveAndIsStoredBackInUtf8)
{
    // An older export: the other program's text and the user's own message in Windows-1250.
    BeginWith(std::string(kHeader) +
              "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Jin\xFD]\n\"Pozn\xE1mka\"=\"P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD k\xF9\xF2\"\n"
              "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvelin\\Tavenor\\alice]\n\"Alarm\"=dword:00000001\n"
              "\"Zprava\"=\"Vst\xE1vej\"\n");
    TRegistry registry(hivePath);
    ASSERT_TRUE(registry.OpenKey(kUserKey, false)) << "the user's key is read, not set aside";
    EXPECT_TRUE(registry.ReadBool("Alarm"));
    EXPECT_EQ(registry.ReadString("Zprava"), "Vstávej");
    EXPECT_EQ(Listing(configFolder), std::vector<std::string>{"registry.reg"}) << "nothing is set aside";

    registry.WriteBool("Alarm", false);
    EXPECT_EQ(ReadBytes(hivePath), std::string(kHeader) +
                                       "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Jiný]\n\"Poznámka\"=\"Příliš žluťoučký kůň\"\n"
                                       "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvelin\\Tavenor\\alice]\n\"Alarm\"=dword:00000000\n"
                                       "\"Zprava\"=\"Vstávej\"\n")
        << "the next store writes the whole hive in UTF-8";
}

TEST_F(RegistryFile, AWriteKeepsWhatAnotherRunWroteSinceTheOpen)
{
    TRegistry mine(hivePath);
    ASSERT_TRUE(mine.OpenKey(kUserKey, true));
    mine.WriteBool("Alarm", true);
    TRegistry other(hivePath);
    ASSERT_TRUE(other.OpenKey("\\SOFTWARE\\Jiný\\", true));
    other.WriteString("Poznámka", "cizí");

    mine.WriteString("Zprava", "moje");
    ASSERT_TRUE(other.OpenKey("\\SOFTWARE\\Jiný\\", false)) << "the other run's key is still there";
    EXPECT_EQ(other.ReadString("Poznámka"), "cizí") << "and so is its value";
    ASSERT_TRUE(other.OpenKey(kUserKey, false));
    EXPECT_TRUE(other.ReadBool("Alarm"));
    EXPECT_EQ(other.ReadString("Zprava"), "moje");
}

TEST_F(RegistryFile, OnlyAChangeByAnotherRunCostsAParse)
{
    BeginWith(std::string(kHeader) + "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Jiný]\n\"Poznámka\"=\"cizí\"\n");
    auto owned = std::make_unique<HiveRegistryStore>(hivePath);
    const HiveRegistryStore& store = *owned;
    TRegistry mine(std::move(owned));

    // The start's restore, then armings and cancels as the program makes them: open, write, close.
    ASSERT_TRUE(mine.OpenKey(kUserKey, true));
    mine.CloseKey();
    for (int arming = 0; arming < 3; ++arming) {
        ASSERT_TRUE(mine.OpenKey(kUserKey, true));
        mine.WriteInteger("Typ", arming);
        mine.CloseKey();
    }
    ASSERT_TRUE(mine.OpenKey(kUserKey, false));
    EXPECT_EQ(mine.ReadInteger("Typ"), 2);
    EXPECT_EQ(store.Parses(), 1u) << "after the program's own writes the parsed hive is used again";

    struct Change {
        const char* who;
        std::function<void()> change;
        const char* key;   // where the other's value is looked for afterwards
        const char* value; // which it must still hold after the program's next store
    };
    const Change changes[] = {
        {"another run's store",
         [&] {
             TRegistry other(hivePath);
             ASSERT_TRUE(other.OpenKey("\\SOFTWARE\\Jiný\\", true));
             other.WriteString("Poznámka", "změněná");
         },
         "\\SOFTWARE\\Jiný\\", "změněná"},
        {"a person's edit in place",
         [&] {
             std::string text = ReadBytes(hivePath);
             text += "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Ruční]\n\"Poznámka\"=\"ručně\"\n";
             WriteBytes(hivePath, text);
         },
         "\\SOFTWARE\\Ruční\\", "ručně"},
    };
    std::size_t parses = store.Parses();
    for (const Change& row : changes) {
        SCOPED_TRACE(row.who);
        row.change();
        ASSERT_TRUE(mine.OpenKey(kUserKey, true));
        mine.WriteInteger("Typ", 5);
        mine.CloseKey();
        EXPECT_EQ(store.Parses(), parses + 1) << "the changed file is read afresh, once";
        parses = store.Parses();

        TRegistry reader(hivePath);
        ASSERT_TRUE(reader.OpenKey(row.key, false));
        EXPECT_EQ(reader.ReadString("Poznámka"), row.value) << "the program's store did not undo the change";
        ASSERT_TRUE(reader.OpenKey(kUserKey, false));
        EXPECT_EQ(reader.ReadInteger("Typ"), 5);
    }
}

TEST_F(RegistryFile, AStorePastTheSizeThatIsReadIsRefusedAndTheFileKept)
{
    constexpr std::size_t bound = 4096; // the test's stand-in for the 128 MB that the program reads
    SetLargestHiveForTesting(bound);
    BeginWith(std::string(kHeader) + "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Jiný]\n\"Poznámka\"=\"cizí\"\n");
    TRegistry registry(hivePath);
    ASSERT_TRUE(registry.OpenKey(kUserKey, true));
    registry.WriteString("Zprava", "krátká");
    const std::string before = ReadBytes(hivePath);
    const std::size_t room = bound - (before.size() - std::string("krátká").size()); // a text that fills it

    try {
        registry.WriteString("Zprava", std::string(room + 1, 'x'));
        ADD_FAILURE() << "a store one byte past the bound should fail";
    } catch (const sysutils::ERegistryException& error) {
        EXPECT_STREQ(error.what(), "Failed to set data for 'Zprava'");
    }
    EXPECT_EQ(registry.LastError(), StoreError::TooLarge);
    EXPECT_EQ(ReadBytes(hivePath), before) << "the file is kept as it was, with the other program's key";
    EXPECT_EQ(Listing(configFolder), std::vector<std::string>{"registry.reg"});
    EXPECT_EQ(registry.ReadString("Zprava"), "krátká");

    registry.WriteString("Zprava", std::string(room, 'y'));
    EXPECT_EQ(std::filesystem::file_size(hivePath), bound) << "a hive of the bound itself is written";
    TRegistry next(hivePath);
    ASSERT_TRUE(next.OpenKey(kUserKey, false)) << "and read back, not set aside";
    EXPECT_EQ(next.ReadString("Zprava"), std::string(room, 'y'));
    EXPECT_EQ(Listing(configFolder), std::vector<std::string>{"registry.reg"});
}

TEST_F(RegistryFile, AFlagIsTurnedOffInPlaceWhereverTheKeyGivesIt)
{
    // The user's key given twice (an older tool appended it), and the same name in another key.
    const std::string before = std::string(kHeader) +
                               "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvelin\\Tavenor\\alice]\r\n\"Alarm\"=dword:00000001\r\n"
                               "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvelin\\Tavenor\\bob]\n\"Alarm\"=dword:00000001\n"
                               "\n[HKEY_LOCAL_MACHINE\\software\\orvelin\\tavenor\\ALICE]\n\"alarm\"=dword:00000001\n"
                               "\"Zprava\"=\"Vstávej\"\n";
    BeginWith(before);
    TRegistry registry(hivePath);
    ASSERT_TRUE(registry.OpenKey(kUserKey, false));
    EXPECT_EQ(registry.WriteBoolInPlace("Alarm", false), InPlace::Written);
    std::string after = before;
    for (const std::size_t at : {after.find("00000001"), after.rfind("00000001")})
        after.replace(at, 8, "00000000");
    EXPECT_EQ(ReadBytes(hivePath), after) << "both of alice's, not bob's, and nothing else";
    EXPECT_FALSE(registry.ReadBool("Alarm"));

    EXPECT_EQ(registry.WriteBoolInPlace("Vcas", true), InPlace::NotThere) << "a value that is not there is not made";
    // A text of another length cannot be written in place.
    EXPECT_EQ(registry.OpenKey(kUserKey, false), true);
    EXPECT_EQ(ReadBytes(hivePath), after);
    BeginWith(std::string(kHeader) + "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvelin\\Tavenor\\alice]\n\"Alarm\"=hex:01\n");
    ASSERT_TRUE(registry.OpenKey(kUserKey, false));
    EXPECT_EQ(registry.WriteBoolInPlace("Alarm", false), InPlace::Failed);
}

TEST_F(RegistryFile, ASetAsideFileIsNeverOverwritten)
{
    std::filesystem::create_directories(configFolder);
    HiveStore store(hivePath);
    std::vector<std::string> asides;
    for (int i = 0; i < 3; ++i) {
        WriteBytes(hivePath, "damage " + std::to_string(i));
        ASSERT_TRUE(store.Load().has_value());
        asides.push_back(store.SetAsidePath());
    }
    // Within one second the names collide, and a counter keeps them apart.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ReadBytes(asides[static_cast<std::size_t>(i)]), "damage " + std::to_string(i));
    EXPECT_EQ(Listing(configFolder).size(), 3u);
}

TEST_F(RegistryFile, AHiveThatIsNotAFileIsSetAsideToo)
{
    std::filesystem::create_directories(hivePath + "/inside");
    TRegistry registry(hivePath);
    ASSERT_TRUE(registry.OpenKey(kUserKey, true));
    registry.WriteBool("Alarm", true);
    EXPECT_TRUE(registry.ReadBool("Alarm"));
    const std::vector<std::string> names = Listing(configFolder);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_TRUE(std::filesystem::exists(configFolder + "/" + names[1] + "/inside")) << "the folder was moved, not removed";
}

// The same text in UTF-16, with its byte-order mark, as the system's registry editor exports it.
std::string Utf16(const std::string& utf8, bool bigEndian)
{
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    const auto unit = [&](unsigned value) {
        const char high = static_cast<char>(value >> 8);
        const char low = static_cast<char>(value & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    };
    for (std::size_t at = 0; at < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[at]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        unsigned code = length == 1 ? lead : lead & (0x3F >> (length - 1));
        for (std::size_t i = 1; i < length; ++i)
            code = code << 6 | (static_cast<unsigned char>(utf8[at + i]) & 0x3F);
        at += length;
        if (code >= 0x10000) {
            unit(0xD800 + ((code - 0x10000) >> 10));
            unit(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            unit(code);
        }
    }
    return out;
}

TEST_F(RegistryFile, AHiveThatIsOnlyWrittenDifferentlyIsReadAsTheSameText)
{
    const std::string text = std::string(kHeader) +
                             "\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvelin\\Tavenor\\alice]\r\n\"Alarm\"=dword:00000001\r\n"
                             "\"Zprava\"=\"Vstávej 🔔\"";
    const Damage cases[] = {
        {"no line end after the last line", text},
        {"UTF-16, little-endian", Utf16(text, false)},
        {"UTF-16, big-endian", Utf16(text, true)},
    };
    for (const Damage& row : cases) {
        SCOPED_TRACE(row.what);
        BeginWith(row.bytes);

        TRegistry registry(hivePath);
        ASSERT_TRUE(registry.OpenKey(kUserKey, false));
        EXPECT_TRUE(registry.ReadBool("Alarm"));
        EXPECT_EQ(registry.ReadString("Zprava"), "Vstávej 🔔");
        EXPECT_EQ(Listing(configFolder), std::vector<std::string>{"registry.reg"}) << "nothing is set aside";
        EXPECT_EQ(ReadBytes(hivePath), row.bytes) << "reading changes nothing";
    }
}

} // namespace
} // namespace os

namespace os {
namespace {

class RegistryUpdate : public ::testing::Test {
protected:
    void TearDown() override { SetHiveFaultForTesting(std::nullopt); }

    TempFolder folder;
    std::string hivePath = folder / "registry.reg";
};

TEST_F(RegistryUpdate, WritesOfAnUpdateReachTheFileTogetherAtTheCommit)
{
    TRegistry registry(hivePath);
    ASSERT_TRUE(registry.OpenKey(kUserKey, true));
    registry.WriteBool("Alarm", false);
    const std::string before = ReadBytes(hivePath);

    registry.BeginUpdate();
    registry.WriteBool("Alarm", true);
    registry.WriteString("Zprava", "nová");
    EXPECT_EQ(ReadBytes(hivePath), before) << "nothing is on disk before the commit";
    EXPECT_TRUE(registry.ReadBool("Alarm")) << "the accessor reads its own held writes";
    registry.CommitUpdate();

    TRegistry other(hivePath);
    ASSERT_TRUE(other.OpenKey(kUserKey, false));
    EXPECT_TRUE(other.ReadBool("Alarm"));
    EXPECT_EQ(other.ReadString("Zprava"), "nová");
}

TEST_F(RegistryUpdate, AFailedCommitNamesTheFirstValueAndKeepsTheOldFileWhole)
{
    TRegistry registry(hivePath);
    ASSERT_TRUE(registry.OpenKey(kUserKey, true));
    registry.WriteString("Zprava", "stará");
    const std::string before = ReadBytes(hivePath);

    registry.BeginUpdate();
    registry.WriteBool("Alarm", true);
    registry.WriteString("Zprava", "nová");
    SetHiveFaultForTesting(HiveFault{HiveFaultStep::Rename, 1});
    try {
        registry.CommitUpdate();
        ADD_FAILURE() << "the commit should fail";
    } catch (const sysutils::ERegistryException& error) {
        EXPECT_STREQ(error.what(), "Failed to set data for 'Alarm'");
    }
    EXPECT_EQ(ReadBytes(hivePath), before);
    EXPECT_EQ(registry.ReadString("Zprava"), "stará") << "the failed update's writes are gone";
}

TEST_F(RegistryUpdate, ACancelledUpdateWritesNothing)
{
    TRegistry registry(hivePath);
    ASSERT_TRUE(registry.OpenKey(kUserKey, true));
    const std::string before = ReadBytes(hivePath);
    registry.BeginUpdate();
    registry.WriteString("Zprava", "zahozená");
    registry.CancelUpdate();
    EXPECT_EQ(ReadBytes(hivePath), before);
    EXPECT_EQ(registry.ReadString("Zprava"), "");
}

} // namespace
} // namespace os
