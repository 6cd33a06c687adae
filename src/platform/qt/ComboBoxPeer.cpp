#include "platform/qt/ComboBoxPeer.h"

#include <QPalette>
#include <QSignalBlocker>

#include "platform/qt/QtConvert.h"

namespace qtbackend {

ComboBoxPeer::ComboBoxPeer(vcl::TComboBox& combo) : WidgetPeer(combo, new QComboBox)
{
    ComboWidget()->setEditable(false);
    ComboWidget()->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(ComboWidget(), &QComboBox::activated, this, [this](int index) {
        if (updating_)
            return;
        Combo().UserPick(index);
        ShowSelection();
    });
}

void ComboBoxPeer::ApplyColour()
{
    QPalette palette = Widget()->palette();
    palette.setColor(QPalette::Base, MapColour(Combo().Colour()));
    Widget()->setPalette(palette);
}

void ComboBoxPeer::UpdateOwn(vcl::Property property)
{
    if (property == vcl::Property::Items) {
        ShowItems();
        ShowSelection();
    } else if (property == vcl::Property::ItemIndex) {
        ShowSelection();
    }
}

void ComboBoxPeer::ShowItems()
{
    const QSignalBlocker quiet(ComboWidget());
    ComboWidget()->clear();
    for (const std::string& item : Combo().Items())
        ComboWidget()->addItem(ToQString(item));
}

void ComboBoxPeer::ShowSelection()
{
    const QSignalBlocker quiet(ComboWidget());
    ComboWidget()->setCurrentIndex(Combo().ItemIndex());
}

} // namespace qtbackend
