#include "platform/vcl/Edit.h"

#include <algorithm>

#include "platform/vcl/Application.h"
#include "platform/vcl/UpDown.h"

namespace vcl {

namespace {

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The byte length of the character that ends just before `at`.
int CharacterBefore(const std::string& text, int at)
{
    int start = at - 1;
    while (start > 0 && IsContinuationByte(text[static_cast<std::size_t>(start)]))
        --start;
    return at - start;
}

// The byte length of the character that starts at `at`.
int CharacterAt(const std::string& text, int at)
{
    int end = at + 1;
    while (end < static_cast<int>(text.size()) && IsContinuationByte(text[static_cast<std::size_t>(end)]))
        ++end;
    return end - at;
}

} // namespace

void TEdit::SetText(const std::string& text)
{
    if (text == text_)
        return;
    // The program's rewrite of a wholly selected text (a spin's step after the focus selected the
    // field) leaves the new text selected, so that typing still replaces it. Otherwise, and
    // always during the user's own edit and the rules it sets off, the caret goes to the end.
    const bool wholeSelected = userEdits_ == 0 && !text_.empty() && selStart_ == 0 &&
                               selLength_ == static_cast<int>(text_.size());
    text_ = text;
    selStart_ = wholeSelected ? 0 : static_cast<int>(text_.size());
    selLength_ = wholeSelected ? static_cast<int>(text_.size()) : 0;
    Changed(Property::Text);
    if (OnChange)
        OnChange(this);
}

void TEdit::SelectAll()
{
    selStart_ = 0;
    selLength_ = static_cast<int>(text_.size());
    Changed(Property::Selection);
}

void TEdit::SetSelection(int start, int length)
{
    const int size = static_cast<int>(text_.size());
    start = std::clamp(start, 0, size);
    length = std::clamp(length, 0, size - start);
    if (start == selStart_ && length == selLength_)
        return;
    selStart_ = start;
    selLength_ = length;
    Changed(Property::Selection);
}

void TEdit::UserType(const std::string& characters)
{
    // Multi-byte UTF-8 sequences go in as one unit: a key press is one character.
    for (std::size_t i = 0; i < characters.size();) {
        std::size_t length = 1;
        const auto lead = static_cast<unsigned char>(characters[i]);
        if (lead >= 0xF0) length = 4;
        else if (lead >= 0xE0) length = 3;
        else if (lead >= 0xC0) length = 2;
        const std::string character = characters.substr(i, length);
        i += length;
        if (character.size() == 1) {
            UserKeyPress(character[0]);
        } else {
            Dispatch([&] {
                const UserEdit edit(*this);
                const std::string before = text_;
                std::string text = before.substr(0, selStart_) + character + before.substr(selStart_ + selLength_);
                const int caret = selStart_ + static_cast<int>(character.size());
                SetText(text);
                if (text_ == text) { selStart_ = caret; selLength_ = 0; }
            });
        }
    }
}

void TEdit::DefaultKeyPress(char key)
{
    const auto byte = static_cast<unsigned char>(key);
    std::string text = text_;
    int caret = selStart_;
    if (key == '\b') {
        if (selLength_ > 0) {
            text.erase(selStart_, selLength_);
        } else if (selStart_ > 0) {
            const int length = CharacterBefore(text, selStart_);
            text.erase(selStart_ - length, length);
            caret = selStart_ - length;
        }
    } else if (byte >= 0x20 && byte != 0x7F) {
        text = text.substr(0, selStart_) + key + text.substr(selStart_ + selLength_);
        caret = selStart_ + 1;
    } else {
        return;
    }
    const UserEdit edit(*this);
    SetText(text);
    // When no handler rewrote the text, the caret stays after what was typed.
    if (text_ == text) {
        selStart_ = caret;
        selLength_ = 0;
    }
}

void TEdit::UserSetText(const std::string& text)
{
    Dispatch([this, &text] {
        const UserEdit edit(*this);
        SetText(text);
    });
}

void TEdit::UserKeyDown(VirtualKey key)
{
    if (key == VirtualKey::Delete) {
        Dispatch([this] {
            std::string text = text_;
            if (selLength_ > 0)
                text.erase(selStart_, selLength_);
            else if (selStart_ < static_cast<int>(text.size()))
                text.erase(selStart_, CharacterAt(text, selStart_));
            const int caret = selStart_;
            const UserEdit edit(*this);
            SetText(text);
            if (text_ == text) { selStart_ = caret; selLength_ = 0; }
        });
        return;
    }
    if (!buddy_)
        return;
    if (key == VirtualKey::Up)
        buddy_->UserClickUp();
    else
        buddy_->UserClickDown();
}

void TEdit::UserTabInto()
{
    Dispatch([this] {
        SetFocus(FocusCause::Keyboard);
        SelectAll();
    });
}

void TEdit::FocusArrived(FocusCause cause)
{
    if (cause != FocusCause::Pointer)
        SelectAll();
}

} // namespace vcl
