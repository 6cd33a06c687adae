/*
 * Turns a user's press into a focus move, then Click, which Enter reaches directly.
 */
#include "platform/vcl/BitBtn.h"

#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"

namespace vcl {

void TBitBtn::SetDefault(bool isDefault)
{
    default_ = isDefault;
    if (TForm* form = ParentForm())
        form->SetDefaultButton(isDefault ? this : nullptr);
}

void TBitBtn::Click()
{
    TForm* form = ParentForm();
    if (form && modalResult_ != 0)
        form->SetModalResult(modalResult_);
    // With OnClick set, bkClose closes nothing by itself.
    if (OnClick)
        OnClick(this);
    else if (kind_ == TBitBtnKind::bkClose && form)
        form->Close();
}

void TBitBtn::UserClick()
{
    Dispatch([this] {
        if (!CanFocus())
            return;
        SetFocus();
        // An OnExit handler may have put the focus elsewhere; the press is then dropped.
        if (Focused())
            Click();
    });
}

} // namespace vcl
