#include "platform/qt/MenuItemPeer.h"

#include <QFont>
#include <QMenu>

#include "platform/qt/QtConvert.h"

namespace qtbackend {

QAction* ActionOf(const vcl::TMenuItem& item)
{
    auto* peer = dynamic_cast<MenuItemPeer*>(item.Peer());
    return peer ? peer->Action() : nullptr;
}

MenuItemPeer::MenuItemPeer(vcl::TMenuItem& item) : item_(item), action_(std::make_unique<QAction>())
{
    QObject::connect(action_.get(), &QAction::triggered, this, [this] {
        // A menu closes itself before it triggers an item the user clicked or chose with the
        // keyboard. An item chosen through an assistive tool finds it still open, and the tool
        // waits for its call to return: the menu is closed here and the click comes once the
        // call has returned, as the item's handler may wait in a dialog.
        bool fromOpenMenu = false;
        for (QObject* owner : action_->associatedObjects())
            if (auto* menu = qobject_cast<QMenu*>(owner); menu && menu->isVisible()) {
                menu->hide();
                fromOpenMenu = true;
            }
        if (fromOpenMenu)
            QMetaObject::invokeMethod(this, [this] { item_.UserClick(); }, Qt::QueuedConnection);
        else
            item_.UserClick();
    });
    for (vcl::Property property : {vcl::Property::Caption, vcl::Property::Glyph, vcl::Property::Visible, vcl::Property::Enabled})
        Update(property);
}

void MenuItemPeer::Update(vcl::Property property)
{
    switch (property) {
    case vcl::Property::Caption:
        action_->setSeparator(item_.IsSeparator());
        action_->setText(item_.IsSeparator() ? QString() : ToQString(item_.Caption()));
        if (item_.Default()) {
            QFont font = action_->font();
            font.setBold(true);
            action_->setFont(font);
        }
        break;
    case vcl::Property::Glyph: {
        const QPixmap picture = GlyphPixmap(item_.Bitmap(), 1);
        action_->setIcon(picture.isNull() ? QIcon() : QIcon(picture));
        break;
    }
    case vcl::Property::Visible:
        action_->setVisible(item_.Visible());
        break;
    case vcl::Property::Enabled:
        action_->setEnabled(item_.Enabled());
        break;
    default:
        break;
    }
}

} // namespace qtbackend
