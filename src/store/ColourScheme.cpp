#include "store/ColourScheme.h"

#include "platform/os/Files.h"
#include "platform/sysutils/Conversions.h"

namespace tavenor {

namespace {
constexpr vcl::TColor ItemColours[5] = {vcl::clBtnFace, vcl::clSkyBlue, vcl::clScrollBar, vcl::clMoneyGreen, vcl::clInfoBk};
constexpr int MatchOrder[5] = {1, 0, 2, 3, 4};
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
        os::FileCreate(path); // a failure to create it is not reported
        target.SetMainColour(vcl::clSkyBlue);
        target.SpreadColour();
        return;
    }
    memo.LoadLinesFromFile(path);
    // An empty file is what a first run that ended with "Konec" leaves: no colour saved yet.
    const vcl::TColor colour = memo.Text().empty() ? vcl::clSkyBlue : sysutils::StrToInt(memo.Text());
    target.SetMainColour(colour);
    target.SpreadColour();
    memo.Clear();
}

void SaveColour(const std::string& path, vcl::TMemo& memo, ColourTarget& target)
{
    memo.SetText(sysutils::IntToStr(target.MainColour()));
    memo.SaveLinesToFile(path);
}

} // namespace tavenor
