#include "platform/qt/GroupBoxPeer.h"

#include "platform/qt/QtConvert.h"

namespace qtbackend {

GroupBoxPeer::GroupBoxPeer(vcl::TGroupBox& group) : WidgetPeer(group, new QGroupBox)
{
    Widget()->setFocusPolicy(Qt::NoFocus);
}

void GroupBoxPeer::UpdateOwn(vcl::Property property)
{
    if (property == vcl::Property::Caption)
        static_cast<QGroupBox*>(Widget())->setTitle(ToQString(Control().Caption()));
}

BevelPeer::BevelPeer(vcl::TBevel& bevel) : WidgetPeer(bevel, new QFrame)
{
    auto* frame = static_cast<QFrame*>(Widget());
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    frame->setLineWidth(1);
    frame->setFocusPolicy(Qt::NoFocus);
    frame->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BevelPeer::ApplyVisible()
{
    WidgetPeer::ApplyVisible();
    Widget()->lower();
}

} // namespace qtbackend
