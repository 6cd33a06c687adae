/*
 * Checks the name-day file byte by byte, then line by line against a reference table. A line
 * carries no date, so its position alone ties it to a day; LineOfDay does that conversion for the
 * tests that look up a date. The fixture reads and splits the file anew for each test, and texts
 * are converted from Windows-1250 to UTF-8 before they are compared.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sysutils/Encoding.h"

namespace {

// Binary mode keeps CR LF as stored, which the line-end test depends on. A file that cannot be
// opened records a failure, and the caller goes on with an empty string.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << "cannot open " << path;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

const std::string kDataFolder = TAVENOR_DATA_SOURCE_DIR;

// The lines of names.dat, split at CR LF; the line end after the last line adds no line.
std::vector<std::string> NameDayLines(const std::string& bytes)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", start);
        // A tail without a line end still counts as a line: "a\r\nb" gives two lines, while
        // "a\r\n" gives one because `start` then equals the size.
        if (end == std::string::npos) {
            lines.push_back(bytes.substr(start));
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// The 0-based line of a day in a leap year.
int LineOfDay(int day, int month)
{
    // January's -1 makes the count start at 0, and February has 29 days: 29 February is 29 + 30 =
    // 59, 1 March is 1 + 59 = 60 and 31 December is 31 + 334 = 365. The month must be 1 to 12.
    static const int kMonthOffset[] = {-1, 30, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    return day + kMonthOffset[month - 1];
}

struct ReferenceDay {
    int day;
    int month;
    std::string text;
};

std::vector<ReferenceDay> ReferenceTable()
{
    std::istringstream table(ReadBytes(kDataFolder + "/namedays-cs.tsv"));
    std::vector<ReferenceDay> days;
    std::string line;
    while (std::getline(table, line)) {
        if (line.empty())
            continue;
        const auto tab = line.find('\t');
        // Day and month are read from fixed columns, two digits at 0 and two at 3, and the text is
        // all that follows the tab. std::stoi throws if a column holds no number.
        days.push_back(ReferenceDay{std::stoi(line.substr(0, 2)), std::stoi(line.substr(3, 2)), line.substr(tab + 1)});
    }
    return days;
}

class NamesDat : public ::testing::Test {
protected:
    // `bytes` must stay declared before `lines`: members are initialised in declaration order, and
    // the second is split from the first.
    std::string bytes = ReadBytes(kDataFolder + "/names.dat");
    std::vector<std::string> lines = NameDayLines(bytes);
};

TEST_F(NamesDat, HoldsOneLineForEachDayOfALeapYear)
{
    EXPECT_EQ(lines.size(), 366u);
}

TEST_F(NamesDat, EndsEveryLineWithCrLfAndAddsNoEmptyLine)
{
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n") << "the last line has its line end too";
    EXPECT_NE(bytes.substr(bytes.size() - 4), "\r\n\r\n") << "no empty line after the last day";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Checking both directions proves that CR and LF occur only as pairs, so splitting at CR
        // LF leaves neither inside a line.
        if (bytes[i] == '\r') {
            ASSERT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "a CR alone at byte " << i;
        }
        if (bytes[i] == '\n') {
            ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "an LF alone at byte " << i;
        }
    }
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_FALSE(lines[i].empty()) << "line " << i + 1 << " is empty";
}

TEST_F(NamesDat, IsValidWindows1250)
{
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        EXPECT_TRUE(byte != 0x81 && byte != 0x83 && byte != 0x88 && byte != 0x90 && byte != 0x98)
            << "byte " << i << " (0x" << std::hex << int(byte) << ") has no character in Windows-1250";
        EXPECT_TRUE(byte >= 0x20 || byte == '\r' || byte == '\n') << "a control byte at " << i;
    }
    // These three bytes are U+FFFD in UTF-8, the replacement character, so finding none means the
    // converter put none in.
    EXPECT_EQ(sysutils::Windows1250ToUtf8(bytes).find("\xEF\xBF\xBD"), std::string::npos);
}

TEST_F(NamesDat, GivesEachDayItsReferenceText)
{
    // Fatal on purpose, since the lines are indexed below without a further bounds check.
    ASSERT_EQ(lines.size(), 366u);
    const std::vector<ReferenceDay> reference = ReferenceTable();
    ASSERT_EQ(reference.size(), 366u) << "the reference table covers the year";
    for (const ReferenceDay& day : reference) {
        const int line = LineOfDay(day.day, day.month);
        EXPECT_EQ(sysutils::Windows1250ToUtf8(lines[static_cast<std::size_t>(line)]), day.text)
            << day.day << "." << day.month << ". on line " << line + 1;
    }
}

TEST_F(NamesDat, KeepsTheLinesOfTheFixedDatesSoLaterDaysKeepTheirPlace)
{
    ASSERT_EQ(lines.size(), 366u);
    // The neighbours 29 February (59) and 1 March (60) would show a missing or extra line around
    // the leap day, and 31 December (365) a shift anywhere before it.
    const std::map<int, std::string> expected = {
        {LineOfDay(1, 1), "Nový rok"},          {LineOfDay(29, 2), "Horymír"},
        {LineOfDay(1, 3), "Bedřich"},           {LineOfDay(8, 5), "Den vítězství"},
        {LineOfDay(2, 11), "Památka zesnulých"}, {LineOfDay(31, 12), "Silvestr"},
    };
    for (const auto& [line, text] : expected)
        EXPECT_EQ(sysutils::Windows1250ToUtf8(lines[static_cast<std::size_t>(line)]), text) << "line " << line + 1;
    for (const auto& [day, month] : {std::pair{1, 1}, {6, 1}, {1, 5}, {6, 5}, {5, 7}, {6, 7}, {28, 10}, {2, 11}, {25, 12}})
        EXPECT_FALSE(lines[static_cast<std::size_t>(LineOfDay(day, month))].empty()) << day << "." << month << ".";
}

TEST(NamesDatBuild, IsCopiedBesideTheExecutable)
{
    // If neither file could be opened the two empty strings would be equal, but ReadBytes has
    // already recorded the failures.
    EXPECT_EQ(ReadBytes(std::string(TAVENOR_BUILD_DIR) + "/names.dat"), ReadBytes(kDataFolder + "/names.dat"));
}

} // namespace
