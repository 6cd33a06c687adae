#pragma once

#include <QAction>
#include <QObject>

#include <memory>

#include "platform/vcl/ControlPeer.h"
#include "platform/vcl/Menus.h"

namespace qtbackend {

// A menu item's QAction: caption ("-" a separator), picture, visibility and enabled state from
// the model; triggering it is the model's UserClick. The menu that shows it adds the action.
class MenuItemPeer : public QObject, public vcl::ControlPeer {
public:
    explicit MenuItemPeer(vcl::TMenuItem& item);

    QAction* Action() const { return action_.get(); }
    void Update(vcl::Property property) override;

private:
    vcl::TMenuItem& item_;
    std::unique_ptr<QAction> action_;
};

QAction* ActionOf(const vcl::TMenuItem& item);

} // namespace qtbackend
