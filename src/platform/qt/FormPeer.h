#pragma once

#include <QWindow>

#include "platform/qt/WidgetPeer.h"
#include "platform/vcl/Form.h"

namespace qtbackend {

// A form's top-level window. Its client size is the model's client size; the window manager adds
// the frame. It is placed at the desktop's centre the first time it shows.
// The close box asks the model (UserCloseBox) and never closes the window by itself; minimizing
// the main window is the application's minimize, and the system restoring it is its restore.
class FormPeer : public WidgetPeer {
public:
    explicit FormPeer(vcl::TForm& form);

    vcl::TForm& Form() const { return static_cast<vcl::TForm&>(Control()); }

    // Shows the window, out of a minimized state, in front and active: what showing a form and
    // the tray's ShowMainForm ask for. Leaving the minimized state this way is not the
    // system's restore.
    void BringToFront();
    // Shows the window minimized to its taskbar button; not the user's minimize.
    void ShowMinimized();

protected:
    void UpdateOwn(vcl::Property property) override;
    void ApplyColour() override;
    void ApplyBounds() override;
    void ApplyVisible() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyBorder();
    // Gives every text under `parent` the colour that reads on the window's background.
    void RefreshTexts(const vcl::TWinControl& parent);
    void ApplyModality();
    void ApplyTabOrder();
    void Place();
    // Takes back any maximized or full-screen state of the window, from whatever asks for it.
    void KeepUnmaximized();
    static bool OnWayland();

    bool placed_ = false;
    bool restoringByModel_ = false;
    bool minimizingByModel_ = false;
    bool minimizedOnWayland_ = false;
    QWindow* watchedHandle_ = nullptr;
};

} // namespace qtbackend
