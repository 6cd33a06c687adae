#pragma once

#include <string>

#include "platform/os/LoginStart.h"

namespace os {

// Starts the program at the user's next login by an XDG autostart entry,
// $XDG_CONFIG_HOME/autostart/cz.orvelin.Tavenor.desktop, that runs the running executable by its
// absolute path (TryExec makes an entry whose program was removed inert). The entry carries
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

    std::string EntryPath() const;
    // What Enable writes; empty when the executable's path cannot be written into an entry.
    std::string EntryText() const;

private:
    std::string executable_;
    std::string folder_;
};

// The mark of the program's own entry.
inline constexpr const char* OwnEntryMark = "X-Tavenor-Saved-Alarm=true";

} // namespace os
