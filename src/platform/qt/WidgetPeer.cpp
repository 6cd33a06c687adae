#include "platform/qt/WidgetPeer.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>

#include "platform/qt/QtConvert.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/UpdatingScope.h"

namespace qtbackend {

using vcl::Property;

WidgetPeer* PeerOf(const vcl::TControl& control)
{
    return dynamic_cast<WidgetPeer*>(control.Peer());
}

QWidget* WidgetOf(const vcl::TControl& control)
{
    WidgetPeer* peer = PeerOf(control);
    return peer ? peer->Widget() : nullptr;
}

WidgetPeer::WidgetPeer(vcl::TControl& control, QWidget* widget) : control_(control), widget_(widget) {}

WidgetPeer::~WidgetPeer()
{
    // The widget may already be gone with its parent's; children of ours that still have peers
    // go with it and their peers see their pointers cleared. The control is half destroyed by
    // now, so nothing the widget does on its way out may reach the model.
    if (widget_) {
        widget_->removeEventFilter(this);
        QObject::disconnect(widget_, nullptr, this, nullptr);
        if (widget_->hasFocus())
            widget_->clearFocus();
    }
    delete widget_.data();
}

vcl::TWinControl* WidgetPeer::WinControl() const
{
    if (control_.Kind() == vcl::ControlKind::Label || control_.Kind() == vcl::ControlKind::Bevel)
        return nullptr;
    return static_cast<vcl::TWinControl*>(&control_);
}

void WidgetPeer::Attach()
{
    if (control_.Kind() != vcl::ControlKind::Form && control_.Parent())
        if (QWidget* parentWidget = WidgetOf(*control_.Parent()))
            widget_->setParent(parentWidget);
    if (vcl::TWinControl* container = WinControl())
        for (vcl::TControl* child : container->Controls())
            if (WidgetPeer* childPeer = PeerOf(*child))
                childPeer->Reparent(widget_);
    widget_->installEventFilter(this);
    for (Property property : vcl::AttachOrder)
        Update(property);
}

void WidgetPeer::Reparent(QWidget* parent)
{
    if (!widget_ || widget_->parentWidget() == parent)
        return;
    widget_->setParent(parent);
    ApplyBounds();
    ApplyVisible();
}

void WidgetPeer::Update(Property property)
{
    if (!widget_)
        return;
    const vcl::UpdatingScope updating(updating_);
    switch (property) {
    case Property::Bounds: ApplyBounds(); break;
    case Property::Enabled: widget_->setEnabled(control_.Enabled()); break;
    case Property::Visible: ApplyVisible(); break;
    case Property::Colour: ApplyColour(); break;
    case Property::Font: ApplyFont(); break;
    case Property::Hint: ApplyHint(); break;
    case Property::Focus: ApplyFocus(); break;
    default: break;
    }
    if (property == Property::Caption)
        ApplyHint(); // the accessible name falls back on the caption
    UpdateOwn(property);
}

void WidgetPeer::ApplyBounds()
{
    widget_->setGeometry(control_.Left(), control_.Top(), control_.Width(), control_.Height());
}

void WidgetPeer::ApplyVisible()
{
    widget_->setVisible(control_.Visible());
}

void WidgetPeer::ApplyColour()
{
    // Controls that show their parent's colour (labels, check boxes, group boxes) paint nothing
    // of their own unless the program gave them a colour other than the default.
    if (control_.Colour() == vcl::clBtnFace) {
        widget_->setAutoFillBackground(false);
        return;
    }
    QPalette palette = widget_->palette();
    palette.setColor(QPalette::Window, MapColour(control_.Colour()));
    widget_->setPalette(palette);
    widget_->setAutoFillBackground(true);
}

vcl::TColor WidgetPeer::Background() const
{
    // Labels, check boxes and groups in the button-face colour show what lies behind them.
    for (const vcl::TControl* c = &control_; c; c = c->Parent())
        if (c->Colour() != vcl::clBtnFace || c->Kind() == vcl::ControlKind::Form)
            return c->Colour();
    return vcl::clBtnFace;
}

void WidgetPeer::ApplyFont()
{
    widget_->setFont(MapFont(control_.Font()));
    // The font's colour is the text's; disabled text keeps the palette's grey. Texts drawn on
    // the window's own background are kept readable on it; fields and buttons draw theirs on
    // the palette's own colours.
    QPalette palette = widget_->palette();
    const vcl::ControlKind kind = control_.Kind();
    const bool onBackground = kind == vcl::ControlKind::Label || kind == vcl::ControlKind::CheckBox ||
                              kind == vcl::ControlKind::GroupBox || kind == vcl::ControlKind::Form;
    const QColor ink = onBackground ? InkOn(Background(), control_.Font().colour) : MapColour(control_.Font().colour);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
            // A check box's tick is drawn in the text colour on the box's own base colour, not on
            // the window's background: it keeps the theme's pair (which a dark theme makes light
            // on dark), not what it would inherit from the group around it.
            if (kind == vcl::ControlKind::CheckBox && role == QPalette::Text)
                palette.setColor(group, role, QApplication::palette(widget_).color(group, role));
            else
                palette.setColor(group, role, ink);
        }
    widget_->setPalette(palette);
}

void WidgetPeer::ApplyHint()
{
    widget_->setToolTip(ToQString(control_.Hint()));
    if (!WantsAccessibleName())
        return;
    widget_->setAccessibleName(ToQString(control_.AccessibleName()));
    widget_->setAccessibleDescription(ToQString(control_.AccessibleDescription()));
    // The label before the control is its label for assistive tools too (labelled-by), whichever
    // of the two got its widget first.
    if (const vcl::TControl* label = control_.LabelledBy())
        if (auto* labelWidget = qobject_cast<QLabel*>(WidgetOf(*label)))
            labelWidget->setBuddy(widget_);
}

void WidgetPeer::ApplyFocus()
{
    vcl::TWinControl* self = WinControl();
    if (!self || !self->Focused() || widget_->hasFocus())
        return;
    applyingFocus_ = true;
    widget_->setFocus(Qt::OtherFocusReason);
    applyingFocus_ = false;
}

void WidgetPeer::FocusFromUser(Qt::FocusReason reason)
{
    vcl::TWinControl* self = WinControl();
    vcl::TForm* form = control_.ParentForm();
    if (!self || !form || form == self)
        return;
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) {
        // Qt gives the focus back to the widget it last had; the model's choice wins.
        vcl::TWinControl* active = form->ActiveControl();
        if (active && active != self) {
            if (WidgetPeer* activePeer = PeerOf(*active))
                activePeer->ApplyFocus();
            return;
        }
        if (active == self)
            return;
    }
    if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && self->Kind() == vcl::ControlKind::Edit)
        static_cast<vcl::TEdit*>(self)->UserTabInto();
    else
        self->UserFocus(reason == Qt::MouseFocusReason ? vcl::FocusCause::Pointer : vcl::FocusCause::Keyboard);
}

void WidgetPeer::MoveFocusByTab(bool forward)
{
    if (vcl::TForm* form = control_.ParentForm())
        form->UserTab(WinControl(), forward);
}

bool WidgetPeer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != widget_.data())
        return false;
    switch (event->type()) {
    case QEvent::FocusIn:
        if (!applyingFocus_)
            FocusFromUser(static_cast<QFocusEvent*>(event)->reason());
        return false;
    case QEvent::KeyPress: {
        vcl::TWinControl* self = WinControl();
        if (!self)
            return false;
        auto& key = *static_cast<QKeyEvent*>(event);
        const KeyOutcome outcome = HandleKey(key);
        if (outcome != KeyOutcome::Default)
            return outcome == KeyOutcome::Eaten;
        const bool plain = !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (plain && (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab)) {
            MoveFocusByTab(key.key() == Qt::Key_Tab && !(key.modifiers() & Qt::ShiftModifier));
            return true;
        }
        if (plain && (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter)) {
            self->UserKeyPress('\r');
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

} // namespace qtbackend
