#include "platform/qt/FormPeer.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include <algorithm>

#include "platform/qt/Accessibility.h"
#include "platform/qt/QtConvert.h"
#include "platform/vcl/Application.h"

namespace qtbackend {

using vcl::Property;

FormPeer::FormPeer(vcl::TForm& form) : WidgetPeer(form, new FormWindow)
{
    Widget()->setObjectName(ToQString(form.Name()));
    ApplyBorder();
}

void FormPeer::ApplyBorder()
{
    Qt::WindowFlags flags = Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    if (Form().Border() == vcl::FormBorder::Single)
        flags |= Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint;
    else
        flags |= Qt::Dialog;
    Widget()->setWindowFlags(flags);
    static_cast<FormWindow*>(Widget())->SetAccessibleRole(Form().Border() == vcl::FormBorder::Single ? QAccessible::Window
                                                                                                      : QAccessible::Dialog);
}

void FormPeer::ApplyBounds()
{
    // A form not yet sized has a negative client size in the model's terms.
    Widget()->setFixedSize(std::max(0, Form().ClientWidth()), std::max(0, Form().ClientHeight()));
}

void FormPeer::ApplyColour()
{
    QPalette palette = Widget()->palette();
    palette.setColor(QPalette::Window, MapBackground(Form().Colour()));
    Widget()->setPalette(palette);
    Widget()->setAutoFillBackground(true);
    // The texts on the window's background take their colour from it.
    Update(Property::Font);
    RefreshTexts(Form());
}

void FormPeer::RefreshTexts(const vcl::TWinControl& parent)
{
    for (vcl::TControl* child : parent.Controls()) {
        if (WidgetPeer* peer = PeerOf(*child))
            peer->Update(Property::Font);
        if (child->Kind() != vcl::ControlKind::Label && child->Kind() != vcl::ControlKind::Bevel)
            RefreshTexts(static_cast<const vcl::TWinControl&>(*child));
    }
}

void FormPeer::ApplyVisible()
{
    if (!Form().Visible())
        Widget()->hide();
    else if (Form().WindowState() == vcl::TWindowState::wsMinimized)
        ShowMinimized();
    else
        BringToFront();
}

void FormPeer::ShowMinimized()
{
    QWidget* window = Widget();
    if (!window)
        return;
    Place();
    minimizingByModel_ = true;
    // Qt skips a state it believes the window already has; a compositor that never reports the
    // window's state back may have shown it again meanwhile.
    if (window->isMinimized() && window->isVisible())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->showMinimized();
    minimizingByModel_ = false;
    // Qt on Wayland cannot know whether the compositor minimized the window: it takes the state
    // back at once. The peer remembers that it asked.
    minimizedOnWayland_ = OnWayland();
    KeepUnmaximized();
}

bool FormPeer::OnWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void FormPeer::KeepUnmaximized()
{
    QWindow* handle = Widget()->windowHandle();
    if (!handle || handle == watchedHandle_)
        return;
    watchedHandle_ = handle;
    // A form has one size. Where Qt draws the window's decoration itself (Wayland without the
    // compositor's frames) its maximize button is there whatever the window's hints say, and a
    // compositor may answer it with a size the form cannot take: weston then ends the connection
    // at the next frame, and the program with it. By the time Qt reports the new state it has
    // already acknowledged the compositor's configuration, so the request cannot be taken back on
    // the same surface; the window is mapped anew instead, in its own size, before it draws again.
    QWidget* window = Widget();
    QObject::connect(handle, &QWindow::windowStateChanged, window, [window, handle](Qt::WindowState state) {
        if (state != Qt::WindowMaximized && state != Qt::WindowFullScreen)
            return;
        window->hide();
        handle->setWindowStates(handle->windowStates() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
        window->show();
    });
}

void FormPeer::Place()
{
    if (placed_)
        return;
    // The border is read when the window first shows: the form sets it in its constructor,
    // after the peer may already exist.
    ApplyBorder();
    ApplyBounds();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->availableGeometry();
        Widget()->move(desktop.center() - QPoint(Form().Width() / 2, Form().Height() / 2));
    }
    placed_ = true;
}

void FormPeer::BringToFront()
{
    QWidget* window = Widget();
    if (!window)
        return;
    Place();
    ApplyTabOrder();
    restoringByModel_ = true;
    // Wayland lets a client neither bring back a window it minimized nor raise one without the
    // compositor's token for the user's click (gnome-shell's notices send none): only a window
    // mapped anew comes out, in front, and mutter and weston give it the focus.
    const bool remap = OnWayland() && window->isVisible() &&
                       (minimizedOnWayland_ || (!window->isActiveWindow() && qEnvironmentVariableIsEmpty("XDG_ACTIVATION_TOKEN")));
    if (remap)
        window->hide();
    minimizedOnWayland_ = false;
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    restoringByModel_ = false;
    KeepUnmaximized();
    window->raise();
    window->activateWindow();
    if (vcl::TWinControl* active = Form().ActiveControl())
        if (WidgetPeer* activePeer = PeerOf(*active))
            activePeer->Update(Property::Focus);
}

void FormPeer::ApplyModality()
{
    QWidget* window = Widget();
    const Qt::WindowModality wanted = Form().InModalWait() ? Qt::ApplicationModal : Qt::NonModal;
    if (window->windowModality() == wanted)
        return;
    // Qt takes a new modality only while the window is hidden.
    const bool shown = window->isVisible();
    if (shown)
        window->hide();
    window->setWindowModality(wanted);
    if (shown)
        window->show();
}

void FormPeer::ApplyTabOrder()
{
    // Qt's chain follows the model's focus order, for assistive tools; Tab itself is the
    // model's (see WidgetPeer).
    QWidget* previous = nullptr;
    vcl::TWinControl* first = Form().FindNextControl(nullptr);
    for (vcl::TWinControl* control = first; control;) {
        if (QWidget* widget = WidgetOf(*control)) {
            if (previous)
                QWidget::setTabOrder(previous, widget);
            previous = widget;
        }
        control = Form().FindNextControl(control);
        if (control == first)
            break;
    }
}

void FormPeer::UpdateOwn(Property property)
{
    switch (property) {
    case Property::Caption:
        Widget()->setWindowTitle(ToQString(Form().Caption()));
        break;
    case Property::Modal:
        ApplyModality();
        break;
    case Property::ZOrder:
        if (Form().Visible())
            BringToFront();
        break;
    case Property::WindowState:
        if (Form().Visible() && Form().WindowState() == vcl::TWindowState::wsMinimized)
            ShowMinimized();
        break;
    default:
        break;
    }
}

bool FormPeer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Widget()) {
        if (event->type() == QEvent::Close) {
            // The model decides: it hides the form, ends a modal wait or ends the application.
            event->ignore();
            Form().UserCloseBox();
            return true;
        }
        if (event->type() == QEvent::WindowStateChange) {
            const auto oldState = static_cast<QWindowStateChangeEvent*>(event)->oldState();
            const bool wasMinimized = oldState & Qt::WindowMinimized;
            const bool isMinimized = Widget()->windowState() & Qt::WindowMinimized;
            if (isMinimized && OnWayland())
                minimizedOnWayland_ = true;
            if (isMinimized && !wasMinimized && !minimizingByModel_)
                Form().UserMinimize();
            else if (wasMinimized && !isMinimized && !restoringByModel_)
                Form().UserRestore();
            return false;
        }
    }
    return WidgetPeer::eventFilter(watched, event);
}

} // namespace qtbackend
