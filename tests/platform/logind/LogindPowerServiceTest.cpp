#include "platform/logind/LogindPowerService.h"
#include "support/PrivateLogind.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>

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
        ASSERT_TRUE(logind_.IsSystemBus()) << "the test talks only to its private bus, never the machine's";
    }

    PrivateLogind logind_;
    os::LogindPowerService service_;
};

struct RequestCase {
    const char* name;
    os::PowerRequest request;
    std::vector<std::string> managerCalls;
    std::vector<std::string> sessionCalls;
};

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
    ASSERT_TRUE(service_.Reachable());
    const os::PowerOutcome outcome = service_.Request(GetParam().request);
    EXPECT_TRUE(outcome.done) << outcome.reason;
    EXPECT_THAT(outcome.reason, IsEmpty());
    EXPECT_THAT(logind_.Calls(), ElementsAreArray(GetParam().managerCalls))
        << "non-interactive calls with a typed boolean argument";
    EXPECT_THAT(logind_.SessionCalls(), ElementsAreArray(GetParam().sessionCalls))
        << "log-off terminates the session GetSession(\"auto\") named";
}

INSTANTIATE_TEST_SUITE_P(Requests, EachRequest, ::testing::ValuesIn(requestCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
    const char* name;
    os::PowerRequest request;
    const char* method;
    PrivateLogind::On on;
    const char* errorName;
    const char* message;
    const char* reason; // what the outcome must say
};

const RefusalCase refusalCases[] = {
    {"PowerOffDenied", os::PowerRequest::PowerOff, "PowerOff", PrivateLogind::On::Manager,
     "org.freedesktop.DBus.Error.AccessDenied", "Přístup odepřen: vypnout smí jen správce.",
     "Přístup odepřen: vypnout smí jen správce."},
    {"StandbyDenied", os::PowerRequest::Standby, "Suspend", PrivateLogind::On::Manager,
     "org.freedesktop.DBus.Error.AccessDenied", "Access denied", "Access denied"},
    {"RestartNeedsAuthorization", os::PowerRequest::Restart, "Reboot", PrivateLogind::On::Manager,
     "org.freedesktop.DBus.Error.InteractiveAuthorizationRequired", "Interactive authentication required.",
     "Interactive authentication required."},
    {"HibernateWithoutMessageGivesTheErrorName", os::PowerRequest::Hibernate, "Hibernate", PrivateLogind::On::Manager,
     "org.freedesktop.login1.SleepVerbNotSupported", "", "org.freedesktop.login1.SleepVerbNotSupported"},
    {"LogOffWithoutSession", os::PowerRequest::LogOff, "GetSession", PrivateLogind::On::Manager,
     "org.freedesktop.login1.NoSessionForPID", "Caller does not belong to any known session.",
     "Caller does not belong to any known session."},
    {"LogOffTerminateDenied", os::PowerRequest::LogOff, "Terminate", PrivateLogind::On::Session,
     "org.freedesktop.DBus.Error.AccessDenied", "Nelze ukončit relaci.", "Nelze ukončit relaci."},
};

class EachRefusal : public LogindPowerServiceTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(EachRefusal, ReportsNotDoneWithLogindsReason)
{
    logind_.RefuseWith(GetParam().method, GetParam().errorName, GetParam().message, GetParam().on);
    const os::PowerOutcome outcome = service_.Request(GetParam().request);
    EXPECT_FALSE(outcome.done) << "a refused request is not reported as done";
    EXPECT_EQ(outcome.reason, GetParam().reason) << "the reason is logind's own";
}

INSTANTIATE_TEST_SUITE_P(Refusals, EachRefusal, ::testing::ValuesIn(refusalCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LogindPowerServiceTest, LogOffAfterARefusedGetSessionTerminatesNothing)
{
    logind_.RefuseWith("GetSession", "org.freedesktop.login1.NoSessionForPID", "No session.");
    service_.Request(os::PowerRequest::LogOff);
    EXPECT_THAT(logind_.SessionCalls(), IsEmpty());
}

// The real program calls from inside a running QApplication's handlers; the tests' other calls
// run with no application object at all. Both must work.
TEST_F(LogindPowerServiceTest, WorksInsideAQtApplication)
{
    int argc = 1;
    char name[] = "logind_test";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    EXPECT_TRUE(service_.Reachable());
    EXPECT_TRUE(service_.Request(os::PowerRequest::Standby).done);
    EXPECT_THAT(logind_.Calls(), ElementsAre("Suspend(false)"));
}

TEST(LogindPowerServiceWithoutLogind, IsUnreachableAndSaysWhyRequestsFail)
{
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
    EXPECT_FALSE(outcome.done);
    EXPECT_THAT(outcome.reason, HasSubstr("org.freedesktop.login1")) << "the bus names the missing service";
}

TEST(LogindPowerServiceWithoutBus, IsUnreachableAndSaysWhyRequestsFail)
{
    ASSERT_EQ(std::getenv("DBUS_SYSTEM_BUS_ADDRESS"), DeadBusAddress) << "the machine's bus is out of reach";
    os::LogindPowerService service;
    EXPECT_FALSE(service.Reachable());
    for (const os::PowerRequest request : {os::PowerRequest::LogOff, os::PowerRequest::Hibernate}) {
        const os::PowerOutcome outcome = service.Request(request);
        EXPECT_FALSE(outcome.done);
        EXPECT_THAT(outcome.reason, HasSubstr("D-Bus"));
    }
}

} // namespace

int main(int argc, char** argv)
{
    setenv("DBUS_SYSTEM_BUS_ADDRESS", DeadBusAddress.c_str(), 1);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
