#include "app/QuotedValue.h"

#include <algorithm>

#include "platform/os/Utf8.h"

namespace tavenor {

namespace {
constexpr std::size_t kQuotedCharacters = 40;
} // namespace

std::string QuotedValue(const std::string& text)
{
    std::size_t at = 0;
    for (std::size_t characters = 0; at < text.size() && characters < kQuotedCharacters; ++characters)
        at += std::max<std::size_t>(1, os::Utf8SequenceLength(text, at));
    at = std::min(at, text.size());
    return "„" + (at < text.size() ? text.substr(0, at) + "…" : text) + "“";
}

} // namespace tavenor
