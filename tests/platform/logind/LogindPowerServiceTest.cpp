/*
 * Checks that LogindPowerService turns each power request into the right logind calls, and each
 * refusal, silence or absence into the right PowerFailure. The calls go to a PrivateLogind on a
 * bus of its own, which records them and can be told to refuse or to answer slowly. Before any
 * test runs, main points the system bus address at a socket that does not exist, so a service used
 * without a PrivateLogind finds no bus. Tables drive the plain requests and the refusals;
 * SlowLogind adds a Qt application to measure waiting, and the last two tests take away first the
 * power manager and then the bus.
 */
#include "platform/logind/LogindPowerService.h"
#include "support/PrivateLogind.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <chrono>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using tavenor::testing::PrivateLogind;

namespace {

// Nothing in this program may reach the machine's own bus: until a test's private bus is up,
// "the system bus" is a socket that does not exist.
const std::string DeadBusAddress = "unix:path=/nonexistent/tavenor-test/no_bus_socket";

class LogindPowerServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so no power
        // request is sent unless the bus is the private one.
        ASSERT_TRUE(logind_.IsSystemBus()) << "the test talks only to its private bus, never the machine's";
    }

    // Declared before service_, so the private bus is there before the service is constructed and
    // outlives it.
    PrivateLogind logind_;
    os::LogindPowerService service_;
};

// One request with the calls it must cause, written as PrivateLogind records them. Both lists are
// compared in full and in order, so an extra call fails the test just as a missing one does.
struct RequestCase {
    const char* name;
    os::PowerRequest request;
    std::vector<std::string> managerCalls;
    std::vector<std::string> sessionCalls;
};

// Log-off is the only request in two steps: it asks the manager for the session and then ends that
// session. The others are one manager call each and must leave the session untouched.
const RequestCase requestCases[] = {
    {"LogOffEndsOwnSession", os::PowerRequest::LogOff, {"GetSession(\"auto\")"}, {"Terminate()"}},
    {"StandbySuspends", os::PowerRequest::Standby, {"Suspend(false)"}, {}},
    {"RestartReboots", os::PowerRequest::Restart, {"Reboot(false)"}, {}},
    {"PowerOffPowersOff", os::PowerRequest::PowerOff, {"PowerOff(false)"}, {}},
    {"HibernateHibernates", os::PowerRequest::Hibernate, {"Hibernate(false)"}, {}},
};

class EachRequest : public LogindPowerServiceTest, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(EachRequest, MakesExactlyItsLogindCallsAndReportsDone)
{
    // Since the recorded calls are compared exactly below, this question must not appear among
    // them.
    ASSERT_TRUE(service_.Reachable());
    const os::PowerOutcome outcome = service_.Request(GetParam().request);
    EXPECT_TRUE(outcome.Done()) << outcome.detail;
    EXPECT_THAT(outcome.detail, IsEmpty());
    EXPECT_THAT(logind_.Calls(), ElementsAreArray(GetParam().managerCalls))
        << "non-interactive calls with a typed boolean argument";
    EXPECT_THAT(logind_.SessionCalls(), ElementsAreArray(GetParam().sessionCalls))
        << "log-off terminates the session GetSession(\"auto\") named";
}

INSTANTIATE_TEST_SUITE_P(Requests, EachRequest, ::testing::ValuesIn(requestCases),
                         [](const auto& row) { return std::string(row.param.name); });

// One refusal: the method that answers with an error, the object it is refused on, the error's
// name and words, and the outcome the service must make of them.
struct RefusalCase {
    const char* name;
    os::PowerRequest request;
    const char* method;
    PrivateLogind::On on;
    const char* errorName;
    const char* message;
    os::PowerFailure failure;
    const char* detail; // logind's words as kept for the user: only what adds something
};

// Sent below under the same error name as a plain denial, so only the words can tell the service
// that an inhibitor is holding the request.
constexpr const char* InhibitedText =
    "Operation inhibited by \"zaloha\" (PID 4242 \"rsync\", user root), reason is \"Záloha disku\".";

// The expected details follow a pattern. Specific words are kept without their final full stop,
// generic ones such as "Access denied" become empty, and an unknown error without words gives its
// own name. Two different error names stand for NotSupported, and log-off can be refused at either
// of its two steps.
const RefusalCase refusalCases[] = {
    {"PowerOffDeniedWithItsOwnWords", os::PowerRequest::PowerOff, "PowerOff", PrivateLogind::On::Manager,
     "org.freedesktop.DBus.Error.AccessDenied", "Přístup odepřen: vypnout smí jen správce.",
     os::PowerFailure::AccessDenied, "Přístup odepřen: vypnout smí jen správce"},
    {"StandbyDeniedGenerically", os::PowerRequest::Standby, "Suspend", PrivateLogind::On::Manager,
     "org.freedesktop.DBus.Error.AccessDenied", "Access denied", os::PowerFailure::AccessDenied, ""},
    {"RestartNeedsAuthorization", os::PowerRequest::Restart, "Reboot", PrivateLogind::On::Manager,
     "org.freedesktop.DBus.Error.InteractiveAuthorizationRequired", "Interactive authentication required.",
     os::PowerFailure::AuthenticationRequired, ""},
    {"HibernateVerbNotSupported", os::PowerRequest::Hibernate, "Hibernate", PrivateLogind::On::Manager,
     "org.freedesktop.login1.SleepVerbNotSupported", "", os::PowerFailure::NotSupported, ""},
    {"HibernateWithoutSwapSaysWhy", os::PowerRequest::Hibernate, "Hibernate", PrivateLogind::On::Manager,
     "org.freedesktop.DBus.Error.NotSupported",
     "Not enough suitable swap space for hibernation available on compatible block devices and file systems.",
     os::PowerFailure::NotSupported,
     "Not enough suitable swap space for hibernation available on compatible block devices and file systems"},
    {"PowerOffHeldByAnInhibitor", os::PowerRequest::PowerOff, "PowerOff", PrivateLogind::On::Manager,
     "org.freedesktop.DBus.Error.AccessDenied", InhibitedText, os::PowerFailure::Inhibited,
     "Operation inhibited by \"zaloha\" (PID 4242 \"rsync\", user root), reason is \"Záloha disku\""},
    {"RestartWhileAnotherIsUnderWay", os::PowerRequest::Restart, "Reboot", PrivateLogind::On::Manager,
     "org.freedesktop.login1.OperationInProgress", "There's already a shutdown or sleep operation in progress",
     os::PowerFailure::InProgress, ""},
    {"LogOffWithoutSession", os::PowerRequest::LogOff, "GetSession", PrivateLogind::On::Manager,
     "org.freedesktop.login1.NoSessionForPID", "Caller does not belong to any known session.",
     os::PowerFailure::NoSession, ""},
    {"LogOffTerminateDenied", os::PowerRequest::LogOff, "Terminate", PrivateLogind::On::Session,
     "org.freedesktop.DBus.Error.AccessDenied", "Nelze ukončit relaci.", os::PowerFailure::AccessDenied,
     "Nelze ukončit relaci"},
    {"AnUnknownErrorWithoutWordsGivesItsName", os::PowerRequest::PowerOff, "PowerOff", PrivateLogind::On::Manager,
     "org.example.Strange", "", os::PowerFailure::Other, "org.example.Strange"},
};

class EachRefusal : public LogindPowerServiceTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(EachRefusal, IsNotDoneAndSaysWhatKindOfRefusalItWas)
{
    // The refusal has to be in place before the request. For log-off it may sit on the session, in
    // which case GetSession still succeeds and Terminate fails.
    logind_.RefuseWith(GetParam().method, GetParam().errorName, GetParam().message, GetParam().on);
    const os::PowerOutcome outcome = service_.Request(GetParam().request);
    EXPECT_FALSE(outcome.Done()) << "a refused request is not reported as done";
    EXPECT_EQ(outcome.failure, GetParam().failure);
    EXPECT_EQ(outcome.detail, GetParam().detail) << "logind's own words only where they add something";
}

INSTANTIATE_TEST_SUITE_P(Refusals, EachRefusal, ::testing::ValuesIn(refusalCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(LogindPowerServiceTest, LogOffAfterARefusedGetSessionTerminatesNothing)
{
    logind_.RefuseWith("GetSession", "org.freedesktop.login1.NoSessionForPID", "No session.");
    // The outcome is left aside because the refusal table already checks it. What counts here is
    // that no Terminate goes out when there is no session to name.
    service_.Request(os::PowerRequest::LogOff);
    EXPECT_THAT(logind_.SessionCalls(), IsEmpty());
}

// The real program calls from inside a running QApplication's handlers; the tests' other calls
// run with no application object at all. Both must work.
TEST_F(LogindPowerServiceTest, WorksInsideAQtApplication)
{
    // QCoreApplication keeps referring to argc and argv, so they are declared before it and
    // outlive it.
    int argc = 1;
    char name[] = "logind_test";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    EXPECT_TRUE(service_.Reachable());
    EXPECT_TRUE(service_.Request(os::PowerRequest::Standby).Done());
    EXPECT_THAT(logind_.Calls(), ElementsAre("Suspend(false)"));
}

// A power manager that takes its time: the call waits in the running message loop, and gives up
// within its bound with NoReply.
class SlowLogind : public LogindPowerServiceTest {
protected:
    struct Waited {
        os::PowerOutcome outcome;
        std::chrono::milliseconds took{};
        int ticks = 0; // of a 500 ms timer, while the call was out
    };

    // Sends one request while a timer runs on the same thread. The timer can fire only if events
    // are processed during the call, so the tick count shows whether the message loop kept running
    // while Request waited.
    Waited RequestWhileTicking(os::PowerRequest request)
    {
        Waited waited;
        // Declared after waited and so destroyed before it; the handler holds a reference to
        // waited and must not outlive it.
        QTimer tick;
        tick.setInterval(500);
        QObject::connect(&tick, &QTimer::timeout, [&waited] { ++waited.ticks; });
        tick.start();
        const auto started = std::chrono::steady_clock::now();
        waited.outcome = service_.Request(request);
        waited.took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        return waited;
    }

    int argc_ = 1;
    char name_[12] = "logind_test";
    char* argv_[2] = {name_, nullptr};
    // Comes after the arguments it refers to. As a member of the derived class it is also
    // constructed after the service and destroyed before it, so the service is created while no
    // application exists yet.
    QCoreApplication application_{argc_, argv_};
};

using namespace std::chrono_literals;

TEST_F(SlowLogind, APowerOffThatNeverAnswersIsGivenUpWithinItsBoundWhileTheLoopRuns)
{
    // Thirty seconds is well past the bound, so the wait must end by the service giving up and not
    // by an answer.
    logind_.SlowDown("PowerOff", 30);
    const Waited waited = RequestWhileTicking(os::PowerRequest::PowerOff);
    EXPECT_EQ(waited.outcome.failure, os::PowerFailure::NoReply);
    EXPECT_THAT(waited.outcome.detail, IsEmpty()) << "D-Bus's English boilerplate is not passed on";
    EXPECT_GE(waited.took, 9s) << "the bound is about ten seconds";
    EXPECT_LE(waited.took, 15s) << "not the 30 s the method takes, nor D-Bus's default 25 s";
    // Ten seconds of 500 ms ticks make about 20; asking for 15 leaves room for a busy machine.
    EXPECT_GE(waited.ticks, 15) << "timers kept firing while the request was out";
}

TEST_F(SlowLogind, LoggingOffMakesItsTwoCallsWithinOneBound)
{
    // Each answer alone would fit in a bound of about ten seconds. After the first 6 s only about
    // 4 s are left for the second call, which needs 6, so the request fails only if both calls
    // share one bound.
    logind_.SlowDown("GetSession", 6);
    logind_.SlowDown("Terminate", 6, PrivateLogind::On::Session);
    const Waited waited = RequestWhileTicking(os::PowerRequest::LogOff);
    EXPECT_EQ(waited.outcome.failure, os::PowerFailure::NoReply) << "12 s of answers do not fit in the bound";
    EXPECT_LE(waited.took, 12s) << "one bound for both calls, not one each";
    EXPECT_GE(waited.ticks, 15);
}

TEST(LogindPowerServiceWithoutLogind, IsUnreachableAndSaysWhyRequestsFail)
{
    // One service object lives through both halves: the first PrivateLogind goes away with the
    // inner block, and the second offers a bus with no logind on it. An answer remembered from the
    // first half would fail the check that follows.
    os::LogindPowerService service;
    {
        PrivateLogind logind;
        ASSERT_TRUE(logind.IsSystemBus());
        EXPECT_TRUE(service.Reachable());
    }
    PrivateLogind busOnly(PrivateLogind::Logind::Absent);
    ASSERT_TRUE(busOnly.IsSystemBus());
    EXPECT_FALSE(service.Reachable()) << "reachability is asked afresh at each use";
    const os::PowerOutcome outcome = service.Request(os::PowerRequest::PowerOff);
    EXPECT_EQ(outcome.failure, os::PowerFailure::ManagerAbsent);
    EXPECT_THAT(outcome.detail, IsEmpty()) << "the bus's English boilerplate is not passed on";
}

TEST(LogindPowerServiceWithoutBus, IsUnreachableAndSaysWhyRequestsFail)
{
    // Comparing with a std::string compares the text and not the pointers. It also shows that no
    // earlier test has left its private address in the environment.
    ASSERT_EQ(std::getenv("DBUS_SYSTEM_BUS_ADDRESS"), DeadBusAddress) << "the machine's bus is out of reach";
    os::LogindPowerService service;
    EXPECT_FALSE(service.Reachable());
    // One request that begins by looking up the session and one that is a single manager call, so
    // both routes must report the missing bus.
    for (const os::PowerRequest request : {os::PowerRequest::LogOff, os::PowerRequest::Hibernate}) {
        const os::PowerOutcome outcome = service.Request(request);
        EXPECT_EQ(outcome.failure, os::PowerFailure::BusAbsent);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Set before any test runs, so every service and PrivateLogind is created after the real
    // address has been replaced.
    setenv("DBUS_SYSTEM_BUS_ADDRESS", DeadBusAddress.c_str(), 1);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
