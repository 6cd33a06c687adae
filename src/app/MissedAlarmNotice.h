#pragma once

#include <functional>
#include <string>

namespace tavenor {

// The summary of the notice, and the caption of the box, that tell of a missed budík.
inline constexpr const char* MissedAlarmCaption = "Zmeškaný alarm";

// Tells the user of a missed budík (`text`, MissedAlarmText of the saved alarm) once: in a desktop
// notice where the desktop shows them, else through `showBox(text, caption)`, which the window
// side shows as a box.
void TellMissedAlarm(const std::string& text,
                     const std::function<void(const std::string& text, const std::string& caption)>& showBox);

} // namespace tavenor
