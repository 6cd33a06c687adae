// Requests and answers as the single-copy window carries them: what goes out comes back whole,
// and anything that is not such a request or answer is refused.

#include <gtest/gtest.h>

#include <limits>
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

} // namespace
} // namespace os
