/*
 * Keeps an integer in step with the text of a bound edit field. Reading the position first takes
 * over a valid number from the field. The program's setter and the arrows both ask OnChanging,
 * store the new value, report it through Changed and only then write the text back.
 */
#include "platform/vcl/UpDown.h"

#include <algorithm>

#include "platform/sysutils/Conversions.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Edit.h"

namespace vcl {

TUpDown::TUpDown(TComponent* owner) : TWinControl(owner, ControlKind::UpDown)
{
    SetTabStop(false);
}

void TUpDown::SetMin(int min)
{
    min_ = min;
    Changed(Property::Range);
}

void TUpDown::SetMax(int max)
{
    max_ = max;
    Changed(Property::Range);
}

void TUpDown::SetAssociate(TEdit* edit)
{
    // The old field is released first, so passing the same edit again still ends with it bound.
    if (associate_)
        associate_->SetBuddy(nullptr);
    associate_ = edit;
    if (associate_)
        associate_->SetBuddy(this);
}

int TUpDown::Position()
{
    int value = 0;
    if (associate_ && sysutils::TryStrToInt(associate_->Text(), value) && value >= min_ && value <= max_)
        position_ = value;
    return position_;
}

void TUpDown::SetPosition(int position)
{
    const int held = std::clamp(position, std::min(min_, max_), std::max(min_, max_));
    if (held == position_)
        return;
    bool allow = true;
    if (OnChanging)
        OnChanging(this, allow);
    if (!allow)
        return;
    position_ = held;
    Changed(Property::Position);
    WriteToAssociate();
}

void TUpDown::WriteToAssociate()
{
    if (associate_)
        associate_->SetText(sysutils::IntToStr(position_));
}

void TUpDown::UserArrow(TUDBtnType button)
{
    Dispatch([this, button] {
        bool allow = true;
        if (OnChanging)
            OnChanging(this, allow);
        if (!allow)
            return;
        // Position() first stores a number typed in the field, so with 7 held and 12 typed, btNext
        // gives 13. At 100 in 0..100 it gives 100 again: nothing is written, yet OnClick still
        // runs.
        const int from = Position();
        const int to = std::clamp(from + (button == TUDBtnType::btNext ? 1 : -1), min_, max_);
        if (to != position_) {
            position_ = to;
            Changed(Property::Position);
            WriteToAssociate();
        }
        if (OnClick)
            OnClick(this, button);
    });
}

} // namespace vcl
