#pragma once

#include <QPushButton>

#include "platform/qt/WidgetPeer.h"
#include "platform/vcl/BitBtn.h"

namespace qtbackend {

// A push button with its glyph. A click is the model's UserClick; Enter on a focused button is
// the model's key press, which presses it.
class ButtonPeer : public WidgetPeer {
public:
    explicit ButtonPeer(vcl::TBitBtn& button);

    vcl::TBitBtn& Button() const { return static_cast<vcl::TBitBtn&>(Control()); }

protected:
    void UpdateOwn(vcl::Property property) override;

private:
    void ShowGlyph();
};

} // namespace qtbackend
