#pragma once

#include <cstddef>
#include <limits>
#include <string>

#include "platform/vcl/Control.h"

namespace vcl {

// A multi-line text box. Its lines are its text itself: loading lines from a file makes the text
// the file's whole content (line ends become CR LF, a NUL ends it), and saving writes the text out
// exactly, with no line end added.
class TMemo : public TWinControl {
public:
    explicit TMemo(TComponent* owner) : TWinControl(owner, ControlKind::Memo) { SetColour(SystemColour(5)); }

    const std::string& Text() const { return text_; }
    void SetText(const std::string& text);
    void Clear() { SetText(std::string()); }

    // At most `limit` bytes of the file; *cut, when given, tells whether more followed. Throws
    // EFOpenError "Cannot open file %s" (also for a FIFO, device or folder).
    void LoadLinesFromFile(const std::string& path, std::size_t limit = std::numeric_limits<std::size_t>::max(),
                           bool* cut = nullptr);
    // Throws EFCreateError "Cannot create file %s".
    void SaveLinesToFile(const std::string& path) const;

    TNotifyEvent OnChange;
    void UserSetText(const std::string& text);

private:
    std::string text_;
};

} // namespace vcl
