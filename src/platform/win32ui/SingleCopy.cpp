#include "platform/win32ui/SingleCopy.h"

#include <cstring>
#include <exception>
#include <memory>

#include "platform/vcl/Application.h"
#include "platform/win32ui/WideText.h"

namespace win32ui {

namespace {

// Far more than any command line; a bigger message is not one of ours.
constexpr std::size_t MaxMessageBytes = 64 * 1024;
// How long the first copy waits for the later start to take its answer.
constexpr UINT ReplyTimeoutMs = 2000;
// How often a later start looks again for a first copy that has its mutex but no window yet.
constexpr DWORD PollMs = 50;
// Posted by the channel window to itself: a later start asked for the window.
constexpr UINT RaiseMessage = WM_APP + 0x54;

void PutU32(std::string& out, std::uint32_t value)
{
    char bytes[4];
    std::memcpy(bytes, &value, 4);
    out.append(bytes, 4);
}

std::uint32_t GetU32(const char* at)
{
    std::uint32_t value = 0;
    std::memcpy(&value, at, 4);
    return value;
}

struct HandleCloser {
    void operator()(HANDLE handle) const
    {
        if (handle)
            CloseHandle(handle);
    }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

// The user SID of a process's token, as bytes; empty when it cannot be read.
std::string TokenUser(HANDLE process)
{
    HANDLE rawToken = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &rawToken))
        return {};
    UniqueHandle token(rawToken);
    DWORD size = 0;
    GetTokenInformation(rawToken, ::TokenUser, nullptr, 0, &size);
    if (size == 0)
        return {};
    std::string buffer(size, '\0');
    if (!GetTokenInformation(rawToken, ::TokenUser, buffer.data(), size, &size))
        return {};
    PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
    if (!IsValidSid(sid))
        return {};
    return std::string(static_cast<const char*>(sid), GetLengthSid(sid));
}

DWORD WindowProcess(HWND window)
{
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    return processId;
}

ATOM RegisterMessageClass(const std::wstring& name, WNDPROC procedure)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = name.c_str();
    return RegisterClassExW(&windowClass);
}

HWND CreateMessageWindow(const std::wstring& className, SingleCopy* owner)
{
    HWND window = CreateWindowExW(0, className.c_str(), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    if (window)
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
    return window;
}

const COPYDATASTRUCT* CopyData(UINT message, LPARAM lParam)
{
    return message == WM_COPYDATA ? reinterpret_cast<const COPYDATASTRUCT*>(lParam) : nullptr;
}

} // namespace

bool SameSessionAndUser(DWORD processId)
{
    DWORD ownSession = 0;
    DWORD theirSession = 0;
    if (!ProcessIdToSessionId(GetCurrentProcessId(), &ownSession) || !ProcessIdToSessionId(processId, &theirSession) ||
        ownSession != theirSession)
        return false;
    UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process)
        return false;
    const std::string ownUser = TokenUser(GetCurrentProcess());
    return !ownUser.empty() && TokenUser(process.get()) == ownUser;
}

std::string EncodeRequest(std::uint32_t serial, const CopyRequest& request)
{
    std::string body;
    PutU32(body, serial);
    for (const std::string& argument : request) {
        body += argument;
        body += '\0';
    }
    return body;
}

bool DecodeRequest(const void* data, std::size_t size, std::uint32_t& serial, CopyRequest& request)
{
    if (!data || size < 4 || size > MaxMessageBytes)
        return false;
    const char* bytes = static_cast<const char*>(data);
    if (size > 4 && bytes[size - 1] != '\0')
        return false;
    serial = GetU32(bytes);
    request.clear();
    for (std::size_t at = 4; at < size;) {
        const std::size_t length = std::strlen(bytes + at);
        request.emplace_back(bytes + at, length);
        at += length + 1;
    }
    return true;
}

std::string EncodeReply(std::uint32_t serial, const CopyReply& reply)
{
    std::string body;
    PutU32(body, serial);
    PutU32(body, static_cast<std::uint32_t>(reply.exitStatus));
    body += reply.text;
    return body;
}

bool DecodeReply(const void* data, std::size_t size, std::uint32_t& serial, CopyReply& reply)
{
    if (!data || size < 8 || size > MaxMessageBytes)
        return false;
    const char* bytes = static_cast<const char*>(data);
    serial = GetU32(bytes);
    reply.exitStatus = static_cast<int>(GetU32(bytes + 4));
    reply.text.assign(bytes + 8, size - 8);
    return true;
}

SingleCopy::SingleCopy(const std::string& applicationId, int answerTimeoutMs)
    : mutexName_(L"Local\\" + Widen(applicationId)),
      channelClass_(Widen(applicationId) + L".Channel"),
      replyClass_(Widen(applicationId) + L".Reply"),
      answerTimeoutMs_(answerTimeoutMs)
{
}

SingleCopy::~SingleCopy()
{
    if (channel_)
        DestroyWindow(channel_);
    if (replyWindow_)
        DestroyWindow(replyWindow_);
    if (mutex_)
        CloseHandle(mutex_);
}

CopyClaim SingleCopy::TakeSession()
{
    const std::uint64_t deadline = GetTickCount64() + static_cast<std::uint64_t>(answerTimeoutMs_);
    for (;;) {
        HANDLE mutex = CreateMutexW(nullptr, FALSE, mutexName_.c_str());
        const DWORD created = GetLastError();
        if (mutex && created != ERROR_ALREADY_EXISTS) {
            mutex_ = mutex;
            CreateChannel();
            return CopyClaim::ThisCopyRuns;
        }
        // Not ours: a handle kept here would keep the name alive after the first copy ends.
        if (mutex)
            CloseHandle(mutex);
        else if (created != ERROR_ACCESS_DENIED)
            return CopyClaim::ThisCopyRuns; // no named objects to be had: the program runs alone
        // The first copy may still be starting (mutex, not yet its window), or ending.
        if (HWND channel = FindChannel()) {
            switch (AskWindow(channel, {}, deadline)) {
            case Asked::Answered: return CopyClaim::OtherCopyAnswered;
            case Asked::Silent: return CopyClaim::OtherCopySilent;
            case Asked::Gone: break;
            }
        }
        if (GetTickCount64() >= deadline)
            return CopyClaim::OtherCopySilent;
        Sleep(PollMs);
    }
}

CopyAsked SingleCopy::Ask(const CopyRequest& request)
{
    const std::uint64_t deadline = GetTickCount64() + static_cast<std::uint64_t>(answerTimeoutMs_);
    for (;;) {
        // Opened, never created: only a start without a request may own the name.
        HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, mutexName_.c_str());
        if (mutex)
            CloseHandle(mutex);
        else if (GetLastError() != ERROR_ACCESS_DENIED)
            return CopyAsked::NoCopy;
        // The copy may still be starting (mutex, not yet its window), or ending.
        if (HWND channel = FindChannel()) {
            switch (AskWindow(channel, request, deadline)) {
            case Asked::Answered: return CopyAsked::Answered;
            case Asked::Silent: return CopyAsked::Silent;
            case Asked::Gone: break;
            }
        }
        if (GetTickCount64() >= deadline)
            return CopyAsked::Silent;
        Sleep(PollMs);
    }
}

HWND SingleCopy::FindChannel() const
{
    HWND channel = FindWindowExW(HWND_MESSAGE, nullptr, channelClass_.c_str(), nullptr);
    return channel && SameSessionAndUser(WindowProcess(channel)) ? channel : nullptr;
}

bool SingleCopy::CreateChannel()
{
    RegisterMessageClass(channelClass_, ChannelProc);
    channel_ = CreateMessageWindow(channelClass_, this);
    return channel_ != nullptr;
}

SingleCopy::Asked SingleCopy::AskWindow(HWND channel, const CopyRequest& request, std::uint64_t deadline)
{
    if (!replyWindow_) {
        RegisterMessageClass(replyClass_, ReplyProc);
        replyWindow_ = CreateMessageWindow(replyClass_, this);
        if (!replyWindow_)
            return Asked::Silent;
    }
    // The user started this copy to get to the first one: the system lets the first copy take the
    // foreground only when the foreground process allows it.
    AllowSetForegroundWindow(WindowProcess(channel));

    // A serial nobody else can guess easily, so that a stray reply is not taken for ours.
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    serial_ = static_cast<std::uint32_t>(counter.QuadPart) ^ (GetCurrentProcessId() << 16) ^ (serial_ + 1);
    replied_ = false;
    reply_ = {};
    askedWindow_ = channel;

    const std::string body = EncodeRequest(serial_, request);
    COPYDATASTRUCT data{};
    data.dwData = RequestTag;
    data.cbData = static_cast<DWORD>(body.size());
    data.lpData = const_cast<char*>(body.data());
    const std::uint64_t now = GetTickCount64();
    const UINT wait = now < deadline ? static_cast<UINT>(deadline - now) : 1;
    DWORD_PTR answered = 0;
    const LRESULT delivered = SendMessageTimeoutW(channel, WM_COPYDATA, reinterpret_cast<WPARAM>(replyWindow_),
                                                  reinterpret_cast<LPARAM>(&data), SMTO_NORMAL, wait, &answered);
    askedWindow_ = nullptr;
    if (delivered && answered && replied_)
        return Asked::Answered;
    if (!delivered && !IsWindow(channel))
        return Asked::Gone;
    return Asked::Silent;
}

LRESULT SingleCopy::AnswerRequest(HWND sender, const COPYDATASTRUCT& data)
{
    if (data.dwData != RequestTag || !IsWindow(sender) || !SameSessionAndUser(WindowProcess(sender)))
        return FALSE;
    std::uint32_t serial = 0;
    CopyRequest request;
    if (!DecodeRequest(data.lpData, data.cbData, serial, request))
        return FALSE;

    CopyReply reply;
    const bool raise = request.empty() || !handler_;
    if (!raise) {
        try {
            reply = handler_(request);
        } catch (const std::exception& failure) {
            reply = {1, failure.what()};
        } catch (...) {
            reply = {1, "neznámá chyba"};
        }
    }

    const std::string body = EncodeReply(serial, reply);
    COPYDATASTRUCT answer{};
    answer.dwData = ReplyTag;
    answer.cbData = static_cast<DWORD>(body.size());
    answer.lpData = const_cast<char*>(body.data());
    DWORD_PTR taken = 0;
    SendMessageTimeoutW(sender, WM_COPYDATA, reinterpret_cast<WPARAM>(channel_), reinterpret_cast<LPARAM>(&answer),
                        SMTO_NORMAL, ReplyTimeoutMs, &taken);
    // The window is shown from the program's own queue, after this delivery has returned: the
    // request may have come inside any wait of this copy, its start-up's included (the tray's
    // Shell_NotifyIconW waits on the taskbar and delivers sent messages meanwhile).
    if (raise)
        PostMessageW(channel_, RaiseMessage, 0, 0);
    return taken ? TRUE : FALSE;
}

void SingleCopy::TakeReply(HWND sender, const COPYDATASTRUCT& data)
{
    if (!askedWindow_ || sender != askedWindow_ || data.dwData != ReplyTag)
        return;
    std::uint32_t serial = 0;
    CopyReply reply;
    if (!DecodeReply(data.lpData, data.cbData, serial, reply) || serial != serial_)
        return;
    reply_ = std::move(reply);
    replied_ = true;
}

LRESULT CALLBACK SingleCopy::ChannelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<SingleCopy*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (const COPYDATASTRUCT* data = CopyData(message, lParam); data && self && window == self->channel_)
        return self->AnswerRequest(reinterpret_cast<HWND>(wParam), *data);
    if (message == RaiseMessage && self && window == self->channel_) {
        if (vcl::Application)
            vcl::Application->SecondStart();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK SingleCopy::ReplyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<SingleCopy*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (const COPYDATASTRUCT* data = CopyData(message, lParam); data && self && window == self->replyWindow_) {
        const bool wasReplied = self->replied_;
        self->TakeReply(reinterpret_cast<HWND>(wParam), *data);
        return self->replied_ && !wasReplied ? TRUE : FALSE;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace win32ui
