#include "platform/qt/ButtonPeer.h"

#include <QApplication>
#include <QStyle>

#include "platform/qt/QtConvert.h"
#include "platform/qt/StandardIconEngine.h"

namespace qtbackend {

ButtonPeer::ButtonPeer(vcl::TBitBtn& button) : WidgetPeer(button, new QPushButton)
{
    auto* widget = static_cast<QPushButton*>(Widget());
    // Enter is the model's: no Qt default-button handling.
    widget->setAutoDefault(false);
    widget->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(widget, &QPushButton::clicked, this, [this] {
        if (!updating_)
            Button().UserClick();
    });
}

void ButtonPeer::UpdateOwn(vcl::Property property)
{
    if (property == vcl::Property::Caption)
        static_cast<QPushButton*>(Widget())->setText(ToQString(Button().Caption()));
    else if (property == vcl::Property::Glyph)
        ShowGlyph();
}

void ButtonPeer::ShowGlyph()
{
    auto* widget = static_cast<QPushButton*>(Widget());
    const QPixmap glyph = GlyphPixmap(Button().Glyph(), Button().NumGlyphs());
    if (!glyph.isNull()) {
        widget->setIcon(QIcon(glyph));
        widget->setIconSize(glyph.size());
        return;
    }
    QStyle::StandardPixmap standard;
    switch (Button().ButtonKind()) {
    case vcl::TBitBtnKind::bkOK: standard = QStyle::SP_DialogOkButton; break;
    case vcl::TBitBtnKind::bkAbort: standard = QStyle::SP_DialogCancelButton; break;
    case vcl::TBitBtnKind::bkClose: standard = QStyle::SP_DialogCloseButton; break;
    default:
        widget->setIcon(QIcon());
        return;
    }
    widget->setIcon(QIcon(new StandardIconEngine(standard, widget)));
    widget->setIconSize(QSize(16, 16));
}

} // namespace qtbackend
