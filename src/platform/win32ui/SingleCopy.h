#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/win32ui/WinApi.h"

namespace win32ui {

// One copy of the program per session on Windows, and the channel through which a later start
// talks to it.
//
// The first copy creates the named mutex "Local\<applicationId>" (the session's namespace) and a
// hidden message-only window of the class "<applicationId>.Channel". A later start finds the
// mutex there, finds the window, lets the first copy take the foreground
// (AllowSetForegroundWindow), hands it a request and waits for the answer; then it ends, having
// stored nothing. A first copy that gives no answer within the time (5 s) is "silent".
//
// A request is a list of UTF-8 texts that the first copy's handler reads: a script's request, as
// os::EncodeScriptRequest writes it (see CopyScriptChannel). The empty request is a start without
// arguments: it asks the first copy to show its main window (restored from the tray, in front).
// Only that start takes the session where no copy holds it (TakeSession); a script's request
// only asks (Ask), and finds no copy where none runs. Every request is answered with a status
// and a text (CopyReply): the answer to a raise is status 0 and no text, a script's answer is
// status 0 with its outcome and values by name (os::EncodeScriptReply) in the text, and a
// handler that failed gives status 1 and its message.
//
// On the wire, both ways WM_COPYDATA (SendMessageTimeoutW, so the answer comes while the request
// is still being delivered):
//   request  wParam = the later start's reply window (message-only, class "<applicationId>.Reply")
//            dwData = RequestTag, lpData = serial (uint32) and each text followed by a NUL
//   reply    sent by the first copy to the reply window before it returns from the request:
//            wParam = its channel window, dwData = ReplyTag,
//            lpData = serial (uint32), status (int32), the text in UTF-8
//   The request's result is TRUE when a reply was sent.
// Each side honours a message only from a window whose process runs in the same session for the
// same user (the token's user SID); anything else, or a malformed message, is refused unread.
// A reply that does not carry the serial of the request in flight is dropped.
//
// The handler runs inside the delivery of the request: it must answer without waiting (no modal
// box); the later start waits for it. A request that arrives while the first copy is in a modal
// wait is answered from that wait's loop, as the system delivers sent messages in any loop. The
// empty request is answered at once and the window shown from the first copy's queue
// (TApplication::SecondStart, which waits for the end of the start-up), never inside the
// delivery.
//
// Does not: pass files or a working folder, or work across sessions or users (by design).
struct CopyReply {
    int exitStatus = 0;
    std::string text;
};

using CopyRequest = std::vector<std::string>;
using CopyRequestHandler = std::function<CopyReply(const CopyRequest&)>;

enum class CopyClaim {
    ThisCopyRuns,      // this is the first copy: it holds the session and answers requests
    OtherCopyAnswered, // another copy holds the session and answered (Reply())
    OtherCopySilent,   // another copy holds the session and gave no answer in time
};

// What became of a request handed to the copy that holds the session.
enum class CopyAsked {
    Answered, // it answered (SingleCopy::Reply())
    Silent,   // it gave no answer in time
    NoCopy,   // no copy holds the session, or it ended while it was asked
};

class SingleCopy {
public:
    static constexpr std::uint32_t RequestTag = 0x54415652; // "TAVR"
    static constexpr std::uint32_t ReplyTag = 0x54415641;   // "TAVA"
    static constexpr int DefaultAnswerTimeoutMs = 5000;

    explicit SingleCopy(const std::string& applicationId, int answerTimeoutMs = DefaultAnswerTimeoutMs);
    ~SingleCopy();
    SingleCopy(const SingleCopy&) = delete;
    SingleCopy& operator=(const SingleCopy&) = delete;

    // Takes the session for this copy, or asks the copy that holds it to show its window and
    // waits for its answer. A copy that ends while it is asked leaves the session to this one.
    CopyClaim TakeSession();
    // Hands `request` to the copy that holds the session and waits for its answer; never takes
    // the session, not even for a moment, so that a request racing a copy's end cannot keep a
    // later start of the program from taking it.
    CopyAsked Ask(const CopyRequest& request);
    // The answer of the other copy, after OtherCopyAnswered or CopyAsked::Answered.
    const CopyReply& Reply() const { return reply_; }

    // The first copy's answer to requests that are not the empty one. Without a handler every
    // request raises the window, as a start without arguments does.
    void SetRequestHandler(CopyRequestHandler handler) { handler_ = std::move(handler); }

    // The first copy's channel window (null in a later start).
    HWND ChannelWindow() const { return channel_; }

private:
    static LRESULT CALLBACK ChannelProc(HWND, UINT, WPARAM, LPARAM);
    static LRESULT CALLBACK ReplyProc(HWND, UINT, WPARAM, LPARAM);
    bool CreateChannel();
    enum class Asked { Answered, Silent, Gone };
    Asked AskWindow(HWND channel, const CopyRequest& request, std::uint64_t deadline);
    // The channel window of the copy that holds the session, where one is there and is ours.
    HWND FindChannel() const;
    LRESULT AnswerRequest(HWND sender, const COPYDATASTRUCT& data);
    void TakeReply(HWND sender, const COPYDATASTRUCT& data);

    std::wstring mutexName_;
    std::wstring channelClass_;
    std::wstring replyClass_;
    int answerTimeoutMs_;
    HANDLE mutex_ = nullptr;
    HWND channel_ = nullptr;
    HWND replyWindow_ = nullptr;
    HWND askedWindow_ = nullptr;
    std::uint32_t serial_ = 0;
    bool replied_ = false;
    CopyReply reply_;
    CopyRequestHandler handler_;
};

// Whether the process runs in this process's session, for this process's user.
bool SameSessionAndUser(DWORD processId);

// The request and reply bodies as they travel, for the channel and its tests.
std::string EncodeRequest(std::uint32_t serial, const CopyRequest& request);
bool DecodeRequest(const void* data, std::size_t size, std::uint32_t& serial, CopyRequest& request);
std::string EncodeReply(std::uint32_t serial, const CopyReply& reply);
bool DecodeReply(const void* data, std::size_t size, std::uint32_t& serial, CopyReply& reply);

} // namespace win32ui
