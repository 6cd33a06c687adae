#include "platform/qt/LabelPeer.h"

#include "platform/qt/QtConvert.h"

namespace qtbackend {

LabelPeer::LabelPeer(vcl::TLabel& label) : WidgetPeer(label, new QLabel)
{
    auto* widget = static_cast<QLabel*>(Widget());
    widget->setTextFormat(Qt::PlainText);
    widget->setFocusPolicy(Qt::NoFocus);
    widget->setContentsMargins(0, 0, 0, 0);
    widget->setMargin(0);
    widget->setIndent(0);
}

void LabelPeer::UpdateOwn(vcl::Property property)
{
    if (property == vcl::Property::Hint) {
        const vcl::TControl* named = Label().FocusControl();
        static_cast<QLabel*>(Widget())->setBuddy(named ? WidgetOf(*named) : nullptr);
        return;
    }
    if (property != vcl::Property::Caption)
        return;
    auto* widget = static_cast<QLabel*>(Widget());
    widget->setText(ToQString(Label().Caption()));
    const Qt::Alignment horizontal = Label().Alignment() == vcl::TAlignment::Center ? Qt::AlignHCenter : Qt::AlignLeft;
    widget->setAlignment(horizontal | Qt::AlignTop);
    widget->setWordWrap(Label().WordWrap());
}

} // namespace qtbackend
