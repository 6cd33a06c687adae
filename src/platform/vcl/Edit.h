#pragma once

#include <string>

#include "platform/vcl/Control.h"

namespace vcl {

class TUpDown;

enum class VirtualKey { Up, Down, Delete };

// A one-line text field. OnChange runs on every change of Text, by the user or the program,
// synchronously and re-entrantly: when a handler changes the text again, the inner run finishes
// before the outer one goes on. Setting the text it already has changes nothing.
class TEdit : public TWinControl {
public:
    explicit TEdit(TComponent* owner) : TWinControl(owner, ControlKind::Edit) { SetColour(SystemColour(5)); }

    const std::string& Text() const { return text_; }
    void SetText(const std::string& text);

    int SelStart() const { return selStart_; }
    int SelLength() const { return selLength_; }
    void SelectAll();
    // Places the selection (byte offsets into Text, held within it), as the user's caret
    // movements and mouse selections do; a peer reports them here before a key edits the text.
    void SetSelection(int start, int length);

    TNotifyEvent OnChange;

    // The spin bound to this field, if any: the up and down keys work its arrows.
    TUpDown* Buddy() const { return buddy_; }
    void SetBuddy(TUpDown* buddy) { buddy_ = buddy; }

    // What the user does: type characters at the caret (replacing the selection), each one a key
    // press of its own; replace the whole text at once (as a paste over everything); press a key.
    void UserType(const std::string& characters);
    void UserSetText(const std::string& text);
    void UserKeyDown(VirtualKey key);
    // Tab or Shift+Tab into the field: it takes the focus and selects its whole text, also when
    // it had the focus already.
    void UserTabInto();

protected:
    void DefaultKeyPress(char key) override;
    // The focus from the keyboard or the program selects the whole text, so that what is typed
    // next replaces it; a click keeps the caret where it was put.
    void FocusArrived(FocusCause cause) override;

private:
    // Marks the user's own change of the text, with everything its OnChange sets off.
    struct UserEdit {
        explicit UserEdit(TEdit& edit) : edit_(edit) { ++edit_.userEdits_; }
        ~UserEdit() { --edit_.userEdits_; }
        UserEdit(const UserEdit&) = delete;
        UserEdit& operator=(const UserEdit&) = delete;
        TEdit& edit_;
    };

    std::string text_;
    int userEdits_ = 0;
    int selStart_ = 0;
    int selLength_ = 0;
    TUpDown* buddy_ = nullptr;
};

} // namespace vcl
