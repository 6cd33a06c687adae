#include "platform/headless/FakeScriptChannel.h"

namespace headless {

os::ScriptReply FakeScriptChannel::Send(os::ScriptVerb verb, const os::ScriptMap& request)
{
    if (!server_) {
        os::ScriptReply reply;
        reply.outcome = os::ScriptReply::Outcome::NoCopy;
        return reply;
    }
    if (held_ && verb != os::ScriptVerb::Status) {
        os::ScriptReply reply;
        reply.outcome = os::ScriptReply::Outcome::Starting;
        reply.text = "program čeká, až uživatel odpoví v otevřeném okně; požadavek nebyl proveden.";
        return reply;
    }
    return server_->Answer(verb, request);
}

bool FakeScriptChannel::StartProgram(std::string& failure)
{
    ++startsAsked;
    if (!startProgram) {
        failure = "no program to start";
        return false;
    }
    return startProgram(failure);
}

void FakeScriptChannel::EndStartedProgram()
{
    ++endsAsked;
    if (endProgram)
        endProgram();
}

} // namespace headless
