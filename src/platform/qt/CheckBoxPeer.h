#pragma once

#include <QCheckBox>

#include "platform/qt/WidgetPeer.h"
#include "platform/vcl/CheckBox.h"

namespace qtbackend {

// A check box. A click is the model's UserClick, which toggles the model; the widget shows the
// model's state, not its own toggle.
class CheckBoxPeer : public WidgetPeer {
public:
    explicit CheckBoxPeer(vcl::TCheckBox& box);

    vcl::TCheckBox& Box() const { return static_cast<vcl::TCheckBox&>(Control()); }

protected:
    void UpdateOwn(vcl::Property property) override;

private:
    void ShowChecked();
};

} // namespace qtbackend
