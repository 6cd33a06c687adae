#include "app/ScriptClient.h"

#include "app/Postpone.h"
#include "app/ScriptRequest.h"
#include "platform/os/Files.h"

namespace tavenor {

namespace {

using Outcome = os::ScriptReply::Outcome;

const char* const CancelledText = "Alarm byl zrušen.";
const char* const ArmedText = "Alarm je nastaven.";
const char* const PostponedText = "Alarm je odložen.";

ScriptRun Printed(int status, std::string out, std::string err = {})
{
    ScriptRun run;
    run.status = status;
    run.out = std::move(out);
    run.err = std::move(err);
    return run;
}

ScriptRun Failed(const std::string& text)
{
    return Printed(1, {}, "tavenor: " + text + "\n");
}

// A sound file that cannot be played is said, as the window would say it when the sound is to
// start; the arming stands.
std::string SoundWarnings(const os::ScriptMap& request)
{
    std::string warnings;
    for (const auto& [key, what] : {std::pair{request_key::Zvuk, "zvuk alarmu"},
                                    std::pair{request_key::ZvukUpozorneni, "zvuk upozornění"}}) {
        const auto found = request.find(key);
        const std::string* path = found == request.end() ? nullptr : std::get_if<std::string>(&found->second);
        if (!path)
            continue;
        switch (os::ReadStoredFile(*path, 1).status) {
        case os::ReadStatus::Read: continue;
        case os::ReadStatus::Missing:
        case os::ReadStatus::NoFolder:
            warnings += std::string("tavenor: varování: ") + what + " „" + *path + "“ neexistuje, nezazní.\n";
            break;
        default:
            warnings += std::string("tavenor: varování: ") + what + " „" + *path + "“ nelze přečíst, nezazní.\n";
            break;
        }
    }
    return warnings;
}

bool Flag(const os::ScriptMap& values, const char* key)
{
    const auto found = values.find(key);
    return found != values.end() && std::holds_alternative<bool>(found->second) && std::get<bool>(found->second);
}

} // namespace

ScriptRun RunScriptRequest(os::ScriptVerb verb, os::ScriptMap request, os::ScriptLink& link)
{
    for (const char* key : {request_key::Zvuk, request_key::ZvukUpozorneni}) {
        const auto found = request.find(key);
        if (found != request.end())
            if (const auto* path = std::get_if<std::string>(&found->second))
                found->second = os::AbsolutePath(*path);
    }

    os::ScriptReply reply = link.Send(verb, request);
    bool started = false;
    if (reply.outcome == Outcome::NoCopy) {
        switch (verb) {
        case os::ScriptVerb::Status: return Printed(1, std::string(NothingArmedText) + "\n");
        case os::ScriptVerb::Cancel: return Printed(0, std::string(NothingArmedText) + "\n");
        case os::ScriptVerb::Postpone:
            return Failed(PostponeRefusalText(PostponeOutcome::NothingArmed));
        case os::ScriptVerb::Arm: break;
        }
        std::string failure;
        if (!link.StartProgram(failure))
            return Failed(failure);
        started = true;
        reply = link.Send(verb, request);
        if (reply.outcome == Outcome::NoCopy)
            return Failed("spuštěný program nepřevzal požadavek.");
    }

    // A refusal's reason, or what kept the copy from answering. A copy started for a request it
    // refused ends again, unless it holds an alarm of its own (a saved one it restored).
    if (reply.outcome != Outcome::Done) {
        if (started && (reply.outcome == Outcome::Refused || reply.outcome == Outcome::Invalid)) {
            const os::ScriptReply status = link.Send(os::ScriptVerb::Status, {});
            if (status.outcome == Outcome::Done && !StatusArmed(status.values))
                link.EndStartedProgram();
        }
        return Failed(reply.text);
    }
    // The change stands, but the saved alarm did not follow it: said apart from the answer.
    std::string notSaved;
    if (const auto found = reply.values.find(answer_key::Neulozeno); found != reply.values.end())
        if (const auto* text = std::get_if<std::string>(&found->second))
            notSaved = "tavenor: " + *text + "\n";
    switch (verb) {
    case os::ScriptVerb::Arm:
        return Printed(0, std::string(ArmedText) + "\n" + AlarmStatusText(reply.values),
                       SoundWarnings(request) + notSaved);
    case os::ScriptVerb::Cancel:
        return Printed(0, std::string(Flag(reply.values, answer_key::Zruseno) ? CancelledText : NothingArmedText) + "\n",
                       notSaved);
    case os::ScriptVerb::Status:
        return Printed(StatusArmed(reply.values) ? 0 : 1, AlarmStatusText(reply.values));
    case os::ScriptVerb::Postpone:
        return Printed(0, std::string(PostponedText) + "\n" + AlarmStatusText(reply.values), notSaved);
    }
    return Printed(0, {});
}

} // namespace tavenor
