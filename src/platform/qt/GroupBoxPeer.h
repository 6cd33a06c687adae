#pragma once

#include <QFrame>
#include <QGroupBox>

#include "platform/qt/WidgetPeer.h"
#include "platform/vcl/GroupBox.h"

namespace qtbackend {

// A framed group with its caption; the controls in it are placed from its top-left corner.
class GroupBoxPeer : public WidgetPeer {
public:
    explicit GroupBoxPeer(vcl::TGroupBox& group);

protected:
    void UpdateOwn(vcl::Property property) override;
    bool WantsAccessibleName() const override { return false; }
};

// A sunken frame drawn behind the controls it encloses; it takes no input, so the mouse reaches
// what lies inside it.
class BevelPeer : public WidgetPeer {
public:
    explicit BevelPeer(vcl::TBevel& bevel);

protected:
    void ApplyVisible() override;
    bool WantsAccessibleName() const override { return false; }
};

} // namespace qtbackend
