#pragma once

#include <QToolButton>
#include <QWidget>

#include "platform/qt/WidgetPeer.h"
#include "platform/vcl/UpDown.h"

namespace qtbackend {

// A spin: two arrow buttons stacked, each a UserClickUp/UserClickDown of the model, repeating
// while held. Its position lives in the model; the buttons take no focus.
class UpDownPeer : public WidgetPeer {
public:
    explicit UpDownPeer(vcl::TUpDown& spin);

    vcl::TUpDown& Spin() const { return static_cast<vcl::TUpDown&>(Control()); }
    QToolButton* UpButton() const { return up_; }
    QToolButton* DownButton() const { return down_; }

protected:
    void ApplyBounds() override;
    // The arrows say which field they step: "hodiny nahoru", "hodiny dolů".
    void UpdateOwn(vcl::Property property) override;

private:
    QToolButton* up_;
    QToolButton* down_;
};

} // namespace qtbackend
