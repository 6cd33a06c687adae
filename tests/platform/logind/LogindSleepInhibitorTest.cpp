// The sleep inhibitor for real: logind's Inhibit against python3-dbusmock's logind template on a
// private system bus; gnome-session's, the freedesktop PowerManagement's and the portal's Inhibit
// against the tests' own mocks on a private session bus. What each service holds is read back
// from it. The inhibitor never waits for a service: the tests run the message loop until the
// services have answered.

#include "platform/logind/LogindSleepInhibitor.h"
#include "support/PrivateLogind.h"
#include "support/PrivateSessionBus.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QEventLoop>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using tavenor::testing::PrivateLogind;
using tavenor::testing::PrivateSessionBus;
using namespace std::chrono_literals;
using Texts = std::vector<std::string>;

constexpr const char* Reason = "Vypnutí počítače dne 25.12.2026 v 22:00:00: do té doby počítač neusne.";
constexpr const char* Later = "Vypnutí počítače dne 25.12.2026 v 23:00:00: do té doby počítač neusne.";

// Runs the message loop until `done` holds, for as long as a loaded machine may need (30 s at
// most); whether it came to hold. The wait ends as soon as it holds.
bool RunUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The services drop a hold when they notice the descriptor or the connection closed, or when
// the letting go reaches them: a moment later, which on a loaded machine may be seconds. Reads
// until `wanted` is seen, with the message loop running.
template <class Read>
auto Eventually(Read read, const decltype(read())& wanted) -> decltype(read())
{
    auto seen = read();
    RunUntil([&] { return (seen = read()) == wanted; });
    return seen;
}

class LogindSleepInhibitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(session_.IsSessionBus()) << "the test talks only to its private buses";
    }

    void StartPortal() { session_.StartMock(PrivateSessionBus::Mock::Portal); }
    void StartGnomeSession() { session_.StartMock(PrivateSessionBus::Mock::GnomeSession); }
    void StartPowerManagement() { session_.StartMock(PrivateSessionBus::Mock::PowerManagement); }

    QDBusMessage Mock(const char* service, const char* path, const char* method, const QList<QVariant>& arguments = {}) const
    {
        return session_.Call(service, path, "org.freedesktop.DBus.Mock", method, arguments);
    }

    // The portal's inhibitions: "<flags>: <reason>".
    Texts PortalInhibitions() const
    {
        const QDBusMessage reply = Mock("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop", "ListInhibitions");
        if (reply.type() != QDBusMessage::ReplyMessage)
            return {"ListInhibitions failed: " + reply.errorMessage().toStdString()};
        Texts texts;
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

    // gnome-session's inhibitions: "<app id> <flags>: <reason>".
    Texts GnomeInhibitions() const
    {
        const QDBusMessage reply = Mock("org.gnome.SessionManager", "/org/gnome/SessionManager", "ListInhibitions");
        if (reply.type() != QDBusMessage::ReplyMessage)
            return {"ListInhibitions failed: " + reply.errorMessage().toStdString()};
        Texts texts;
        const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            QString app, reason;
            uint flags = 0, cookie = 0;
            list.beginStructure();
            list >> app >> reason >> flags >> cookie;
            list.endStructure();
            texts.push_back(app.toStdString() + " " + std::to_string(flags) + ": " + reason.toStdString());
        }
        list.endArray();
        return texts;
    }

    // PowerManagement's inhibitions: "<application>: <reason>".
    Texts PowerManagementInhibitions() const
    {
        const QDBusMessage reply =
            Mock("org.freedesktop.PowerManagement", "/org/freedesktop/PowerManagement/Inhibit", "ListInhibitions");
        if (reply.type() != QDBusMessage::ReplyMessage)
            return {"ListInhibitions failed: " + reply.errorMessage().toStdString()};
        Texts texts;
        const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            QString app, reason;
            uint cookie = 0;
            list.beginStructure();
            list >> app >> reason >> cookie;
            list.endStructure();
            texts.push_back(app.toStdString() + ": " + reason.toStdString());
        }
        list.endArray();
        return texts;
    }

    // Makes both desktop services keep their answers to Inhibit (true) or give them (false).
    void HoldDesktopAnswers(bool hold)
    {
        Mock("org.gnome.SessionManager", "/org/gnome/SessionManager", "HoldAnswers", {hold});
        Mock("org.freedesktop.PowerManagement", "/org/freedesktop/PowerManagement/Inhibit", "HoldAnswers", {hold});
    }

    // Whether both desktop services have been asked and keep the answer.
    bool DesktopAnswersHeld(uint count) const
    {
        return Mock("org.gnome.SessionManager", "/org/gnome/SessionManager", "HeldAnswers").arguments().value(0).toUInt()
                   == count
               && Mock("org.freedesktop.PowerManagement", "/org/freedesktop/PowerManagement/Inhibit", "HeldAnswers")
                          .arguments()
                          .value(0)
                          .toUInt()
                      == count;
    }

    int argc_ = 1;
    char name_[12] = "logind_test";
    char* argv_[2] = {name_, nullptr};
    QCoreApplication application_{argc_, argv_};
    PrivateSessionBus session_;
};

Texts HeldByLogind(const char* reason)
{
    return {std::string("sleep Tavenor block: ") + reason};
}
Texts HeldByGnome(const char* reason)
{
    return {std::string("cz.orvelin.Tavenor 4: ") + reason};
}
Texts HeldByPowerManagement(const char* reason)
{
    return {std::string("Tavenor: ") + reason};
}

TEST_F(LogindSleepInhibitorTest, HoldsSleepAtLogindAndAtTheDesktopsServicesAndLetsGoOfAll)
{
    PrivateLogind logind;
    ASSERT_TRUE(logind.IsSystemBus());
    StartGnomeSession();
    StartPowerManagement();
    StartPortal();
    os::LogindSleepInhibitor inhibitor(os::DesktopHolds::Unsandboxed);

    inhibitor.Hold(Reason);
    ASSERT_TRUE(RunUntil([&] { return inhibitor.Settled(); }));
    EXPECT_THAT(inhibitor.Holding(), ElementsAre("logind", "gnome-session", "PowerManagement"))
        << "each hold counts once its service has answered with it";
    EXPECT_EQ(logind.Inhibitors(), HeldByLogind(Reason)) << "a sleep inhibitor in block mode, never idle";
    EXPECT_EQ(GnomeInhibitions(), HeldByGnome(Reason)) << "the application id and the suspend flag alone";
    EXPECT_EQ(PowerManagementInhibitions(), HeldByPowerManagement(Reason));
    EXPECT_THAT(PortalInhibitions(), IsEmpty()) << "outside a sandbox the portal is not asked";

    inhibitor.Hold(Later);
    EXPECT_EQ(Eventually([&] { return logind.Inhibitors(); }, HeldByLogind(Later)), HeldByLogind(Later))
        << "a new reason replaces the hold";
    EXPECT_EQ(Eventually([&] { return GnomeInhibitions(); }, HeldByGnome(Later)), HeldByGnome(Later));
    EXPECT_EQ(Eventually([&] { return PowerManagementInhibitions(); }, HeldByPowerManagement(Later)),
              HeldByPowerManagement(Later));

    inhibitor.Release();
    EXPECT_THAT(inhibitor.Holding(), IsEmpty());
    const Texts none;
    EXPECT_EQ(Eventually([&] { return logind.Inhibitors(); }, none), none) << "closing the descriptor lets go";
    EXPECT_EQ(Eventually([&] { return GnomeInhibitions(); }, none), none) << "Uninhibit with the cookie lets go";
    EXPECT_EQ(Eventually([&] { return PowerManagementInhibitions(); }, none), none) << "UnInhibit lets go";
    inhibitor.Release(); // nothing held: nothing happens
}

TEST_F(LogindSleepInhibitorTest, InsideASandboxThePortalHoldsInsteadOfTheDesktopsServices)
{
    PrivateLogind logind;
    StartGnomeSession();
    StartPortal();
    os::LogindSleepInhibitor inhibitor(os::DesktopHolds::Sandboxed);
    inhibitor.Hold(Reason);
    ASSERT_TRUE(RunUntil([&] { return inhibitor.Settled(); }));
    EXPECT_THAT(PortalInhibitions(), ElementsAre(std::string("4: ") + Reason)) << "the portal's suspend flag alone";
    EXPECT_THAT(GnomeInhibitions(), IsEmpty());
    EXPECT_EQ(logind.Inhibitors(), HeldByLogind(Reason));
    inhibitor.Release();
    const Texts none;
    EXPECT_EQ(Eventually([&] { return PortalInhibitions(); }, none), none) << "closing the request lets go";
}

TEST_F(LogindSleepInhibitorTest, AnInhibitorThatGoesLetsGo)
{
    PrivateLogind logind;
    StartGnomeSession();
    StartPowerManagement();
    {
        os::LogindSleepInhibitor inhibitor(os::DesktopHolds::Unsandboxed);
        inhibitor.Hold(Reason);
        ASSERT_TRUE(RunUntil([&] { return inhibitor.Settled(); }));
        ASSERT_EQ(logind.Inhibitors(), HeldByLogind(Reason));
        ASSERT_EQ(GnomeInhibitions(), HeldByGnome(Reason));
    }
    const Texts none;
    EXPECT_EQ(Eventually([&] { return logind.Inhibitors(); }, none), none);
    EXPECT_EQ(Eventually([&] { return GnomeInhibitions(); }, none), none);
    EXPECT_EQ(Eventually([&] { return PowerManagementInhibitions(); }, none), none);
}

TEST_F(LogindSleepInhibitorTest, EachServiceThatIsMissingIsDoneWithout)
{
    {
        SCOPED_TRACE("only logind");
        PrivateLogind logind;
        os::LogindSleepInhibitor inhibitor;
        inhibitor.Hold(Reason);
        ASSERT_TRUE(RunUntil([&] { return inhibitor.Settled(); }));
        EXPECT_THAT(inhibitor.Holding(), ElementsAre("logind"));
        EXPECT_EQ(logind.Inhibitors(), HeldByLogind(Reason));
        inhibitor.Release();
        const Texts none;
        EXPECT_EQ(Eventually([&] { return logind.Inhibitors(); }, none), none);
    }
    {
        SCOPED_TRACE("no logind on the system bus");
        PrivateLogind logind(PrivateLogind::Logind::Absent);
        StartPowerManagement();
        os::LogindSleepInhibitor inhibitor(os::DesktopHolds::Unsandboxed);
        inhibitor.Hold(Reason);
        ASSERT_TRUE(RunUntil([&] { return inhibitor.Settled(); }));
        EXPECT_THAT(inhibitor.Holding(), ElementsAre("PowerManagement"));
        EXPECT_EQ(PowerManagementInhibitions(), HeldByPowerManagement(Reason));
    }
}

// A service that answers only after the wish it answers was dropped or replaced: what it hands
// out then is let go at once, and the newest wish is what stays held.
TEST_F(LogindSleepInhibitorTest, AnAnswerThatComesAfterItsWishIsLetGoAtOnce)
{
    PrivateLogind logind(PrivateLogind::Logind::Absent);
    StartGnomeSession();
    StartPowerManagement();
    os::LogindSleepInhibitor inhibitor(os::DesktopHolds::Unsandboxed);
    const Texts none;
    {
        SCOPED_TRACE("dropped: released while the take was out");
        HoldDesktopAnswers(true);
        inhibitor.Hold(Reason);
        ASSERT_TRUE(RunUntil([&] { return DesktopAnswersHeld(1); })) << "both services were asked";
        inhibitor.Release();
        HoldDesktopAnswers(false);
        ASSERT_TRUE(RunUntil([&] { return inhibitor.Settled(); }));
        EXPECT_THAT(inhibitor.Holding(), IsEmpty());
        EXPECT_EQ(Eventually([&] { return GnomeInhibitions(); }, none), none) << "the late cookie was given back";
        EXPECT_EQ(Eventually([&] { return PowerManagementInhibitions(); }, none), none);
    }
    {
        SCOPED_TRACE("replaced: a new reason while the take was out");
        HoldDesktopAnswers(true);
        inhibitor.Hold(Reason);
        ASSERT_TRUE(RunUntil([&] { return DesktopAnswersHeld(1); }));
        inhibitor.Hold(Later);
        HoldDesktopAnswers(false);
        ASSERT_TRUE(RunUntil([&] { return inhibitor.Settled(); }));
        EXPECT_EQ(Eventually([&] { return GnomeInhibitions(); }, HeldByGnome(Later)), HeldByGnome(Later));
        EXPECT_EQ(Eventually([&] { return PowerManagementInhibitions(); }, HeldByPowerManagement(Later)),
                  HeldByPowerManagement(Later));
        EXPECT_THAT(inhibitor.Holding(), ElementsAre("gnome-session", "PowerManagement"));
    }
}

TEST_F(LogindSleepInhibitorTest, ALateDescriptorFromLogindIsClosedAtOnce)
{
    PrivateLogind logind;
    logind.SlowDown("Inhibit", 1);
    os::LogindSleepInhibitor inhibitor(os::DesktopHolds::Unsandboxed);
    inhibitor.Hold(Reason);
    EXPECT_FALSE(inhibitor.Settled()) << "Hold returns before logind answers";
    inhibitor.Release();
    ASSERT_TRUE(RunUntil([&] { return inhibitor.Settled(); }));
    EXPECT_THAT(logind.Calls(), ElementsAre(std::string("Inhibit(\"sleep\", \"Tavenor\", \"") + Reason + "\", \"block\")"))
        << "logind was asked and answered";
    const Texts none;
    EXPECT_EQ(Eventually([&] { return logind.Inhibitors(); }, none), none) << "the descriptor that came late was closed";
}

// Services that take every call and never answer: nothing the inhibitor is asked waits for them,
// nor does its end.
TEST_F(LogindSleepInhibitorTest, ServicesThatNeverAnswerCostNoWait)
{
    PrivateLogind logind;
    logind.SlowDown("Inhibit", 60);
    StartGnomeSession();
    StartPowerManagement();
    HoldDesktopAnswers(true);
    const auto started = std::chrono::steady_clock::now();
    {
        os::LogindSleepInhibitor inhibitor(os::DesktopHolds::Unsandboxed);
        inhibitor.Hold(Reason);
        ASSERT_TRUE(RunUntil([&] { return DesktopAnswersHeld(1); }));
        inhibitor.Hold(Later);
        inhibitor.Release();
        inhibitor.Hold(Reason);
        EXPECT_FALSE(inhibitor.Settled());
        EXPECT_THAT(inhibitor.Holding(), IsEmpty()) << "nothing counts as held that no service confirmed";
        EXPECT_TRUE(DesktopAnswersHeld(1)) << "one call out per service, however many wishes came";
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, 20s)
        << "neither the wishes nor the end waited for logind's 60 s (the services' own bus answered at once)";
}

} // namespace
