#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tavenor {

// The warning dialog's sentence for an alarm kind, with a run of 19 blanks after "za" into which
// the countdown is laid; nothing for a kind outside 0 to 5 (the dialog keeps its last sentence).
std::optional<std::string> WarningSentence(std::int32_t kind);

// The desktop notice beside the warning dialog: its summary, its action's label, and its body,
// the dialog's sentence with the lead laid into its run of blanks as the dialog shows it when it
// opens ("Upozornění: za 0:05:00 bude vypnut počítač").
inline constexpr const char* WarningNoticeSummary = "Tavenor";
inline constexpr const char* WarningNoticeAction = "Zobrazit";
// Its third action cancels the alarm as the tray menu's item does.
inline constexpr const char* WarningNoticeCancel = "Zrušit alarm";
std::string WarningNoticeText(const std::string& sentence, const std::string& lead);

// Where the dialog's parts go around a sentence `sentenceWidth` pixels wide.
struct WarningLayout {
    int explanationWidth; // the explanation below takes the sentence's width
    int outerWidth;       // the dialog's width, frame included
    int okLeft;
    int cancelLeft;
};
WarningLayout LayOutWarning(int sentenceWidth);

} // namespace tavenor
