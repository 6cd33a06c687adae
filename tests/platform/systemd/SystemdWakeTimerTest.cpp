// The wake timer for real: transient units at a mock of the user's service manager (the tests'
// own dbusmock template) on a private session bus, read back from the mock.

#include "platform/systemd/SystemdWakeTimer.h"
#include "support/PrivateSessionBus.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QStringList>

#include <chrono>
#include <functional>

#include <cstdlib>
#include <ctime>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;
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

// Runs the message loop until `done` holds, at most ten seconds; whether it came to hold.
bool RunUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class SystemdWakeTimerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(session_.IsSessionBus()) << "the test talks only to its private bus"; }

    void StartManager(const std::vector<std::string>& launcher = {})
    {
        session_.StartMock(PrivateSessionBus::Mock::UserServiceManager, launcher);
    }

    QDBusMessage Mock(const char* method, const QList<QVariant>& arguments = {}) const
    {
        return session_.Call("org.freedesktop.systemd1", "/org/freedesktop/systemd1", "org.freedesktop.DBus.Mock", method,
                             arguments);
    }

    std::vector<std::string> Units() const
    {
        const QDBusMessage reply = Mock("Units");
        if (reply.type() != QDBusMessage::ReplyMessage)
            return {"Units failed: " + reply.errorMessage().toStdString()};
        std::vector<std::string> units;
        for (const QString& unit : reply.arguments().constFirst().toStringList())
            units.push_back(unit.toStdString());
        return units;
    }

    // The manager keeps the calls of these methods unanswered until it is told to answer them.
    void HoldAnswers(const QStringList& methods) { Mock("HoldAnswers", {methods}); }
    uint HeldAnswers() const { return Mock("HeldAnswers").arguments().value(0).toUInt(); }

    static std::string TimerAt(const char* calendar, const char* description)
    {
        return std::string("tavenor-wake.timer Description=") + description + " TimersCalendar=[(OnCalendar, "
               + calendar + ")] WakeSystem=yes AccuracyUSec=1000000 RemainAfterElapse=no [tavenor-wake.service "
               "Description=" + description + " Type=oneshot ExecStart=[(/bin/true, [/bin/true], no)]]";
    }

    static bool Settles(const os::SystemdWakeTimer& timer)
    {
        return RunUntil([&] { return timer.Settled(); });
    }

    const LocalZone utc_{"UTC"};
    int argc_ = 1;
    char name_[13] = "systemd_test";
    char* argv_[2] = {name_, nullptr};
    QCoreApplication application_{argc_, argv_};
    PrivateSessionBus session_;
};

constexpr const char* AtTen = "Tavenor: budík 25.12.2026 v 22:00:00";
constexpr const char* AtEleven = "Tavenor: budík 25.12.2026 v 23:00:00";

TEST_F(SystemdWakeTimerTest, ATransientTimerWakesTheSystemAndIsReplacedNotAdded)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "the mock manager holds CAP_WAKE_ALARM only when root starts it";
    StartManager();
    os::SystemdWakeTimer timer;
    int changes = 0;
    timer.OnStatusChange([&changes] { ++changes; });
    timer.Set(ChristmasTen, AtTen);
    EXPECT_EQ(timer.Status(), os::WakeStatus::Setting) << "Set returns before the manager answers";
    ASSERT_TRUE(Settles(timer));
    EXPECT_THAT(Units(), ElementsAre(TimerAt("2026-12-25 22:00:00 UTC", AtTen)));
    EXPECT_EQ(timer.Status(), os::WakeStatus::Set);
    EXPECT_EQ(changes, 2) << "setting, then set";

    timer.Set(ChristmasTen + 1.0 / 24, AtEleven);
    ASSERT_TRUE(Settles(timer));
    EXPECT_THAT(Units(), ElementsAre(TimerAt("2026-12-25 23:00:00 UTC", AtEleven))) << "one timer, at the new time";

    timer.Clear();
    EXPECT_EQ(timer.Status(), os::WakeStatus::NotWanted);
    ASSERT_TRUE(Settles(timer));
    EXPECT_THAT(Units(), IsEmpty());
    timer.Clear(); // nothing there: nothing happens
    ASSERT_TRUE(Settles(timer));
    EXPECT_THAT(Units(), IsEmpty());

    // A timer another run left set goes at this one's Clear.
    os::SystemdWakeTimer earlier;
    earlier.Set(ChristmasTen, AtTen);
    ASSERT_TRUE(Settles(earlier));
    ASSERT_THAT(Units(), ElementsAre(TimerAt("2026-12-25 22:00:00 UTC", AtTen)));
    timer.Clear();
    ASSERT_TRUE(Settles(timer));
    EXPECT_THAT(Units(), IsEmpty());
}

TEST_F(SystemdWakeTimerTest, ATimerThatMayBeSetGoesWithTheProgram)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "the mock manager holds CAP_WAKE_ALARM only when root starts it";
    StartManager();
    {
        os::SystemdWakeTimer timer;
        timer.Set(ChristmasTen, AtTen);
        ASSERT_TRUE(Settles(timer));
        ASSERT_THAT(Units(), SizeIs(1));
    }
    EXPECT_THAT(Units(), IsEmpty()) << "the stops were on the bus before the end returned";
}

TEST_F(SystemdWakeTimerTest, AManagerThatCannotWakeTheSystemGetsNoTimerAndSaysWhy)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "dropping CAP_WAKE_ALARM from the mock manager needs root (setpriv)";
    StartManager({"setpriv", "--bounding-set=-wake_alarm", "--"});
    os::SystemdWakeTimer timer;
    timer.Set(ChristmasTen, AtTen);
    ASSERT_TRUE(Settles(timer));
    EXPECT_THAT(Units(), IsEmpty()) << "without CAP_WAKE_ALARM the manager could not wake the system";
    EXPECT_EQ(timer.Status(), os::WakeStatus::NoWakePermission);
}

TEST_F(SystemdWakeTimerTest, WithoutAServiceManagerNothingIsSetAndNothingWaits)
{
    os::SystemdWakeTimer timer;
    timer.Set(ChristmasTen, AtTen);
    ASSERT_TRUE(Settles(timer));
    EXPECT_EQ(timer.Status(), os::WakeStatus::NoService);
    timer.Clear();
    ASSERT_TRUE(Settles(timer));
    EXPECT_EQ(timer.Status(), os::WakeStatus::NotWanted);
    StartManager();
    EXPECT_THAT(Units(), IsEmpty());
}

// A manager that answers the start only after the timer was cleared: the timer it made then is
// stopped at once.
TEST_F(SystemdWakeTimerTest, ATimerMadeAfterItsWishWasDroppedIsStoppedAtOnce)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "the mock manager holds CAP_WAKE_ALARM only when root starts it";
    StartManager();
    os::SystemdWakeTimer timer;
    HoldAnswers({"StartTransientUnit"});
    timer.Set(ChristmasTen, AtTen);
    ASSERT_TRUE(RunUntil([&] { return HeldAnswers() == 1; })) << "the start was sent";
    timer.Clear();
    timer.Set(ChristmasTen + 1.0 / 24, AtEleven);
    timer.Clear();
    HoldAnswers({});
    ASSERT_TRUE(Settles(timer));
    EXPECT_THAT(Units(), IsEmpty());
    EXPECT_EQ(timer.Status(), os::WakeStatus::NotWanted);

    HoldAnswers({"StartTransientUnit"});
    timer.Set(ChristmasTen, AtTen);
    ASSERT_TRUE(RunUntil([&] { return HeldAnswers() == 1; }));
    timer.Set(ChristmasTen + 1.0 / 24, AtEleven);
    HoldAnswers({});
    ASSERT_TRUE(Settles(timer));
    EXPECT_THAT(Units(), ElementsAre(TimerAt("2026-12-25 23:00:00 UTC", AtEleven))) << "the newest wish stands";
    EXPECT_EQ(timer.Status(), os::WakeStatus::Set);
}

// A manager that takes every call and never answers: neither the wishes nor the end wait for it.
TEST_F(SystemdWakeTimerTest, AManagerThatNeverAnswersCostsNoWait)
{
    StartManager();
    HoldAnswers({"StopUnit", "ResetFailedUnit", "StartTransientUnit"});
    const auto started = std::chrono::steady_clock::now();
    {
        os::SystemdWakeTimer timer;
        timer.Set(ChristmasTen, AtTen);
        ASSERT_TRUE(RunUntil([&] { return HeldAnswers() > 0; }));
        timer.Clear();
        timer.Set(ChristmasTen + 1.0 / 24, AtEleven);
        EXPECT_FALSE(timer.Settled());
        EXPECT_EQ(timer.Status(), os::WakeStatus::Setting);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5))
        << "nothing waited for the manager (its bus answered at once)";
}

} // namespace

int main(int argc, char** argv)
{
    setenv("DBUS_SESSION_BUS_ADDRESS", DeadBusAddress.c_str(), 1);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
