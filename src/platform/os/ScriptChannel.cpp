#include "platform/os/ScriptChannel.h"

#include <exception>
#include <iterator>

namespace os {

namespace {

const char* const RequestMark = "tavenor.script/1";
const char* const VerbNames[] = {"Arm", "Cancel", "Status", "Postpone"};

using Outcome = ScriptReply::Outcome;

// Each outcome with its name on the wire; a name, once sent by a released copy, never changes.
constexpr struct {
    Outcome outcome;
    const char* name;
} OutcomeNames[] = {
    {Outcome::Done, "Done"},         {Outcome::Refused, "Refused"},   {Outcome::Invalid, "Invalid"},
    {Outcome::NoCopy, "NoCopy"},     {Outcome::NoAnswer, "NoAnswer"}, {Outcome::Starting, "Starting"},
};

// A value as one text: its type's letter, then what it holds.
std::string EncodeValue(const ScriptValue& value)
{
    if (const auto* text = std::get_if<std::string>(&value))
        return "s" + *text;
    if (const auto* flag = std::get_if<bool>(&value))
        return *flag ? "b1" : "b0";
    return "x" + std::to_string(std::get<std::int64_t>(value));
}

bool DecodeValue(const std::string& text, ScriptValue& value)
{
    if (text.empty())
        return false;
    const std::string rest = text.substr(1);
    switch (text[0]) {
    case 's': value = rest; return true;
    case 'b':
        if (rest != "0" && rest != "1")
            return false;
        value = rest == "1";
        return true;
    case 'x': {
        if (rest.empty() || rest.size() > 20)
            return false;
        std::size_t used = 0;
        try {
            value = static_cast<std::int64_t>(std::stoll(rest, &used));
        } catch (const std::exception&) {
            return false;
        }
        return used == rest.size();
    }
    default: return false;
    }
}

// Installed by the backend for the run of the program; not owned.
ScriptChannel* installedScriptChannel = nullptr;

} // namespace

void InstallScriptChannel(ScriptChannel* channel)
{
    installedScriptChannel = channel;
}

ScriptChannel* CurrentScriptChannel()
{
    return installedScriptChannel;
}

std::vector<std::string> EncodeScriptRequest(ScriptVerb verb, const ScriptMap& request)
{
    std::vector<std::string> texts{RequestMark, VerbNames[static_cast<int>(verb)]};
    for (const auto& [name, value] : request) {
        texts.push_back(name);
        texts.push_back(EncodeValue(value));
    }
    return texts;
}

bool DecodeScriptRequest(const std::vector<std::string>& texts, ScriptVerb& verb, ScriptMap& request)
{
    if (texts.size() < 2 || texts.size() % 2 != 0 || texts[0] != RequestMark)
        return false;
    bool known = false;
    for (int v = 0; v < static_cast<int>(std::size(VerbNames)); ++v) {
        if (texts[1] == VerbNames[v]) {
            verb = static_cast<ScriptVerb>(v);
            known = true;
        }
    }
    if (!known)
        return false;
    request.clear();
    for (std::size_t at = 2; at < texts.size(); at += 2) {
        ScriptValue value;
        if (texts[at].empty() || request.count(texts[at]) || !DecodeValue(texts[at + 1], value))
            return false;
        request[texts[at]] = value;
    }
    return true;
}

// Each name and value followed by a NUL; names and the values' texts hold none.
std::string EncodeScriptValues(const ScriptMap& values)
{
    std::string text;
    for (const auto& [name, value] : values) {
        text += name;
        text += '\0';
        text += EncodeValue(value);
        text += '\0';
    }
    return text;
}

bool DecodeScriptValues(const std::string& text, ScriptMap& values)
{
    values.clear();
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\0', start);
        if (end == std::string::npos)
            return false;
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (parts.size() % 2 != 0)
        return false;
    for (std::size_t at = 0; at < parts.size(); at += 2) {
        ScriptValue value;
        if (parts[at].empty() || values.count(parts[at]) || !DecodeValue(parts[at + 1], value))
            return false;
        values[parts[at]] = value;
    }
    return true;
}

const char* OutcomeName(ScriptReply::Outcome outcome)
{
    for (const auto& row : OutcomeNames)
        if (row.outcome == outcome)
            return row.name;
    return "NoAnswer";
}

std::optional<ScriptReply::Outcome> OutcomeNamed(const std::string& name)
{
    for (const auto& row : OutcomeNames)
        if (name == row.name)
            return row.outcome;
    return std::nullopt;
}

std::string EncodeScriptReply(const ScriptReply& reply)
{
    std::string text = OutcomeName(reply.outcome);
    text += '\0';
    text += reply.outcome == Outcome::Done ? EncodeScriptValues(reply.values) : reply.text;
    return text;
}

std::optional<ScriptReply> DecodeScriptReply(const std::string& text, std::string& fault)
{
    const std::size_t end = text.find('\0');
    const std::optional<Outcome> outcome = end == std::string::npos ? std::nullopt : OutcomeNamed(text.substr(0, end));
    if (!outcome) {
        fault = "odpověď bez známého výsledku";
        return std::nullopt;
    }
    ScriptReply reply;
    reply.outcome = *outcome;
    const std::string rest = text.substr(end + 1);
    if (reply.outcome != Outcome::Done)
        reply.text = rest;
    else if (!DecodeScriptValues(rest, reply.values)) {
        fault = "odpověď s poškozenými hodnotami";
        return std::nullopt;
    }
    return reply;
}

} // namespace os
