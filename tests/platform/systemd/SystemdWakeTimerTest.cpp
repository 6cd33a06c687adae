// The wake timer for real: transient units at a mock of the user's service manager (the tests'
// own dbusmock template) on a private session bus, read back from the mock.

#include "platform/systemd/SystemdWakeTimer.h"
#include "support/PrivateSessionBus.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QStringList>

#include <cstdlib>
#include <ctime>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using tavenor::testing::PrivateSessionBus;

// Nothing here may reach the machine's own session bus: until a test's private bus is up, "the
// session bus" is a socket that does not exist.
const std::string DeadBusAddress = "unix:path=/nonexistent/tavenor-test/no_session_bus";

constexpr sysutils::TDateTime ChristmasTen = 46381.0 + 22.0 / 24; // 25.12.2026 22:00:00

// The time zone of the tests' local time, for as long as it lives.
class LocalZone {
public:
    explicit LocalZone(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            previous_ = old, hadPrevious_ = true;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~LocalZone()
    {
        if (hadPrevious_)
            setenv("TZ", previous_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::string previous_;
    bool hadPrevious_ = false;
};

TEST(SystemdWakeTimerCalendarTest, TheLocalInstantIsGivenInUtcWithWholeSeconds)
{
    const LocalZone prague("Europe/Prague");
    const struct {
        const char* name;
        sysutils::TDateTime at;
        const char* calendar;
    } cases[] = {
        {"winter: an hour east", ChristmasTen, "2026-12-25 21:00:00 UTC"},
        {"summer: two hours east", 46204.0 + 10.0 / 24, "2026-07-01 08:00:00 UTC"},
        {"the fraction of a second is dropped, never late", ChristmasTen + 0.7 / 86400, "2026-12-25 21:00:00 UTC"},
        {"midnight of the new year", 46388.0, "2026-12-31 23:00:00 UTC"},
        {"the hour skipped in spring comes out as the hour after it", 46110.0 + 2.5 / 24,
         "2026-03-29 01:30:00 UTC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(os::SystemdWakeTimer::UtcCalendar(c.at), c.calendar);
    }
}

class SystemdWakeTimerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(session_.IsSessionBus()) << "the test talks only to its private bus"; }

    void StartManager(const std::vector<std::string>& launcher = {})
    {
        session_.StartMock(PrivateSessionBus::Mock::UserServiceManager, launcher);
    }

    std::vector<std::string> Units() const
    {
        const QDBusMessage reply =
            session_.Call("org.freedesktop.systemd1", "/org/freedesktop/systemd1", "org.freedesktop.DBus.Mock", "Units");
        if (reply.type() != QDBusMessage::ReplyMessage)
            return {"Units failed: " + reply.errorMessage().toStdString()};
        std::vector<std::string> units;
        for (const QString& unit : reply.arguments().constFirst().toStringList())
            units.push_back(unit.toStdString());
        return units;
    }

    static std::string TimerAt(const char* calendar, const char* description)
    {
        return std::string("tavenor-wake.timer Description=") + description + " TimersCalendar=[(OnCalendar, "
               + calendar + ")] WakeSystem=yes AccuracyUSec=1000000 RemainAfterElapse=no [tavenor-wake.service "
               "Description=" + description + " Type=oneshot ExecStart=[(/bin/true, [/bin/true], no)]]";
    }

    const LocalZone utc_{"UTC"};
    PrivateSessionBus session_;
};

TEST_F(SystemdWakeTimerTest, ATransientTimerWakesTheSystemAndIsReplacedNotAdded)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "the mock manager holds CAP_WAKE_ALARM only when root starts it";
    StartManager();
    os::SystemdWakeTimer timer;
    timer.Set(ChristmasTen, "Tavenor: budík 25.12.2026 v 22:00:00");
    EXPECT_THAT(Units(), ElementsAre(TimerAt("2026-12-25 22:00:00 UTC", "Tavenor: budík 25.12.2026 v 22:00:00")));

    timer.Set(ChristmasTen + 1.0 / 24, "Tavenor: budík 25.12.2026 v 23:00:00");
    EXPECT_THAT(Units(), ElementsAre(TimerAt("2026-12-25 23:00:00 UTC", "Tavenor: budík 25.12.2026 v 23:00:00")))
        << "one timer, at the new time";

    timer.Clear();
    EXPECT_THAT(Units(), IsEmpty());
    timer.Clear(); // nothing there: nothing happens
    EXPECT_THAT(Units(), IsEmpty());

    // A timer an earlier run left behind goes at the next one's Set or Clear.
    os::SystemdWakeTimer().Set(ChristmasTen, "Tavenor: budík 25.12.2026 v 22:00:00");
    os::SystemdWakeTimer().Clear();
    EXPECT_THAT(Units(), IsEmpty());
}

TEST_F(SystemdWakeTimerTest, AManagerThatCannotWakeTheSystemGetsNoTimer)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "dropping CAP_WAKE_ALARM from the mock manager needs root (setpriv)";
    StartManager({"setpriv", "--bounding-set=-wake_alarm", "--"});
    os::SystemdWakeTimer timer;
    timer.Set(ChristmasTen, "Tavenor: budík 25.12.2026 v 22:00:00");
    EXPECT_THAT(Units(), IsEmpty()) << "without CAP_WAKE_ALARM the manager could not wake the system";
}

TEST_F(SystemdWakeTimerTest, WithoutAServiceManagerNothingIsSetAndNothingWaits)
{
    os::SystemdWakeTimer timer;
    timer.Set(ChristmasTen, "Tavenor: budík 25.12.2026 v 22:00:00");
    timer.Clear();
    StartManager();
    EXPECT_THAT(Units(), IsEmpty());
}

} // namespace

int main(int argc, char** argv)
{
    setenv("DBUS_SESSION_BUS_ADDRESS", DeadBusAddress.c_str(), 1);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
