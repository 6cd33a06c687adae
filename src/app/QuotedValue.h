#pragma once

#include <string>

namespace tavenor {

// A value of a request as an error quotes it: in Czech quotation marks, „…“, cut after its first
// 40 characters with "…" when it is longer, so that a value of megabytes gives a message of a line.
std::string QuotedValue(const std::string& text);

} // namespace tavenor
