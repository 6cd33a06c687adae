// A saved budík whose time came while the program was not running: the next start never runs it
// late, and tells the user in a desktop notice, or in a box where the desktop shows none.

#include <gtest/gtest.h>

#include "app/MissedAlarmNotice.h"
#include "platform/vcl/MessageBox.h"
#include "SavedStateSupport.h"

namespace tavenor::testing {
namespace {

using sysutils::OneHour;
using sysutils::OneMinute;

class MissedAlarmNoticeTest : public TuesdayMorningTest {};

TEST_F(MissedAlarmNoticeTest, AMissedBudikIsToldAtTheNextStartAndNeverRunLate)
{
    // Tuesday 22.12.2026, 10:00; the budíky were due at 8:40.
    const struct {
        const char* name;
        int kind;
        const char* message;
        bool noticesShown;
        const char* told;
    } cases[] = {
        {"a power-off budík, in a notice", atPowerOff, "", true,
         "Alarm na 22.12.2026 8:40 (Vypnutí počítače) byl zmeškán, protože Tavenor v tu dobu neběžel."},
        {"a message budík names its message", atNotice, "Vyzvednout děti", true,
         "Alarm na 22.12.2026 8:40 (Upozornění) byl zmeškán, protože Tavenor v tu dobu neběžel. "
         "Zpráva: Vyzvednout děti"},
        {"where the desktop shows no notices, a box", atRestart, "", false,
         "Alarm na 22.12.2026 8:40 (Restart počítače) byl zmeškán, protože Tavenor v tu dobu neběžel."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t shownBefore = platform.notices.Notices().size();
        platform.notices.reachable = c.noticesShown;
        SaveAlarm(TuesdayTenAm - OneHour - 20 * OneMinute, c.message, 0, false, c.kind);
        if (!c.noticesShown)
            ExpectBox(MissedAlarmCaption, c.told, vcl::MB_ICONINFORMATION);
        Start();
        Advance(std::chrono::seconds(2));
        EXPECT_FALSE(Main().Record().Armed) << "a missed budík is not restored";
        EXPECT_TRUE(platform.power.requests.empty()) << "nor run late";
        const auto& shown = platform.notices.Notices();
        if (c.noticesShown) {
            ASSERT_EQ(shown.size(), shownBefore + 1) << "one notice";
            EXPECT_EQ(shown.back().notice.summary, MissedAlarmCaption);
            EXPECT_EQ(shown.back().notice.body, c.told);
            EXPECT_EQ(shown.back().notice.actionLabel, "") << "it only tells";
        } else {
            EXPECT_EQ(shown.size(), shownBefore) << "no notice where none is shown";
        }
        Main().UserCloseBox();
        ASSERT_FALSE(Running());
        EXPECT_FALSE(Hive().ReadBool("Alarm")) << "the close turns it off: it is told once";
        Stop();
    }
    platform.notices.reachable = true;
}

TEST_F(MissedAlarmNoticeTest, ABudikStillAheadIsRestoredAndNothingIsTold)
{
    SaveAlarm(Now() + OneHour, "Ještě ne", 0, false, atNotice);
    Start();
    Advance(std::chrono::seconds(2));
    EXPECT_TRUE(Main().Record().Armed);
    EXPECT_TRUE(platform.notices.Notices().empty());
    Stop();
}

} // namespace
} // namespace tavenor::testing
