#include "platform/qt/EditPeer.h"

#include <QKeyEvent>
#include <QPalette>

#include "platform/qt/QtConvert.h"
#include "platform/vcl/UpdatingScope.h"

namespace qtbackend {

using vcl::Property;

EditPeer::EditPeer(vcl::TEdit& edit) : WidgetPeer(edit, new QLineEdit)
{
    LineEdit()->setFrame(true);
    LineEdit()->setContextMenuPolicy(Qt::DefaultContextMenu);
    QObject::connect(LineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) { TextEditedByWidget(text); });
    // Assistive tools (voice control, on-screen keyboards) set the text through the widget's
    // accessible interface, which raises no textEdited. Any change of the widget's text that is
    // not the model's own write is the user's: once the change is done, a text that still
    // differs from the model's goes to the model as the user's edit. The widget's own edits got
    // there already through textEdited, and the peer's writes are not taken for edits.
    QObject::connect(LineEdit(), &QLineEdit::textChanged, this, [this] {
        if (updating_)
            return;
        QMetaObject::invokeMethod(
            this,
            [this] {
                const QString shown = LineEdit()->text();
                if (ToStdString(shown) != Edit().Text())
                    TextEditedByWidget(shown);
            },
            Qt::QueuedConnection);
    });
}

void EditPeer::ApplyColour()
{
    QPalette palette = Widget()->palette();
    palette.setColor(QPalette::Base, MapColour(Edit().Colour()));
    Widget()->setPalette(palette);
}

void EditPeer::UpdateOwn(Property property)
{
    if (property == Property::Text) {
        ShowText();
        ShowSelection();
    } else if (property == Property::Selection) {
        ShowSelection();
    }
}

void EditPeer::ShowText()
{
    const QString text = ToQString(Edit().Text());
    if (LineEdit()->text() != text)
        LineEdit()->setText(text);
}

void EditPeer::ShowSelection()
{
    const std::string& text = Edit().Text();
    const int start = Utf16Offset(text, Edit().SelStart());
    const int end = Utf16Offset(text, Edit().SelStart() + Edit().SelLength());
    // As the platform's edit does, a field without the focus keeps its selection but shows none.
    if (end > start && LineEdit()->hasFocus())
        LineEdit()->setSelection(start, end - start);
    else
        LineEdit()->setCursorPosition(start);
}

void EditPeer::ReportSelection()
{
    // The widget's text is the model's here: every edit reached the model at once.
    const QString shown = LineEdit()->text();
    int start = LineEdit()->cursorPosition();
    int length = 0;
    if (LineEdit()->hasSelectedText()) {
        start = LineEdit()->selectionStart();
        length = static_cast<int>(LineEdit()->selectedText().size());
    }
    const int startByte = Utf8Offset(shown, start);
    const int endByte = Utf8Offset(shown, start + length);
    const vcl::UpdatingScope updating(updating_);
    Edit().SetSelection(startByte, endByte - startByte);
}

void EditPeer::SelectWholeLetter(Direction direction)
{
    // The model's Backspace and Delete take one byte; a Czech letter is two in UTF-8. Selecting
    // the whole letter first makes the key take it all, as the user sees it.
    if (Edit().SelLength() > 0)
        return;
    const QString shown = LineEdit()->text();
    const int caret = LineEdit()->cursorPosition();
    int from = caret;
    int to = caret;
    if (direction == Direction::Backward && caret > 0)
        from = caret - ((caret >= 2 && shown[caret - 1].isLowSurrogate() && shown[caret - 2].isHighSurrogate()) ? 2 : 1);
    else if (direction == Direction::Forward && caret < shown.size())
        to = caret + ((caret + 1 < shown.size() && shown[caret].isHighSurrogate()) ? 2 : 1);
    const int fromByte = Utf8Offset(shown, from);
    const int toByte = Utf8Offset(shown, to);
    if (toByte - fromByte <= 1)
        return; // a one-byte character: the model's own key does it
    const vcl::UpdatingScope updating(updating_);
    Edit().SetSelection(fromByte, toByte - fromByte);
}

void EditPeer::TextEditedByWidget(const QString& text)
{
    if (updating_)
        return;
    const int caret = LineEdit()->cursorPosition();
    Edit().UserSetText(ToStdString(text));
    // The model may have rewritten the text; the widget shows the model's. When it kept what the
    // user made, the caret stays where the user left it.
    {
        const vcl::UpdatingScope updating(updating_);
        ShowText();
        if (LineEdit()->text() == text)
            LineEdit()->setCursorPosition(caret);
    }
    if (LineEdit()->text() == text)
        ReportSelection();
}

bool EditPeer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Widget() && event->type() == QEvent::FocusOut) {
        // The user's selection (made with the mouse, which the model does not follow) is kept by
        // the model and hidden, also when only the window lost the activation.
        ReportSelection();
        LineEdit()->deselect();
    } else if (watched == Widget() && event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // The kept selection comes back once the widget has taken the focus, unless the user
        // clicked (the caret goes where the click was) or came by Tab (the widget selects all).
        if (reason != Qt::MouseFocusReason && reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason)
            QMetaObject::invokeMethod(
                LineEdit(), [this] { ShowSelection(); }, Qt::QueuedConnection);
    }
    return WidgetPeer::eventFilter(watched, event);
}

KeyOutcome EditPeer::HandleKey(QKeyEvent& key)
{
    // Shift and AltGr (the group switch) make letters, not commands.
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier | Qt::GroupSwitchModifier);
    const bool plain = modifiers == Qt::NoModifier;
    if (!plain)
        return KeyOutcome::Default;
    switch (key.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!Edit().Buddy())
            return KeyOutcome::ToWidget;
        Edit().UserKeyDown(key.key() == Qt::Key_Up ? vcl::VirtualKey::Up : vcl::VirtualKey::Down);
        return KeyOutcome::Eaten;
    case Qt::Key_Backspace:
        ReportSelection();
        SelectWholeLetter(Direction::Backward);
        Edit().UserKeyPress('\b');
        ShowText();
        ShowSelection();
        return KeyOutcome::Eaten;
    case Qt::Key_Delete:
        ReportSelection();
        SelectWholeLetter(Direction::Forward);
        Edit().UserKeyDown(vcl::VirtualKey::Delete);
        ShowText();
        ShowSelection();
        return KeyOutcome::Eaten;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return KeyOutcome::Default;
    default:
        break;
    }
    const QString typed = key.text();
    if (typed.isEmpty())
        return KeyOutcome::ToWidget;
    for (const QChar c : typed)
        if (!c.isPrint() && !c.isSurrogate())
            return KeyOutcome::ToWidget;
    ReportSelection();
    Edit().UserType(ToStdString(typed));
    ShowText();
    ShowSelection();
    return KeyOutcome::Eaten;
}

} // namespace qtbackend
