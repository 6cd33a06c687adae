// One copy per session on Windows: the first start holds the session, a later one hands it a
// request over WM_COPYDATA and gets an answer back; a first copy that does not answer, one that
// is still starting and one that ends are told apart. The copies here are two SingleCopy objects
// in this process, on one thread or two, under a name of this run's own.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/vcl/Application.h"
#include "platform/win32ui/SingleCopy.h"
#include "platform/win32ui/WideText.h"
#include "platform/win32ui/WinApi.h"

namespace win32ui {
namespace {

// A name of this test process's own, so that parallel runs and the real program never meet.
std::string TestId()
{
    return "cz.orvelin.Tavenor.Test" + std::to_string(GetCurrentProcessId());
}

// Runs this thread's loop until `done` holds (the first copy answers only while it runs a loop).
void PumpUntil(const std::function<bool()>& done, int timeoutMs = 10000)
{
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
    MSG message{};
    while (!done() && GetTickCount64() < end) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT | QS_SENDMESSAGE);
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

struct LaterStart {
    CopyClaim claim = CopyClaim::ThisCopyRuns;
    CopyAsked asked = CopyAsked::NoCopy;
    CopyReply reply;
    std::atomic<bool> done = false;
};

// A later start on a thread of its own, as another process would be: without a request it
// takes the session or raises the first copy, with one it only asks.
std::thread StartLater(LaterStart& result, CopyRequest request, int timeoutMs = 5000)
{
    return std::thread([&result, request, timeoutMs] {
        SingleCopy later(TestId(), timeoutMs);
        if (request.empty())
            result.claim = later.TakeSession();
        else
            result.asked = later.Ask(request);
        result.reply = later.Reply();
        result.done = true;
    });
}

TEST(SingleCopyWireTest, RequestsAndRepliesReadBackAsTheyWereWritten)
{
    const struct {
        const char* name;
        CopyRequest request;
    } requests[] = {
        {"the empty request, which raises the window", {}},
        {"arguments with Czech letters", {"--zprava", "Čas vstávat, Jiří!"}},
        {"an empty argument kept in its place", {"--zprava", "", "--stav"}},
    };
    for (const auto& row : requests) {
        const std::string body = EncodeRequest(0xA1B2C3D4u, row.request);
        std::uint32_t serial = 0;
        CopyRequest read{"stale"};
        ASSERT_TRUE(DecodeRequest(body.data(), body.size(), serial, read)) << row.name;
        EXPECT_EQ(serial, 0xA1B2C3D4u) << row.name;
        EXPECT_EQ(read, row.request) << row.name;
    }

    const CopyReply reply{-2, "Nic není nastaveno.\nŽádný alarm."};
    const std::string body = EncodeReply(7, reply);
    std::uint32_t serial = 0;
    CopyReply read;
    ASSERT_TRUE(DecodeReply(body.data(), body.size(), serial, read));
    EXPECT_EQ(serial, 7u);
    EXPECT_EQ(read.exitStatus, -2) << "a negative status survives";
    EXPECT_EQ(read.text, reply.text);
}

TEST(SingleCopyWireTest, MalformedBodiesAreRefused)
{
    std::uint32_t serial = 0;
    CopyRequest request;
    CopyReply reply;
    const std::string unterminated = EncodeRequest(1, {"--stav"}).substr(0, 9);
    const std::string huge(70 * 1024, '\0');
    EXPECT_FALSE(DecodeRequest("abc", 3, serial, request)) << "shorter than its serial";
    EXPECT_FALSE(DecodeRequest(nullptr, 0, serial, request)) << "no body at all";
    EXPECT_FALSE(DecodeRequest(unterminated.data(), unterminated.size(), serial, request))
        << "an argument without its end";
    EXPECT_FALSE(DecodeRequest(huge.data(), huge.size(), serial, request)) << "bigger than any command line";
    EXPECT_FALSE(DecodeReply("abcdefg", 7, serial, reply)) << "shorter than serial and status";
}

TEST(SingleCopyTest, ALaterStartGetsTheFirstCopysAnswerToItsRequest)
{
    SingleCopy first(TestId());
    ASSERT_EQ(first.TakeSession(), CopyClaim::ThisCopyRuns);
    ASSERT_NE(first.ChannelWindow(), nullptr);
    CopyRequest seen;
    first.SetRequestHandler([&](const CopyRequest& request) {
        seen = request;
        return CopyReply{3, "Nastaveno: " + request.back()};
    });

    // From another thread, as from another process: the first copy answers from its loop.
    LaterStart later;
    std::thread thread = StartLater(later, {"--stav", "Jiří"});
    PumpUntil([&] { return later.done.load(); });
    thread.join();
    EXPECT_EQ(later.asked, CopyAsked::Answered);
    EXPECT_EQ(seen, (CopyRequest{"--stav", "Jiří"})) << "the handler gets the later start's arguments";
    EXPECT_EQ(later.reply.exitStatus, 3);
    EXPECT_EQ(later.reply.text, "Nastaveno: Jiří");

    // On the same thread the request is delivered at once; a handler that fails still answers.
    first.SetRequestHandler([](const CopyRequest&) -> CopyReply { throw std::runtime_error("Alarm nelze nastavit"); });
    SingleCopy again(TestId());
    EXPECT_EQ(again.Ask({"--minutka", "5m"}), CopyAsked::Answered);
    EXPECT_EQ(again.Reply().exitStatus, 1);
    EXPECT_EQ(again.Reply().text, "Alarm nelze nastavit");
}

TEST(SingleCopyTest, TheEmptyRequestIsAnsweredAtOnceAndTheWindowShownFromTheQueueOnceStarted)
{
    vcl::TApplication application;
    int secondStarts = 0;
    bool shownInsideTheDelivery = false;
    application.OnSecondStart = [&](vcl::TComponent*) {
        ++secondStarts;
        shownInsideTheDelivery = shownInsideTheDelivery || InSendMessage();
    };
    SingleCopy first(TestId());
    ASSERT_EQ(first.TakeSession(), CopyClaim::ThisCopyRuns);
    bool handlerCalled = false;
    first.SetRequestHandler([&](const CopyRequest&) {
        handlerCalled = true;
        return CopyReply{};
    });

    // Still starting: the later start is answered, and the window waits for the start-up's end.
    LaterStart early;
    std::thread thread = StartLater(early, {});
    PumpUntil([&] { return early.done.load(); });
    thread.join();
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(early.claim, CopyClaim::OtherCopyAnswered) << "a start during the start-up is answered";
    EXPECT_EQ(early.reply.exitStatus, 0);
    EXPECT_EQ(secondStarts, 0) << "the window is not shown in the middle of the start-up";
    application.BeginRun();
    EXPECT_EQ(secondStarts, 1) << "it is shown once the start-up has finished";

    LaterStart later;
    thread = StartLater(later, {});
    PumpUntil([&] { return later.done.load() && secondStarts == 2; });
    thread.join();
    EXPECT_EQ(later.claim, CopyClaim::OtherCopyAnswered);
    EXPECT_EQ(secondStarts, 2) << "the application is told of each second start, once";
    EXPECT_FALSE(shownInsideTheDelivery) << "the window is shown from the queue, not inside the sent request";
    EXPECT_FALSE(handlerCalled) << "raising the window is the channel's own request";
    EXPECT_EQ(later.reply.exitStatus, 0);
    EXPECT_EQ(later.reply.text, "");
}

TEST(SingleCopyTest, AFirstCopyThatDoesNotAnswerInTimeIsSilent)
{
    std::atomic<bool> holding = false;
    std::atomic<bool> release = false;
    // The first copy takes the session on its thread, then runs no loop: it is stuck.
    std::thread stuck([&] {
        SingleCopy first(TestId());
        holding = first.TakeSession() == CopyClaim::ThisCopyRuns;
        while (!release)
            Sleep(10);
    });
    while (!holding)
        Sleep(10);

    SingleCopy later(TestId(), 600);
    const ULONGLONG before = GetTickCount64();
    const CopyClaim claim = later.TakeSession();
    const ULONGLONG waited = GetTickCount64() - before;
    release = true;
    stuck.join();
    EXPECT_EQ(claim, CopyClaim::OtherCopySilent);
    EXPECT_GE(waited, 550u) << "the later start waits out its time";
    EXPECT_LT(waited, 4000u) << "and not much longer";
}

TEST(SingleCopyTest, AFirstCopyStillStartingOrEndingLeavesTheSessionToTheLaterStart)
{
    // The name is taken but no window is there yet; then that copy ends without one.
    HANDLE starting = CreateMutexW(nullptr, FALSE, (L"Local\\" + Widen(TestId())).c_str());
    ASSERT_NE(starting, nullptr);
    std::thread ends([starting] {
        Sleep(300);
        CloseHandle(starting);
    });
    SingleCopy later(TestId(), 5000);
    EXPECT_EQ(later.TakeSession(), CopyClaim::ThisCopyRuns) << "the start waits for the first copy, which ends";
    ends.join();
    EXPECT_NE(later.ChannelWindow(), nullptr) << "and now answers later starts itself";

}

TEST(SingleCopyTest, AFirstCopyThatEndedLeavesTheSessionAtOnce)
{
    {
        SingleCopy first(TestId());
        ASSERT_EQ(first.TakeSession(), CopyClaim::ThisCopyRuns);
    }
    SingleCopy next(TestId());
    const ULONGLONG before = GetTickCount64();
    EXPECT_EQ(next.TakeSession(), CopyClaim::ThisCopyRuns);
    EXPECT_LT(GetTickCount64() - before, 1000u) << "nothing is waited for";
}

TEST(SingleCopyTest, ARequestOnlyAsksAndNeverTakesTheSession)
{
    const std::wstring mutexName = L"Local\\" + Widen(TestId());
    {
        SingleCopy request(TestId());
        EXPECT_EQ(request.Ask({"--stav"}), CopyAsked::NoCopy) << "with no copy running there is nobody to ask";
        EXPECT_EQ(request.ChannelWindow(), nullptr) << "and the request has not become the copy";
        HANDLE held = OpenMutexW(SYNCHRONIZE, FALSE, mutexName.c_str());
        EXPECT_EQ(held, nullptr) << "nor does it hold the session's name while it is alive";
        if (held)
            CloseHandle(held);
    }

    // A copy that ends while a request waits for its window leaves no session behind either.
    HANDLE ending = CreateMutexW(nullptr, FALSE, mutexName.c_str());
    ASSERT_NE(ending, nullptr);
    std::thread ends([ending] {
        Sleep(300);
        CloseHandle(ending);
    });
    SingleCopy request(TestId(), 5000);
    EXPECT_EQ(request.Ask({"--stav"}), CopyAsked::NoCopy) << "the copy ended before it could answer";
    ends.join();
    SingleCopy next(TestId());
    EXPECT_EQ(next.TakeSession(), CopyClaim::ThisCopyRuns) << "the next start without a request takes the session";
}

TEST(SingleCopyTest, TheChannelRefusesWhatIsNotARequestFromThisSessionAndUser)
{
    SingleCopy first(TestId());
    ASSERT_EQ(first.TakeSession(), CopyClaim::ThisCopyRuns);
    int handled = 0;
    first.SetRequestHandler([&](const CopyRequest&) {
        ++handled;
        return CopyReply{};
    });
    HWND sender = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    const std::string body = EncodeRequest(1, {"--stav"});
    const struct {
        const char* name;
        ULONG_PTR tag;
        std::string body;
        HWND from;
    } rows[] = {
        {"another tag", 0x1234, body, sender},
        {"a request without its serial", SingleCopy::RequestTag, "ab", sender},
        {"no window to answer", SingleCopy::RequestTag, body, nullptr},
    };
    for (const auto& row : rows) {
        COPYDATASTRUCT data{row.tag, static_cast<DWORD>(row.body.size()), const_cast<char*>(row.body.data())};
        const LRESULT result = SendMessageW(first.ChannelWindow(), WM_COPYDATA, reinterpret_cast<WPARAM>(row.from),
                                            reinterpret_cast<LPARAM>(&data));
        EXPECT_EQ(result, FALSE) << row.name;
    }
    EXPECT_EQ(handled, 0) << "no refused message reaches the handler";
    DestroyWindow(sender);

    EXPECT_TRUE(SameSessionAndUser(GetCurrentProcessId())) << "this process is of its own session and user";
    EXPECT_FALSE(SameSessionAndUser(0xFFFFFFF0u)) << "a process that does not exist is nobody's";
}

} // namespace
} // namespace win32ui
