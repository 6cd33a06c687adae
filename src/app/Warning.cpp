#include "app/Warning.h"

#include "app/AlarmRecord.h"

namespace tavenor {

std::optional<std::string> WarningSentence(std::int32_t kind)
{
    const std::string lead = "Upozornění: za" + std::string(19, ' ');
    switch (kind) {
    case atNotice: return lead + "vyprší čas alarmu";
    case atLogOff: return lead + "bude odhlášen aktuální uživatel";
    case atStandby: return lead + "bude aktivován úsporný režim";
    case atRestart: return lead + "bude restartován počítač";
    case atPowerOff: return lead + "bude vypnut počítač";
    case atHibernate: return lead + "bude hybernizován počítač";
    default: return std::nullopt;
    }
}

std::string WarningNoticeText(const std::string& sentence, const std::string& lead)
{
    const std::string blanks(19, ' ');
    const std::size_t run = sentence.find(blanks);
    if (run == std::string::npos)
        return sentence;
    return sentence.substr(0, run) + " " + lead + " " + sentence.substr(run + blanks.size());
}

WarningLayout LayOutWarning(int sentenceWidth)
{
    // 163 is the span of the two buttons: 88 from the first one's left edge to the second's, plus
    // the second's width of 75.
    WarningLayout layout{};
    layout.explanationWidth = sentenceWidth;
    layout.outerWidth = sentenceWidth + 27;
    layout.okLeft = (layout.outerWidth - 163) / 2;
    layout.cancelLeft = layout.okLeft + 88;
    return layout;
}

} // namespace tavenor
