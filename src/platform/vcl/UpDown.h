#pragma once

#include <functional>

#include "platform/vcl/Control.h"

namespace vcl {

class TEdit;

enum class TUDBtnType { btNext, btPrev };
using TUDChangingEvent = std::function<void(TComponent* sender, bool& allowChange)>;
using TUDClickEvent = std::function<void(TComponent* sender, TUDBtnType button)>;

// A spin control bound to an edit field.
// - It holds a position within Min..Max and never wraps; a position set outside is held at the
//   nearer end.
// - Each arrow moves the position by one within the range: OnChanging before, OnClick after.
// - Whenever the position changes, by an arrow or by the program, it writes the position into its
//   field as a plain decimal number (raising the field's OnChange); a program change raises
//   OnChanging too.
// - Reading Position gives the field's number when the field holds an integer within the range,
//   and otherwise the last position.
class TUpDown : public TWinControl {
public:
    explicit TUpDown(TComponent* owner);

    int Min() const { return min_; }
    int Max() const { return max_; }
    void SetMin(int min);
    void SetMax(int max);

    int Position();
    void SetPosition(int position);

    TEdit* Associate() const { return associate_; }
    void SetAssociate(TEdit* edit);

    TUDChangingEvent OnChanging;
    TUDClickEvent OnClick;

    void UserClickUp() { UserArrow(TUDBtnType::btNext); }
    void UserClickDown() { UserArrow(TUDBtnType::btPrev); }

private:
    void UserArrow(TUDBtnType button);
    void WriteToAssociate();

    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    TEdit* associate_ = nullptr;
};

} // namespace vcl
