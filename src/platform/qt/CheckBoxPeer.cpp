#include "platform/qt/CheckBoxPeer.h"

#include <QSignalBlocker>

#include "platform/qt/QtConvert.h"

namespace qtbackend {

CheckBoxPeer::CheckBoxPeer(vcl::TCheckBox& box) : WidgetPeer(box, new QCheckBox)
{
    QObject::connect(static_cast<QCheckBox*>(Widget()), &QCheckBox::clicked, this, [this] {
        if (updating_)
            return;
        ShowChecked(); // undo the widget's own toggle: the model toggles
        Box().UserClick();
        ShowChecked();
    });
}

void CheckBoxPeer::UpdateOwn(vcl::Property property)
{
    if (property == vcl::Property::Caption)
        static_cast<QCheckBox*>(Widget())->setText(ToQString(Box().Caption()));
    else if (property == vcl::Property::Checked)
        ShowChecked();
}

void CheckBoxPeer::ShowChecked()
{
    if (!Widget())
        return;
    const QSignalBlocker quiet(Widget());
    static_cast<QCheckBox*>(Widget())->setChecked(Box().Checked());
}

} // namespace qtbackend
