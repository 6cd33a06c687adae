#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "platform/vcl/Control.h"
#include "platform/vcl/ControlPeer.h"

class QKeyEvent;

namespace qtbackend {

// What a peer does with a key before the widget sees it.
enum class KeyOutcome {
    Eaten,     // the peer handled it through the model; the widget never sees it
    ToWidget,  // the widget handles it itself
    Default,   // the common handling: Tab moves the focus, Enter is a key press of the model
};

// The Qt mirror of one control: a widget kept in step with the model.
// Does: bounds, caption, hint and accessible name, enabled, visible, colour, font and focus,
// both ways where the user can change them; Tab and Enter by the model's rules. Each kind of
// control adds its own properties and input in a subclass.
// Does not: decide anything. Whatever the user does becomes one of the model's User* calls, and
// the widget then shows what the model holds.
class WidgetPeer : public QObject, public vcl::ControlPeer {
public:
    WidgetPeer(vcl::TControl& control, QWidget* widget);
    ~WidgetPeer() override;

    vcl::TControl& Control() const { return control_; }
    QWidget* Widget() const { return widget_; }

    // Places the widget in its parent's widget, takes in the widgets of children that got their
    // peers first, and shows every property. Called once, right after construction.
    void Attach();
    void Update(vcl::Property property) override;

protected:
    // The kind's own properties.
    virtual void UpdateOwn(vcl::Property) {}
    virtual void ApplyColour();
    virtual void ApplyBounds();
    virtual void ApplyVisible();
    // A label's screen-reader name is its text; every other control gets the model's.
    virtual bool WantsAccessibleName() const { return true; }
    // The colour behind the control: its own, or the first of its parents' that is painted.
    vcl::TColor Background() const;
    virtual KeyOutcome HandleKey(QKeyEvent&) { return KeyOutcome::Default; }
    // Called when the widget gained the focus from the user, the window or Qt.
    virtual void FocusFromUser(Qt::FocusReason reason);

    bool eventFilter(QObject* watched, QEvent* event) override;

    vcl::TWinControl* WinControl() const;
    // Moves the model's focus to the next control in its focus order, as Tab does.
    void MoveFocusByTab(bool forward);
    void ApplyFocus();

    // Set while the peer writes the model's values into the widget, so that the widget's
    // change signals are not taken for the user's.
    bool updating_ = false;

private:
    void Reparent(QWidget* parent);
    void ApplyFont();
    void ApplyHint();

    vcl::TControl& control_;
    QPointer<QWidget> widget_;
    bool applyingFocus_ = false;
};

// The peer and widget of a control, or nullptr when it has none (no peer yet, a hidden store).
WidgetPeer* PeerOf(const vcl::TControl& control);
QWidget* WidgetOf(const vcl::TControl& control);

} // namespace qtbackend
