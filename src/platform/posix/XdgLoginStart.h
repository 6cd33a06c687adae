#pragma once

#include <string>

#include "platform/os/LoginStart.h"

namespace os {

// Starts the program at the user's next login by an XDG autostart entry,
// $XDG_CONFIG_HOME/autostart/cz.orvelin.Tavenor.desktop, that runs the running executable by its
// absolute path into the tray (TryExec makes an entry whose program was removed inert). Where
// the path cannot be written so that the desktop reads it back, no entry is written, and that is
// said on standard error once. The user turning the program's entry off (Hidden=true or
// X-GNOME-Autostart-enabled=false) is kept: that entry is neither enabled again nor removed. The entry carries
// the key X-Tavenor-Saved-Alarm=true, which marks it as the program's own: an entry of that name
// without the mark is the user's, and is never changed or removed. Written with the stored-file
// rules (an exclusive temporary file renamed over the old one, a link written through); nothing
// is written when the entry already says the same.
class XdgLoginStart : public LoginStart {
public:
    // `executable` empty: the running one; `autostartFolder` empty: the user's.
    explicit XdgLoginStart(std::string executable = {}, std::string autostartFolder = {});

    void Enable() override;
    void Disable() override;
    std::string Refusal() const override;

    std::string EntryPath() const;
    // What Enable writes; empty when the executable's path cannot be written into an entry.
    std::string EntryText() const;

private:
    std::string executable_;
    std::string folder_;
    bool refusalSaid_ = false;
};

// What the entry's Exec gives the program after its path: start in the tray.
inline constexpr const char* InTrayArgument = "--v-liste";
// The class of the program's windows on X11 (the executable's name, as Qt sets it), by which
// a desktop matches them to the entry.
inline constexpr const char* WindowClass = "tavenor";

// The mark of the program's own entry.
inline constexpr const char* OwnEntryMark = "X-Tavenor-Saved-Alarm=true";

} // namespace os
