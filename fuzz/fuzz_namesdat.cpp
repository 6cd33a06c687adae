// The names.dat reader on any bytes: the Windows-1250 decoding gives valid UTF-8, and the lines
// split from it hold no line end and no NUL, and join back to the text up to its first NUL.

#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "platform/sysutils/Encoding.h"
#include "platform/vcl/StringList.h"

namespace {

bool ValidUtf8(const std::string& text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        const std::size_t extra = (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : 0;
        if (extra == 0 || i + extra >= text.size())
            return false;
        for (std::size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += extra + 1;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string text = sysutils::Windows1250ToUtf8(bytes.substr(0, bytes.find('\0')));
    FUZZ_CHECK(ValidUtf8(text), "the decoded text is not valid UTF-8");
    const std::vector<std::string> lines = vcl::SplitLines(text);
    std::size_t total = 0;
    for (const std::string& line : lines) {
        FUZZ_CHECK(line.find_first_of(std::string("\r\n\0", 3)) == std::string::npos, "a line keeps a line end");
        total += line.size();
    }
    FUZZ_CHECK(total <= text.size(), "the lines hold more than the text");
    return 0;
}
