// Scripts' requests over the single-copy window, both ends: what the running copy's server
// answers reaches the later start as the same outcome, values and reason, and a copy still
// starting is asked again until it serves.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/win32ui/CopyScriptChannel.h"
#include "platform/win32ui/CopyScriptLink.h"
#include "platform/win32ui/SingleCopy.h"
#include "platform/win32ui/WinApi.h"

namespace win32ui {
namespace {

using Outcome = os::ScriptReply::Outcome;

std::string TestId()
{
    return "cz.orvelin.Tavenor.ScriptTest" + std::to_string(GetCurrentProcessId());
}

void PumpUntil(const std::atomic<bool>& done, int timeoutMs = 10000)
{
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
    MSG message{};
    while (!done && GetTickCount64() < end) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT | QS_SENDMESSAGE);
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    }
}

class ScriptedServer : public os::ScriptServer {
public:
    os::ScriptReply reply;
    os::ScriptVerb heard = os::ScriptVerb::Arm;
    os::ScriptMap heardRequest;
    os::ScriptReply Answer(os::ScriptVerb verb, const os::ScriptMap& request) override
    {
        heard = verb;
        heardRequest = request;
        return reply;
    }
};

// A later start's request on a thread of its own, as from another process.
struct Sent {
    os::ScriptReply reply;
    std::atomic<bool> done = false;
};
std::thread SendLater(Sent& sent, os::ScriptVerb verb, os::ScriptMap request)
{
    return std::thread([&sent, verb, request] {
        CopyScriptLink link(TestId());
        sent.reply = link.Send(verb, request);
        sent.done = true;
    });
}

TEST(CopyScriptTest, EachOutcomeOfTheServerReachesTheLaterStart)
{
    SingleCopy first(TestId());
    ASSERT_EQ(first.TakeSession(), CopyClaim::ThisCopyRuns);
    CopyScriptChannel channel(first);
    ScriptedServer server;
    channel.Serve(&server);

    const os::ScriptMap status = {{"nastaven", true}, {"zbyva", std::int64_t{300}}, {"zprava", std::string("Čaj!")}};
    const struct {
        const char* name;
        Outcome outcome;
        os::ScriptMap values;
        const char* text;
    } rows[] = {
        {"done, with the answer's values", Outcome::Done, status, ""},
        {"refused by the checks, with their reason", Outcome::Refused, {}, "čas alarmu už uplynul."},
        {"not understood", Outcome::Invalid, {}, "neznámá hodnota požadavku „x“"},
        {"no answer from the program", Outcome::NoAnswer, {}, "program končí a požadavky už nepřijímá."},
    };
    for (const auto& row : rows) {
        server.reply = {row.outcome, row.values, row.text};
        Sent sent;
        std::thread thread = SendLater(sent, os::ScriptVerb::Arm, {{"minutka", std::string("5m")}});
        PumpUntil(sent.done);
        thread.join();
        EXPECT_EQ(sent.reply.outcome, row.outcome) << row.name;
        EXPECT_EQ(sent.reply.values, row.values) << row.name;
        EXPECT_EQ(sent.reply.text, row.text) << row.name;
        EXPECT_EQ(server.heard, os::ScriptVerb::Arm) << row.name;
        EXPECT_EQ(server.heardRequest, (os::ScriptMap{{"minutka", std::string("5m")}})) << row.name;
    }
}

TEST(CopyScriptTest, ACopyStillStartingIsAskedAgainUntilItServes)
{
    SingleCopy first(TestId());
    ASSERT_EQ(first.TakeSession(), CopyClaim::ThisCopyRuns);
    CopyScriptChannel channel(first);
    ScriptedServer server;
    server.reply = {Outcome::Done, {{"nastaven", false}}, ""};

    Sent sent;
    std::thread thread = SendLater(sent, os::ScriptVerb::Status, {});
    std::atomic<bool> never = false;
    PumpUntil(never, 400); // the later start is told "Starting" meanwhile
    EXPECT_FALSE(sent.done) << "a copy that does not serve yet keeps the later start waiting";
    channel.Serve(&server);
    PumpUntil(sent.done);
    thread.join();
    EXPECT_EQ(sent.reply.outcome, Outcome::Done) << "the request asked again is answered once the copy serves";
    EXPECT_EQ(server.heard, os::ScriptVerb::Status);
}

TEST(CopyScriptTest, WithNoCopyRunningARequestFindsNone)
{
    CopyScriptLink link(TestId());
    EXPECT_EQ(link.Send(os::ScriptVerb::Status, {}).outcome, Outcome::NoCopy);
    SingleCopy next(TestId());
    EXPECT_EQ(next.TakeSession(), CopyClaim::ThisCopyRuns) << "the request left the session free";
}

} // namespace
} // namespace win32ui
