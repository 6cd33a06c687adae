#include "platform/win32ui/CopyScriptChannel.h"

#include "platform/vcl/Application.h"

namespace win32ui {

CopyScriptChannel::CopyScriptChannel(SingleCopy& copy) : copy_(copy)
{
    copy_.SetRequestHandler([this](const CopyRequest& request) { return Answer(request); });
}

CopyScriptChannel::~CopyScriptChannel()
{
    copy_.SetRequestHandler({});
}

void CopyScriptChannel::Serve(os::ScriptServer* server)
{
    // Only taking away a server that was set marks the end; a null before the first server leaves
    // requests answered with Starting.
    if (!server && server_)
        ended_ = true;
    server_ = server;
}

void CopyScriptChannel::HoldRequests(bool held)
{
    held_ = held;
}

CopyReply CopyScriptChannel::Answer(const CopyRequest& request)
{
    using Outcome = os::ScriptReply::Outcome;
    // The outcome travels by its name, in the text; the status says only that it was answered.
    const auto reply = [](Outcome outcome, std::string text) {
        os::ScriptReply answer;
        answer.outcome = outcome;
        answer.text = std::move(text);
        return CopyReply{0, os::EncodeScriptReply(answer)};
    };
    os::ScriptVerb verb = os::ScriptVerb::Status;
    os::ScriptMap values;
    if (!os::DecodeScriptRequest(request, verb, values))
        return reply(Outcome::Invalid, "požadavek, kterému program nerozumí");
    // A request inside a wait of the start-up (the first show's own) would arm in the middle of
    // it: it is told to ask again, as before the saved alarm is restored.
    if (!server_ || (vcl::Application && !vcl::Application->Started()))
        return ended_ ? reply(Outcome::NoAnswer, "program končí a požadavky už nepřijímá.")
                      : reply(Outcome::Starting, "program se teprve spouští.");
    // Asked again by the client until the box has closed: a request never runs inside a box.
    if (held_ && verb != os::ScriptVerb::Status)
        return reply(Outcome::Starting, "program čeká, až uživatel odpoví v otevřeném okně; požadavek nebyl proveden.");
    return CopyReply{0, os::EncodeScriptReply(server_->Answer(verb, values))};
}

} // namespace win32ui
