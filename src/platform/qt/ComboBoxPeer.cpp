/*
 * Keeps a combo widget and its model in step both ways. Model changes arrive through UpdateOwn,
 * which refills the items, moves the selection, or does both. A user's pick goes to the model
 * first, and the widget is then set from the model's index.
 */
#include "platform/qt/ComboBoxPeer.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QPalette>
#include <QSignalBlocker>

#include "platform/qt/Accessibility.h"
#include "platform/qt/QtConvert.h"

namespace qtbackend {

ComboBoxPeer::ComboBoxPeer(vcl::TComboBox& combo) : WidgetPeer(combo, new NamedComboBox)
{
    ComboWidget()->setEditable(false);
    ComboWidget()->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(ComboWidget(), &QComboBox::activated, this, [this](int index) {
        if (updating_)
            return;
        Combo().UserPick(index);
        // The widget already shows the picked item; if the model settled on another, this puts the
        // widget back.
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
        // Qt selects item 0 when an empty list gets its first item, so a model index of 2 would
        // show as 0 without this.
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
    // The list of items keeps the current one selected also while closed: screen readers read
    // a closed list's value there.
    if (QItemSelectionModel* selection = ComboWidget()->view()->selectionModel())
        selection->setCurrentIndex(ComboWidget()->model()->index(Combo().ItemIndex(), ComboWidget()->modelColumn()),
                                   QItemSelectionModel::ClearAndSelect);
}

} // namespace qtbackend
