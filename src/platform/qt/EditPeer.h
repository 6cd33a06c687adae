#pragma once

#include <QLineEdit>

#include "platform/qt/WidgetPeer.h"
#include "platform/vcl/Edit.h"

namespace qtbackend {

// A one-line field. Typed characters, Backspace and Delete go to the model as key presses at
// the model's caret (so the form's key handler sees each one first, and the field's OnChange runs
// before the widget shows anything); the widget then shows the model's text and caret. Edits the
// model has no key for (paste, cut, undo, an input method, a text set by an assistive tool) reach
// it as the whole new text.
// Up and Down work the bound spin. As the platform's edit does, the field shows its selection
// only while it has the focus; the model keeps it meanwhile.
class EditPeer : public WidgetPeer {
public:
    explicit EditPeer(vcl::TEdit& edit);

    vcl::TEdit& Edit() const { return static_cast<vcl::TEdit&>(Control()); }
    QLineEdit* LineEdit() const { return static_cast<QLineEdit*>(Widget()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void UpdateOwn(vcl::Property property) override;
    void ApplyColour() override;
    KeyOutcome HandleKey(QKeyEvent& key) override;

private:
    void ShowText();
    void ShowSelection();
    // Tells the model where the user's caret and selection are before a key edits the text.
    void ReportSelection();
    void TextEditedByWidget(const QString& text);
    enum class Direction { Backward, Forward };
    void SelectWholeLetter(Direction direction);
};

} // namespace qtbackend
