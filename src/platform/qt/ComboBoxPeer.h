#pragma once

#include <QComboBox>

#include "platform/qt/WidgetPeer.h"
#include "platform/vcl/ComboBox.h"

namespace qtbackend {

// A drop-down list that takes no typed text. A pick by mouse or keyboard is the model's
// UserPick; the widget then shows the model's selection.
class ComboBoxPeer : public WidgetPeer {
public:
    explicit ComboBoxPeer(vcl::TComboBox& combo);

    vcl::TComboBox& Combo() const { return static_cast<vcl::TComboBox&>(Control()); }
    QComboBox* ComboWidget() const { return static_cast<QComboBox*>(Widget()); }

protected:
    void UpdateOwn(vcl::Property property) override;
    void ApplyColour() override;

private:
    void ShowItems();
    void ShowSelection();
};

} // namespace qtbackend
