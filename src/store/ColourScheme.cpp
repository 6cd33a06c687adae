#include "store/ColourScheme.h"

#include <algorithm>

#include "platform/os/Files.h"
#include "platform/os/Utf8.h"
#include "platform/sysutils/Exceptions.h"
#include "platform/sysutils/Conversions.h"
#include "platform/vcl/StringList.h"

namespace tavenor {

namespace {
constexpr vcl::TColor ItemColours[5] = {vcl::clBtnFace, vcl::clSkyBlue, vcl::clScrollBar, vcl::clMoneyGreen, vcl::clInfoBk};
constexpr int MatchOrder[5] = {1, 0, 2, 3, 4};

// A colour number is at most a dozen characters; more than this is not a number, and no more is
// read, however large the file.
constexpr std::size_t kColourFileLimit = 64;
constexpr std::size_t kQuotedCharacters = 40;

// The start of a text that is not a number, as the box quotes it: its first 40 characters, and
// "…" when there was more (also when the file itself went on past what was read).
std::string QuotedStart(const std::string& text, bool cut)
{
    std::size_t at = 0;
    for (std::size_t characters = 0; at < text.size() && characters < kQuotedCharacters; ++characters)
        at += std::max<std::size_t>(1, os::Utf8SequenceLength(text, at));
    at = std::min(at, text.size());
    return at < text.size() || cut ? text.substr(0, at) + "…" : text;
}
} // namespace

bool ColourOfItem(int index, vcl::TColor& colour)
{
    if (index < 0 || index > 4)
        return false;
    colour = ItemColours[index];
    return true;
}

int ItemOfColour(vcl::TColor colour)
{
    for (int item : MatchOrder)
        if (ItemColours[item] == colour)
            return item;
    return -1;
}

void LoadColour(const std::string& path, vcl::TMemo& memo, ColourTarget& target)
{
    if (!os::FileExists(path)) {
        target.SetMainColour(vcl::clSkyBlue);
        target.SpreadColour();
        // The file is made holding the colour the windows now have, not empty: a run that ends
        // without the close (a crash, a kill, the main window's "Konec") must not leave a file
        // that the next start has to report as damaged. A failure to make it is not reported.
        StoreColourNow(path, target);
        return;
    }
    bool cut = false;
    memo.LoadLinesFromFile(path, kColourFileLimit, &cut);
    const std::string& text = memo.Text();
    // An empty file (what a first run that ended by "Konec" leaves) is no number either.
    vcl::TColor colour = vcl::clSkyBlue;
    if (cut || !sysutils::TryStrToInt(text, colour))
        throw sysutils::EConvertError("'" + QuotedStart(text, cut) + "' is not a valid integer value");
    target.SetMainColour(colour);
    target.SpreadColour();
    memo.Clear();
}

void SaveColour(const std::string& path, vcl::TMemo& memo, ColourTarget& target)
{
    memo.SetText(sysutils::IntToStr(target.MainColour()));
    memo.SaveLinesToFile(path);
}

bool StoreColourNow(const std::string& path, ColourTarget& target)
{
    try {
        vcl::WriteTextFile(path, sysutils::IntToStr(target.MainColour()));
        return true;
    } catch (const sysutils::Exception&) {
        return false;
    }
}

} // namespace tavenor
