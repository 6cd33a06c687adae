#include "platform/vcl/Form.h"

#include <algorithm>

#include "platform/vcl/Application.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/WidgetSet.h"

namespace vcl {

TForm::TForm(TComponent* owner) : TWinControl(owner, ControlKind::Form)
{
    TControl::SetVisible(false);
}

TForm::~TForm()
{
    if (Application && Application->MainForm() == this)
        Application->ForgetForm(this);
}

void TForm::SetClientSize(int width, int height)
{
    SetBounds(Left(), Top(), width + 2 * FrameWidth, height + 2 * FrameWidth + CaptionHeight);
}

void TForm::SetVisible(bool visible)
{
    if (visible)
        MakePeers();
    const bool hiding = !visible && Visible();
    TWinControl::SetVisible(visible);
    if (hiding && OnHide)
        Dispatch([this] { OnHide(this); });
}

void TForm::MakePeers()
{
    std::function<void(TComponent&)> walk = [&](TComponent& component) {
        if (auto* control = dynamic_cast<TControl*>(&component); control && control->ParentForm() == this)
            control->MakePeer();
        for (TComponent* owned : component.Components())
            walk(*owned);
    };
    walk(*this);
    // A control of this form owned by something outside it.
    std::function<void(TWinControl&)> walkControls = [&](TWinControl& parent) {
        for (TControl* child : parent.Controls()) {
            child->MakePeer();
            if (auto* container = dynamic_cast<TWinControl*>(child))
                walkControls(*container);
        }
    };
    walkControls(*this);
}

void TForm::Show()
{
    ShowIn(TWindowState::wsNormal);
}

void TForm::ShowMinimized()
{
    ShowIn(TWindowState::wsMinimized);
}

void TForm::ShowIn(TWindowState state)
{
    // The state is set before the form shows, so that its peer shows it in that state at once.
    windowState_ = state;
    if (!Visible()) {
        SetVisible(true);
        // The show notice is a window message of its own: a failure in OnShow is reported and the
        // form stays shown.
        if (OnShow)
            Dispatch([this] { OnShow(this); });
        if (!activeControl_ && Visible())
            if (TWinControl* first = FindNextControl(nullptr))
                FocusControl(first);
    }
    // Asked for again even when nothing changed in the model: the window may have been moved
    // meanwhile where the model does not see it.
    Changed(windowState_ == TWindowState::wsMinimized ? Property::WindowState : Property::ZOrder);
}

void TForm::Hide()
{
    SetVisible(false);
}

int TForm::ShowModal()
{
    modalResult_ = mrNone;
    ++modalDepth_;
    Changed(Property::Modal);
    Show();
    CurrentEventLoop().RunUntil([this] {
        if (Application && Application->Terminated())
            return true;
        if (!Visible())
            return true;
        if (modalResult_ == mrNone)
            return false;
        // A result closes the form; OnClose may refuse with caNone and the wait goes on.
        TCloseAction action = TCloseAction::caHide;
        if (OnClose)
            OnClose(this, action);
        if (action == TCloseAction::caNone) {
            modalResult_ = mrNone;
            return false;
        }
        return true;
    });
    --modalDepth_;
    Hide();
    Changed(Property::Modal);
    if (Application && Application->Terminated() && modalResult_ == mrNone)
        modalResult_ = mrCancel;
    return modalResult_;
}

void TForm::Close()
{
    if (modalDepth_ > 0) {
        modalResult_ = mrCancel;
        return;
    }
    TCloseAction action = TCloseAction::caHide;
    if (OnClose)
        OnClose(this, action);
    if (action == TCloseAction::caNone)
        return;
    if (Application && Application->MainForm() == this)
        Application->Terminate();
    else if (action == TCloseAction::caMinimize)
        Application->Minimize();
    else
        Hide();
}

void TForm::FocusControl(TWinControl* control, FocusCause cause)
{
    if (control == activeControl_)
        return;
    TWinControl* previous = activeControl_;
    activeControl_ = control;
    if (previous) {
        previous->Changed(Property::Focus);
        if (previous->OnExit)
            previous->OnExit(previous);
    }
    if (activeControl_ != control)
        return; // OnExit moved the focus elsewhere
    if (control) {
        control->Changed(Property::Focus);
        control->FocusArrived(cause);
        if (control->OnEnter)
            control->OnEnter(control);
    }
}

void TForm::CollectFocusOrder(TWinControl& parent, std::vector<TWinControl*>& order)
{
    std::vector<TWinControl*> children;
    for (TControl* control : parent.Controls())
        if (control->Kind() != ControlKind::Label && control->Kind() != ControlKind::Bevel)
            children.push_back(static_cast<TWinControl*>(control));
    std::stable_sort(children.begin(), children.end(),
                     [](TWinControl* a, TWinControl* b) { return a->TabOrder() < b->TabOrder(); });
    for (TWinControl* child : children) {
        if (child->Kind() == ControlKind::GroupBox)
            CollectFocusOrder(*child, order);
        else
            order.push_back(child);
    }
}

TWinControl* TForm::FindNextControl(TWinControl* from, bool forward)
{
    std::vector<TWinControl*> order;
    CollectFocusOrder(*this, order);
    if (!forward)
        std::reverse(order.begin(), order.end());
    const auto start = std::find(order.begin(), order.end(), from);
    const std::size_t count = order.size();
    const std::size_t first = start == order.end() ? 0 : static_cast<std::size_t>(start - order.begin()) + 1;
    for (std::size_t i = 0; i < count; ++i) {
        TWinControl* candidate = order[(first + i) % count];
        if (candidate->TabStop() && candidate->CanFocus())
            return candidate;
    }
    return nullptr;
}

void TForm::SelectNext(TWinControl* from, bool forward)
{
    if (TWinControl* next = FindNextControl(from, forward))
        FocusControl(next);
}

void TForm::UserCloseBox()
{
    Dispatch([this] { Close(); });
}

void TForm::UserTab(TWinControl* from, bool forward)
{
    if (!from || from == this)
        from = activeControl_;
    TWinControl* next = FindNextControl(from, forward);
    if (!next || next == from)
        return;
    if (next->Kind() == ControlKind::Edit)
        static_cast<TEdit*>(next)->UserTabInto();
    else
        next->UserFocus(FocusCause::Keyboard);
}

void TForm::UserMinimize()
{
    windowState_ = TWindowState::wsMinimized;
    Dispatch([this] {
        if (Application && Application->MainForm() == this)
            Application->Minimize();
    });
}

void TForm::UserRestore()
{
    windowState_ = TWindowState::wsNormal;
    Dispatch([this] {
        if (Application && Application->MainForm() == this && Application->Minimized())
            Application->Restore();
    });
}

} // namespace vcl
