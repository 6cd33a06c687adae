// Garbage in the saved state: every value of the user's key with a wrong type, a wrong size or
// missing, and the hive file cut short or garbled. The start never fails, says nothing, arms
// nothing from garbage; a damaged file is set aside and a clear state follows, which the next
// close writes out readably.

#include <filesystem>
#include <random>

#include "app/TrayHint.h"
#include "platform/os/HiveSyntax.h"
#include "platform/os/Utf8Path.h"
#include "program/SavedStateSupport.h"

namespace tavenor::testing {
namespace {

constexpr sysutils::TDateTime TomorrowAtTen = 46379.0 + 10.0 / 24;

enum class Defect { Missing, WrongType, WrongSize };
enum class Read { Dword, Float, String };

struct StoredValue {
    const char* name;
    Read read;
};

constexpr StoredValue StoredValues[] = {
    {"Alarm", Read::Dword},           {"Kdy", Read::Float},        {"Zprava", Read::String},
    {"Zvuk alarmu", Read::String},    {"Zvuk upozorneni", Read::String}, {"Vcas", Read::Dword},
    {"BUpozorneni", Read::Dword},     {"Upozorneni", Read::Float}, {"Start", Read::Float},
    {"Typ", Read::Dword},
};

const char* DefectName(Defect defect)
{
    return defect == Defect::Missing ? "missing" : defect == Defect::WrongType ? "of a wrong type" : "of a wrong size";
}

// The value as garbage of the given kind; std::nullopt for a missing one.
std::optional<os::RegistryValue> Spoilt(Read read, Defect defect)
{
    switch (defect) {
    case Defect::Missing:
        return std::nullopt;
    case Defect::WrongType:
        // A string where a number is read, a number where a string is.
        if (read == Read::String)
            return os::RegistryValue{os::RegDword, {1, 0, 0, 0}};
        return os::RegistryValue{os::RegSz, {'4', '6', '3', '7', '9', 0}};
    case Defect::WrongSize:
        if (read == Read::Dword)
            return os::RegistryValue{os::RegDword, {1, 0}};
        if (read == Read::Float)
            return os::RegistryValue{os::RegBinary, {0, 0, 0, 0, 0x80, 0x0e, 0xe6, 0x40, 0}};
        // A string has no wrong size; one without its closing NUL is read up to its end.
        return os::RegistryValue{os::RegSz, {'x', 'y'}};
    }
    return std::nullopt;
}

class BadStoredDataTest : public SavedStateTest {
protected:
    // After a start that restored nothing: the window is there, nothing counts down, nothing
    // fires, and a close writes the key as holding no alarm into a hive that reads back.
    void ExpectClearStateAndAReadableClose(const std::string& what)
    {
        EXPECT_FALSE(Main().Record().Armed) << what << ": nothing is armed";
        EXPECT_TRUE(Main().Visible()) << what;
        EXPECT_FALSE(Main().Zruitalarm1.Visible()) << what;
        Advance(1s);
        EXPECT_EQ(Main().ikona.Hint(), ProductText) << what;
        Main().UserCloseBox();
        EXPECT_FALSE(Running()) << what << ": the close completes";
        Stop();
        const std::optional<os::Hive> after = os::ParseHive(ReadFile(HivePath()));
        ASSERT_TRUE(after.has_value()) << what << ": the hive after the close reads back";
        os::TRegistry hive(HivePath());
        ASSERT_TRUE(hive.OpenKey(AliceKey, false)) << what;
        EXPECT_FALSE(hive.ReadBool("Alarm")) << what << ": the close marks the key as holding no alarm";
    }
};

TEST_F(BadStoredDataTest, EveryValueMissingOrOfAWrongTypeOrSizeArmsNothingExceptAMissingOrCutText)
{
    for (const StoredValue& value : StoredValues) {
        for (const Defect defect : {Defect::Missing, Defect::WrongType, Defect::WrongSize}) {
            const std::string what = std::string("\"") + value.name + "\" " + DefectName(defect);
            SCOPED_TRACE(what);
            BeginHiveAgain();
            SaveAlarm(TomorrowAtTen, "Ráno", 5 * sysutils::OneMinute, true, atNotice,
                      defect == Defect::Missing ? value.name : "");
            if (const auto garbage = Spoilt(value.read, defect))
                Hive().WriteValue(value.name, *garbage);
            Start();
            // A missing string reads as empty, and a string without its NUL as what it holds:
            // neither is garbage. Everything else is.
            const bool restores = value.read == Read::String && defect != Defect::WrongType;
            if (restores) {
                EXPECT_TRUE(Main().Record().Armed) << what << " still restores the alarm";
                EXPECT_EQ(Main().Record().AlarmAt, TomorrowAtTen);
                Stop();
                continue;
            }
            ExpectClearStateAndAReadableClose(what);
        }
    }
}

TEST_F(BadStoredDataTest, TheCompleteKeyRestores)
{
    // The control for the table above: without a defect the same key is armed again.
    SaveAlarm(TomorrowAtTen, "Ráno", 5 * sysutils::OneMinute, true, atNotice);
    Start();
    EXPECT_TRUE(Main().Record().Armed);
    EXPECT_EQ(Main().Record().AlarmAt, TomorrowAtTen);
    EXPECT_EQ(Main().Record().AlarmMessage, "Ráno");
}

TEST_F(BadStoredDataTest, AHiveCutShortOrGarbledIsSetAsideOrReadByItsRules)
{
    SaveAlarm(TomorrowAtTen, "Ráno a večer", 5 * sysutils::OneMinute, true, atNotice);
    const std::string good = ReadFile(HivePath());
    ASSERT_TRUE(os::ParseHive(good).has_value());

    std::mt19937 random(1250);
    for (int round = 0; round < 60; ++round) {
        std::string bad = good;
        std::string how;
        if (round % 3 == 0) {
            bad.resize(random() % good.size());
            how = "cut at " + std::to_string(bad.size());
        } else {
            for (int flips = 1 + static_cast<int>(random() % 4); flips > 0; --flips) {
                const std::size_t at = random() % bad.size();
                bad[at] = static_cast<char>(random() % 256);
                how += " byte " + std::to_string(at);
            }
        }
        SCOPED_TRACE(how);
        BeginHiveAgain();
        std::filesystem::create_directories(os::PathFromUtf8(configFolder));
        WriteFile(HivePath(), bad);
        for (const auto& entry : std::filesystem::directory_iterator(os::PathFromUtf8(configFolder)))
            if (entry.path().filename().string().find(".damaged") != std::string::npos)
                std::filesystem::remove(entry.path());

        Start();
        const bool readable = os::ParseHive(bad).has_value();
        bool setAside = false;
        for (const auto& entry : std::filesystem::directory_iterator(os::PathFromUtf8(configFolder)))
            if (entry.path().filename().string().find(".damaged") != std::string::npos)
                setAside = setAside || ReadFile(os::Utf8FromPath(entry.path())) == bad;
        EXPECT_EQ(setAside, !readable) << "a damaged hive, and only a damaged one, is set aside as it was";
        const AlarmRecord& record = Main().Record();
        if (!readable || !record.Armed) {
            ExpectClearStateAndAReadableClose(how);
            continue;
        }
        // A garbled file that still reads is a hive like any other; what it arms is still a
        // believable alarm.
        EXPECT_GT(record.AlarmAt, Now());
        EXPECT_GE(record.WarningLead, 0);
        EXPECT_LT(record.WarningLead, 1);
        Stop();
    }
}

} // namespace
} // namespace tavenor::testing
