#pragma once

#include "platform/vcl/Control.h"

namespace vcl {

enum class TAlignment { LeftJustify, Center };

// A line of text. With AutoSize it takes the size of its text whenever the text or font changes.
class TLabel : public TControl {
public:
    explicit TLabel(TComponent* owner) : TControl(owner, ControlKind::Label) {}

    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment) { alignment_ = alignment; Changed(Property::Caption); }
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool wrap) { wordWrap_ = wrap; Changed(Property::Caption); }

    void SetCaption(const std::string& caption);
    void SetFont(const TFont& font);

    // The control this label stands before: the label names it for screen readers.
    TControl* FocusControl() const { return LabelFor(); }
    void SetFocusControl(TWinControl* control) { PairLabel(*this, control); }

private:
    void AdjustSize();

    bool autoSize_ = true;
    bool wordWrap_ = false;
    TAlignment alignment_ = TAlignment::LeftJustify;
};

} // namespace vcl
