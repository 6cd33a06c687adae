#include "platform/vcl/Application.h"

#include <cstdio>

#include "platform/os/System.h"
#include "platform/sysutils/Exceptions.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/MessageBox.h"
#include "platform/vcl/WidgetSet.h"

namespace vcl {

TApplication* Application = nullptr;

TApplication::TApplication() : TComponent(nullptr)
{
    Application = this;
}

TApplication::~TApplication()
{
    // Forms go in the reverse order of their creation, without their close handlers.
    while (!forms_.empty())
        forms_.pop_back();
    mainForm_ = nullptr;
    // Clears the global pointer only if it still points here, since a later instance may have
    // replaced it.
    if (Application == this)
        Application = nullptr;
}

void TApplication::Adopt(std::unique_ptr<TForm> form)
{
    TForm* raw = form.get();
    forms_.push_back(std::move(form));
    // The form is stored and, if first, made the main form before Loaded runs, so code called from
    // there can already find it.
    if (!mainForm_)
        mainForm_ = raw;
    raw->Loaded();
}

// Only drops the main-form pointer so that it cannot dangle; the list of owned forms is not
// touched.
void TApplication::ForgetForm(TForm* form)
{
    if (mainForm_ == form)
        mainForm_ = nullptr;
}

void TApplication::BeginRun()
{
    if (mainForm_ && mainFormShow_ == MainFormShow::Minimized)
        mainForm_->ShowMinimized();
    else if (mainForm_)
        mainForm_->Show();
    started_ = true;
    if (secondStartWaits_) {
        secondStartWaits_ = false;
        SecondStart();
    }
}

void TApplication::Run()
{
    BeginRun();
    // Without a main form Run returns at once and never enters the loop.
    if (!mainForm_)
        return;
    CurrentEventLoop().RunUntil([this] { return terminated_; });
}

std::string TApplication::ExeName() const
{
    return os::SystemExecutablePath();
}

void TApplication::ShowException(const std::exception& failure)
{
    ShowException(std::string(failure.what()));
}

void TApplication::ShowException(const std::string& message)
{
    std::string text = message;
    if (!text.empty() && text.back() != '.')
        text += '.';
    MessageBoxA(nullptr, text, title_, MB_OK | MB_ICONERROR);
}

void TApplication::Minimize()
{
    // The flag changes before the handler runs, so the handler sees the new state; Restore keeps
    // the same order.
    minimized_ = true;
    if (OnMinimize)
        OnMinimize(this);
}

void TApplication::Restore()
{
    minimized_ = false;
    if (OnRestore)
        OnRestore(this);
}

void TApplication::EndSession(AfterStoring then)
{
    if (terminated_)
        return;
    const bool wasUnattended = unattended_;
    // Set before the handler runs, so that a failure report does not wait for an answer while the
    // session ends. With AfterStoring::End it stays set; otherwise the earlier value returns, so
    // an application that was already unattended remains so.
    unattended_ = true;
    try {
        if (OnEndSession)
            OnEndSession(this);
    } catch (const std::exception& failure) {
        ShowException(failure); // unattended: to standard error
    } catch (...) {
        ShowException(std::string());
    }
    if (then == AfterStoring::End)
        Terminate();
    else
        unattended_ = wasUnattended;
}

void TApplication::ReportUnattended(const std::string& caption, const std::string& text) const
{
    std::string line = title_.empty() ? std::string("Tavenor") : title_;
    line += ": ";
    // A caption equal to the title is left out to avoid printing it twice: title "A", caption "B"
    // and text "c" give "A: B: c".
    if (!caption.empty() && caption != title_)
        line += caption + ": ";
    line += text.empty() ? std::string("neznámá chyba") : text;
    line += '\n';
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

void TApplication::SecondStart()
{
    if (terminated_ || !OnSecondStart)
        return;
    if (!started_) {
        secondStartWaits_ = true;
        return;
    }
    Dispatch([this] { OnSecondStart(this); });
}

void TApplication::ClockChanged()
{
    if (terminated_ || !OnClockChange)
        return;
    Dispatch([this] { OnClockChange(this); });
}

void Dispatch(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& failure) {
        if (Application)
            Application->ShowException(failure);
    } catch (...) {
        // An exception of unknown type has no text to pass on, hence the empty message; with no
        // Application there is nobody to report to and the failure ends here.
        if (Application)
            Application->ShowException(std::string());
    }
}

} // namespace vcl
