#include "platform/qt/MemoPeer.h"

#include <QKeyEvent>
#include <QPalette>

#include "platform/qt/QtConvert.h"

namespace qtbackend {

namespace {

QString ShownText(const std::string& modelText)
{
    QString text = ToQString(modelText);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

std::string ModelText(const QString& shown)
{
    QString text = shown;
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return ToStdString(text);
}

} // namespace

MemoPeer::MemoPeer(vcl::TMemo& memo) : WidgetPeer(memo, new QPlainTextEdit)
{
    auto* widget = static_cast<QPlainTextEdit*>(Widget());
    widget->setTabChangesFocus(true);
    QObject::connect(widget, &QPlainTextEdit::textChanged, this, [this] { TextChangedByWidget(); });
}

void MemoPeer::ApplyColour()
{
    QPalette palette = Widget()->palette();
    palette.setColor(QPalette::Base, MapColour(Memo().Colour()));
    Widget()->setPalette(palette);
}

void MemoPeer::UpdateOwn(vcl::Property property)
{
    if (property != vcl::Property::Text)
        return;
    auto* widget = static_cast<QPlainTextEdit*>(Widget());
    const QString text = ShownText(Memo().Text());
    if (widget->toPlainText() != text)
        widget->setPlainText(text);
}

void MemoPeer::TextChangedByWidget()
{
    if (updating_)
        return;
    auto* widget = static_cast<QPlainTextEdit*>(Widget());
    Memo().UserSetText(ModelText(widget->toPlainText()));
    Update(vcl::Property::Text);
}

KeyOutcome MemoPeer::HandleKey(QKeyEvent& key)
{
    // Enter starts a new line in a memo.
    if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter)
        return KeyOutcome::ToWidget;
    return KeyOutcome::Default;
}

} // namespace qtbackend
