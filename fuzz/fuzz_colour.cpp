// Color.dat with any content, loaded through the message dialog's memo as the first show does:
// either the colour is taken (and saving it writes its decimal text, which loads back the same),
// or the load fails with EConvertError and the colour is left alone.

#include <cstdint>
#include <fstream>
#include <string>

#include "FuzzCheck.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/os/TemporaryFolder.h"
#include "platform/sysutils/Conversions.h"
#include "platform/sysutils/Exceptions.h"
#include "platform/vcl/Memo.h"
#include "store/ColourScheme.h"

namespace {

struct Target : tavenor::ColourTarget {
    vcl::TColor colour = 0x123456;
    int spread = 0;
    vcl::TColor MainColour() override { return colour; }
    void SetMainColour(vcl::TColor value) override { colour = value; }
    void SpreadColour() override { ++spread; }
};

// Removed with the other statics when the fuzzer exits.
const std::string& Folder()
{
    static const os::TemporaryFolder folder("tavenor-fuzz-colour");
    return folder.Path();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static headless::HeadlessPlatform platform;
    static vcl::TMemo memo(nullptr);
    const std::string path = Folder() + "/Color.dat";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Target target;
    try {
        tavenor::LoadColour(path, memo, target);
    } catch (const sysutils::EConvertError&) {
        FUZZ_CHECK(target.colour == 0x123456, "a failed load changed the colour");
        return 0;
    }
    const vcl::TColor loaded = target.colour;
    tavenor::SaveColour(path, memo, target);
    Target again;
    tavenor::LoadColour(path, memo, again);
    FUZZ_CHECK(again.colour == loaded, "a saved colour loads back as another");
    return 0;
}
