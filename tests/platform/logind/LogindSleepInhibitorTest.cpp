// The sleep inhibitor for real: logind's Inhibit against python3-dbusmock's logind template on a
// private system bus, and the portal's Inhibit against the tests' small portal mock on a private
// session bus. What each service holds is read back from it.

#include "platform/logind/LogindSleepInhibitor.h"
#include "support/PrivateLogind.h"
#include "support/PrivateSessionBus.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusObjectPath>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using tavenor::testing::PrivateLogind;
using tavenor::testing::PrivateSessionBus;
using namespace std::chrono_literals;

constexpr const char* Reason = "Vypnutí počítače dne 25.12.2026 v 22:00:00: do té doby počítač neusne.";
constexpr const char* Later = "Vypnutí počítače dne 25.12.2026 v 23:00:00: do té doby počítač neusne.";

// The mocks drop a hold when they notice the descriptor or the connection closed: a moment later,
// which on a loaded machine may be seconds. The wait ends as soon as the wanted value is read.
template <class Read, class Value>
auto Eventually(Read read, const Value& wanted) -> decltype(read())
{
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    auto seen = read();
    while (!(seen == wanted) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
        seen = read();
    }
    return seen;
}

class LogindSleepInhibitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(session_.IsSessionBus()) << "the test talks only to its private buses";
    }

    void StartPortal() { session_.StartMock(PrivateSessionBus::Mock::Portal); }

    // The portal's inhibitions: "<flags>: <reason>".
    std::vector<std::string> PortalInhibitions() const
    {
        std::vector<std::string> texts;
        const QDBusMessage reply = session_.Call("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                                                 "org.freedesktop.DBus.Mock", "ListInhibitions");
        if (reply.type() != QDBusMessage::ReplyMessage)
            return {"ListInhibitions failed: " + reply.errorMessage().toStdString()};
        const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            uint flags = 0;
            QString reason, caller;
            QDBusObjectPath request;
            list.beginStructure();
            list >> flags >> reason >> caller >> request;
            list.endStructure();
            texts.push_back(std::to_string(flags) + ": " + reason.toStdString());
        }
        list.endArray();
        return texts;
    }

    PrivateSessionBus session_;
};

const std::string HeldByLogind = std::string("sleep Tavenor block: ") + Reason;

TEST_F(LogindSleepInhibitorTest, HoldsSleepAtLogindAndThePortalAndLetsGoOfBoth)
{
    PrivateLogind logind;
    ASSERT_TRUE(logind.IsSystemBus());
    StartPortal();
    os::LogindSleepInhibitor inhibitor;

    inhibitor.Hold(Reason);
    EXPECT_THAT(logind.Inhibitors(), ElementsAre(HeldByLogind)) << "a sleep inhibitor in block mode, never idle";
    EXPECT_THAT(PortalInhibitions(), ElementsAre(std::string("4: ") + Reason)) << "the portal's suspend flag alone";

    inhibitor.Hold(Later);
    const std::vector<std::string> later = {std::string("sleep Tavenor block: ") + Later};
    EXPECT_EQ(Eventually([&] { return logind.Inhibitors(); }, later), later) << "a new reason replaces the hold";
    const std::vector<std::string> portalLater = {std::string("4: ") + Later};
    EXPECT_EQ(Eventually([&] { return PortalInhibitions(); }, portalLater), portalLater);

    inhibitor.Release();
    const std::vector<std::string> none;
    EXPECT_EQ(Eventually([&] { return logind.Inhibitors(); }, none), none) << "closing the descriptor lets go";
    EXPECT_EQ(Eventually([&] { return PortalInhibitions(); }, none), none) << "closing the request lets go";
    inhibitor.Release(); // nothing held: nothing happens
}

TEST_F(LogindSleepInhibitorTest, AnInhibitorThatGoesLetsGo)
{
    PrivateLogind logind;
    StartPortal();
    {
        os::LogindSleepInhibitor inhibitor;
        inhibitor.Hold(Reason);
        ASSERT_THAT(logind.Inhibitors(), ElementsAre(HeldByLogind));
        ASSERT_THAT(PortalInhibitions(), ElementsAre(std::string("4: ") + Reason));
    }
    const std::vector<std::string> none;
    EXPECT_EQ(Eventually([&] { return logind.Inhibitors(); }, none), none);
    EXPECT_EQ(Eventually([&] { return PortalInhibitions(); }, none), none);
}

TEST_F(LogindSleepInhibitorTest, EachServiceThatIsMissingIsDoneWithout)
{
    {
        SCOPED_TRACE("no portal on the session bus");
        PrivateLogind logind;
        os::LogindSleepInhibitor inhibitor;
        inhibitor.Hold(Reason);
        EXPECT_THAT(logind.Inhibitors(), ElementsAre(HeldByLogind));
        inhibitor.Release();
        const std::vector<std::string> none;
        EXPECT_EQ(Eventually([&] { return logind.Inhibitors(); }, none), none);
    }
    {
        SCOPED_TRACE("no logind on the system bus");
        PrivateLogind logind(PrivateLogind::Logind::Absent);
        StartPortal();
        os::LogindSleepInhibitor inhibitor;
        inhibitor.Hold(Reason);
        EXPECT_THAT(PortalInhibitions(), ElementsAre(std::string("4: ") + Reason));
        inhibitor.Release();
        const std::vector<std::string> none;
        EXPECT_EQ(Eventually([&] { return PortalInhibitions(); }, none), none);
    }
}

} // namespace
