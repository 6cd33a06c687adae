#pragma once

#include "platform/vcl/Control.h"
#include "platform/vcl/Graphics.h"

namespace vcl {

enum class TBitBtnKind { bkCustom, bkOK, bkAbort, bkClose };

// A push button with a picture. A click first gives its form the button's ModalResult, then runs
// OnClick; a close-kind button closes its form.
class TBitBtn : public TWinControl {
public:
    explicit TBitBtn(TComponent* owner) : TWinControl(owner, ControlKind::Button) {}

    TBitBtnKind ButtonKind() const { return kind_; }
    void SetButtonKind(TBitBtnKind kind) { kind_ = kind; Changed(Property::Glyph); }
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int result) { modalResult_ = result; }
    bool Default() const { return default_; }
    void SetDefault(bool isDefault);

    // The picture; NumGlyphs pictures side by side (normal, disabled).
    const TBitmap& Glyph() const { return glyph_; }
    void SetGlyph(const TBitmap& glyph) { glyph_ = glyph; Changed(Property::Glyph); }
    int NumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(int count) { numGlyphs_ = count; Changed(Property::Glyph); }

    TNotifyEvent OnClick;

    bool IsPushButton() const override { return true; }
    void Click() override;
    void UserClick();

private:
    TBitBtnKind kind_ = TBitBtnKind::bkCustom;
    int modalResult_ = 0;
    bool default_ = false;
    TBitmap glyph_;
    int numGlyphs_ = 1;
};

} // namespace vcl
