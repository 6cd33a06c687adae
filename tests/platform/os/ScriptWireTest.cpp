// Requests and answers as the single-copy window carries them: what goes out comes back whole,
// verbs and outcomes travel by their names, and anything that is not such a request or answer
// is refused.

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/ScriptChannel.h"

namespace os {
namespace {

TEST(ScriptWireTest, RequestsAndValuesComeBackWhole)
{
    const ScriptMap values = {
        {"zprava", std::string("Dobré ráno,\nvstávat!")},
        {"prazdna", std::string()},
        {"nastaven", true},
        {"ne", false},
        {"zbyva", std::int64_t{5400}},
        {"zaporne", std::int64_t{-7}},
        {"nejvic", std::numeric_limits<std::int64_t>::max()},
        {"nejmin", std::numeric_limits<std::int64_t>::min()},
    };
    for (const ScriptVerb verb : {ScriptVerb::Arm, ScriptVerb::Cancel, ScriptVerb::Status}) {
        ScriptVerb readVerb = ScriptVerb::Status;
        ScriptMap read;
        ASSERT_TRUE(DecodeScriptRequest(EncodeScriptRequest(verb, values), readVerb, read));
        EXPECT_EQ(readVerb, verb);
        EXPECT_EQ(read, values);
    }
    ScriptMap read;
    ASSERT_TRUE(DecodeScriptValues(EncodeScriptValues(values), read));
    EXPECT_EQ(read, values);
    ASSERT_TRUE(DecodeScriptValues(EncodeScriptValues({}), read));
    EXPECT_TRUE(read.empty());
}

TEST(ScriptWireTest, AnythingElseIsRefused)
{
    const std::vector<std::vector<std::string>> requests = {
        {},
        {"--stav"},                                       // a command line is not a request
        {"tavenor.script/1"},                             // no verb
        {"tavenor.script/2", "Status"},                   // another version
        {"tavenor.script/1", "Shutdown"},                 // a verb nobody knows
        {"tavenor.script/1", "Arm", "minutka"},           // a name without its value
        {"tavenor.script/1", "Arm", "minutka", "5m"},     // a value without its type
        {"tavenor.script/1", "Arm", "minutka", "q5m"},    // a type nobody knows
        {"tavenor.script/1", "Arm", "", "s5m"},           // no name
        {"tavenor.script/1", "Arm", "a", "s1", "a", "s2"}, // a name twice
        {"tavenor.script/1", "Arm", "a", "b2"},
        {"tavenor.script/1", "Arm", "a", "x12z"},
        {"tavenor.script/1", "Arm", "a", "x"},
        {"tavenor.script/1", "Arm", "a", "x99999999999999999999"},
    };
    for (const auto& request : requests) {
        std::string shown;
        for (const std::string& text : request)
            shown += "[" + text + "]";
        SCOPED_TRACE(shown);
        ScriptVerb verb = ScriptVerb::Status;
        ScriptMap values;
        EXPECT_FALSE(DecodeScriptRequest(request, verb, values));
    }
    const std::string answers[] = {
        std::string("nastaven"),                           // no end
        std::string("nastaven\0", 9),                      // a name without its value
        std::string("nastaven\0b1", 11),                   // a value without its end
        std::string("nastaven\0b1\0nastaven\0b0\0", 24),   // a name twice
        std::string("\0b1\0", 4),                          // no name
    };
    for (const std::string& answer : answers) {
        ScriptMap values;
        EXPECT_FALSE(DecodeScriptValues(answer, values)) << answer;
    }
}

using Outcome = ScriptReply::Outcome;

// The names are the wire's, spelled out here so that a reordered or renamed enum fails this test
// before it breaks a later start talking to a running copy of another version.
TEST(ScriptWireTest, EveryVerbAndOutcomeTravelsByItsName)
{
    const struct {
        ScriptVerb verb;
        const char* name;
    } verbs[] = {{ScriptVerb::Arm, "Arm"}, {ScriptVerb::Cancel, "Cancel"}, {ScriptVerb::Status, "Status"},
                 {ScriptVerb::Postpone, "Postpone"}};
    const struct {
        Outcome outcome;
        const char* name;
    } outcomes[] = {
        {Outcome::Done, "Done"},         {Outcome::Refused, "Refused"},   {Outcome::Invalid, "Invalid"},
        {Outcome::NoCopy, "NoCopy"},     {Outcome::NoAnswer, "NoAnswer"}, {Outcome::Starting, "Starting"},
    };
    const ScriptMap values = {{"nastaven", true}, {"zbyva", std::int64_t{90}}, {"kdy", std::string("25.12.2026 7:30:00")}};
    for (const auto& verb : verbs) {
        // The request, from the later start to the copy: the verb by name, read back from that text.
        const std::vector<std::string> request = EncodeScriptRequest(verb.verb, {{"minutka", std::string("5m")}});
        ASSERT_EQ(request.size(), 4u);
        EXPECT_EQ(request[1], verb.name);
        ScriptVerb readVerb = ScriptVerb::Status;
        ScriptMap readRequest;
        ASSERT_TRUE(DecodeScriptRequest({"tavenor.script/1", verb.name, "minutka", "s5m"}, readVerb, readRequest));
        EXPECT_EQ(readVerb, verb.verb) << verb.name;

        for (const auto& outcome : outcomes) {
            SCOPED_TRACE(std::string(verb.name) + " answered " + outcome.name);
            // The answer, from the copy to the later start: the outcome by name, then its body.
            ScriptReply reply;
            reply.outcome = outcome.outcome;
            if (outcome.outcome == Outcome::Done)
                reply.values = values;
            else
                reply.text = "program se teprve spouští.";
            const std::string body = outcome.outcome == Outcome::Done ? EncodeScriptValues(values) : reply.text;
            const std::string wire = std::string(outcome.name) + '\0' + body;
            EXPECT_EQ(EncodeScriptReply(reply), wire) << "the copy writes the outcome's name";
            EXPECT_STREQ(OutcomeName(outcome.outcome), outcome.name);

            std::string fault;
            const std::optional<ScriptReply> read = DecodeScriptReply(wire, fault);
            ASSERT_TRUE(read) << fault;
            EXPECT_EQ(read->outcome, outcome.outcome) << "the later start reads the outcome by its name";
            EXPECT_EQ(read->values, reply.values);
            EXPECT_EQ(read->text, reply.text);
        }
    }
}

TEST(ScriptWireTest, AnAnswerWithoutAKnownOutcomeIsRefusedWithItsFault)
{
    const struct {
        const char* name;
        std::string wire;
        const char* fault;
    } rows[] = {
        {"an outcome a newer copy may add", std::string("Postponed\0", 10), "odpověď bez známého výsledku"},
        {"an older copy's values, no outcome before them", std::string("nastaven\0b1\0", 12), "odpověď bez známého výsledku"},
        {"a name in another case", std::string("done\0", 5), "odpověď bez známého výsledku"},
        {"no end to the name", "Done", "odpověď bez známého výsledku"},
        {"nothing at all", "", "odpověď bez známého výsledku"},
        {"values that do not read back", std::string("Done\0nastaven\0", 14), "odpověď s poškozenými hodnotami"},
    };
    for (const auto& row : rows) {
        std::string fault;
        EXPECT_FALSE(DecodeScriptReply(row.wire, fault)) << row.name;
        EXPECT_EQ(fault, row.fault) << row.name;
    }
    EXPECT_FALSE(OutcomeNamed("Starting ")) << "a name is matched whole";
}

} // namespace
} // namespace os
