#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace os {

// What a script asks of the running program, and what it gets back: the seam between the
// program's request rules and the channel that carries them (the session bus on Linux, the
// single-copy window on Windows). A request and an answer are flat maps of named values.

using ScriptValue = std::variant<bool, std::int64_t, std::string>;
using ScriptMap = std::map<std::string, ScriptValue>;

enum class ScriptVerb { Arm, Cancel, Status, Postpone };

struct ScriptReply {
    enum class Outcome {
        Done,     // `values` holds the answer
        Refused,  // the program's checks refused the request; `text` is their Czech reason
        Invalid,  // the request is not one the program understands; `text` says why
        NoCopy,   // no copy of the program runs in the session (only the client side sees this)
        NoAnswer, // a copy runs but gave no answer; `text` says what happened
        Starting, // a copy runs but takes no requests yet (it is starting); ask again
    };
    Outcome outcome = Outcome::Done;
    ScriptMap values;
    std::string text;
};

// The running program's side: the request rules answer every request.
class ScriptServer {
public:
    virtual ~ScriptServer() = default;
    virtual ScriptReply Answer(ScriptVerb verb, const ScriptMap& request) = 0;
};

// The channel in the running copy, installed by the backend.
class ScriptChannel {
public:
    virtual ~ScriptChannel() = default;
    // From now on requests go to `server`; requests that came earlier waited for this and are
    // answered now, in their order, from the message loop. nullptr: the program takes no more.
    virtual void Serve(ScriptServer* server) = 0;
    // While held (a box of the program waits for the user's answer), no request that changes the
    // alarm is answered inside that wait: each waits as one before Serve does, or, where the
    // caller cannot be kept waiting that long, is answered that the program waits for the user,
    // without being carried out. Letting go answers the waiting ones, in their order, from the
    // message loop. A status changes nothing and is answered at once.
    virtual void HoldRequests(bool held) = 0;
    // The alarm has changed (armed, cancelled, fired): whoever listens hears its new state.
    virtual void AnnounceAlarm(const ScriptMap& status) = 0;
};

// nullptr uninstalls. Without a channel the program simply takes no requests.
void InstallScriptChannel(ScriptChannel* channel);
ScriptChannel* CurrentScriptChannel();

// A start of the program with a request on its command line: the client of the running copy.
class ScriptLink {
public:
    virtual ~ScriptLink() = default;
    // Sends the request to the session's running copy and waits for its answer.
    virtual ScriptReply Send(ScriptVerb verb, const ScriptMap& request) = 0;
    // Starts the program apart from this process, as a start without arguments, and waits
    // until it is the session's copy. False with a Czech reason when it did not come up.
    virtual bool StartProgram(std::string& failure) = 0;
    // Ends the copy that StartProgram started, as the close box of its main window ends it (its
    // close handler stores what it holds); nothing when this link started none, or when the
    // session's copy is another one.
    virtual void EndStartedProgram() = 0;
};

// A request and an answer as texts, for a channel that carries texts (the single-copy window on
// Windows): the request as a list of texts that no command line gives (a mark, the verb, then each
// name with its value), the answer's values as one text. Decoding refuses anything else.
std::vector<std::string> EncodeScriptRequest(ScriptVerb verb, const ScriptMap& request);
bool DecodeScriptRequest(const std::vector<std::string>& texts, ScriptVerb& verb, ScriptMap& request);
std::string EncodeScriptValues(const ScriptMap& values);
bool DecodeScriptValues(const std::string& text, ScriptMap& values);

// The outcome by its name on the wire ("Done", "Refused", …), as the verbs travel: a copy and a
// later start of different versions agree on what a name means, whatever the enum's order.
const char* OutcomeName(ScriptReply::Outcome outcome);
std::optional<ScriptReply::Outcome> OutcomeNamed(const std::string& name);

// A whole answer as one text: the outcome's name and a NUL, then the values of a Done answer
// (EncodeScriptValues) or the reason of any other. Decoding gives nothing, with the fault in
// `fault`, for an outcome nobody knows or values that do not read back.
std::string EncodeScriptReply(const ScriptReply& reply);
std::optional<ScriptReply> DecodeScriptReply(const std::string& text, std::string& fault);

} // namespace os
