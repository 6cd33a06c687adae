#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/Component.h"
#include "platform/vcl/Control.h"

namespace vcl {

class TForm;

// What EndSession does once the program has stored its state.
enum class AfterStoring {
    RunOn, // the session is being saved and goes on: so does the program
    End,   // the session or the process ends: so does the program
};

// The application object: its title, its forms (the first one created is the main form), the
// message loop, and the default report of a failure that leaves an event handler.
class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    void Initialize() {}

    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& title) { title_ = title; }

    // Constructs the form, assigns it to `reference` before anything else can see it, makes the
    // first one the main form, and lets the backend give it its window.
    template <class Form>
    void CreateForm(Form*& reference)
    {
        auto form = std::make_unique<Form>(this);
        reference = form.get();
        Adopt(std::move(form));
    }

    TForm* MainForm() const { return mainForm_; }
    const std::vector<std::unique_ptr<TForm>>& Forms() const { return forms_; }

    // Shows the main form and runs the message loop until Terminate.
    void Run();
    // How Run shows the main form: shown, or minimized from the start, so that no window comes up
    // on the screen first.
    enum class MainFormShow { Normal, Minimized };
    void SetMainFormShow(MainFormShow show) { mainFormShow_ = show; }
    // Shows the main form; Run without the loop, for a driver that runs the loop itself. The
    // start-up has finished once it returns (Started).
    void BeginRun();
    bool Started() const { return started_; }
    // Ends the message loop once the running event has returned.
    void Terminate() { terminated_ = true; }
    bool Terminated() const { return terminated_; }

    // The path of the running executable.
    std::string ExeName() const;

    // The default report: the failure's message with a full stop added when it has none,
    // the title as caption, the error icon.
    void ShowException(const std::exception& failure);
    void ShowException(const std::string& message);

    bool Minimized() const { return minimized_; }
    // The application is minimized: OnMinimize runs.
    void Minimize();
    // The system restores the application: OnRestore runs.
    void Restore();
    // Leaves the minimized state without OnRestore, as the tray does when it shows the main form.
    void LeaveMinimized() { minimized_ = false; }
    // Enters the minimized state without OnMinimize, as the tray does when it minimizes the main
    // form in place of hiding it.
    void EnterMinimized() { minimized_ = true; }

    TNotifyEvent OnMinimize;
    TNotifyEvent OnRestore;

    // The desktop session is saved or ends, or the process has been told to end: OnEndSession
    // stores what the program keeps, then the program runs on or ends. Nobody is there to answer
    // a box meanwhile: boxes and the default report go to standard error with their default
    // answer, and a failure that leaves the handler is reported there and ends nothing early.
    // Once the program is ending, a further request does nothing.
    void EndSession(AfterStoring then);
    TNotifyEvent OnEndSession;
    // True while nobody is there to answer a box: during EndSession, and for good once it ended
    // the program.
    bool Unattended() const { return unattended_; }
    // A report where no box can be answered: "Tavenor: " and the text, on standard error.
    void ReportUnattended(const std::string& caption, const std::string& text) const;

    // Another start of the program in the same session asked for this copy's window. One asked
    // for before the start-up has finished waits for its end: the first show's sequence is never
    // broken into by a second one (a request may arrive inside any wait of the start-up).
    void SecondStart();
    TNotifyEvent OnSecondStart;

    // The clocks moved other than by time passing: the wall clock was set (by hand, by the
    // network, a change of time zone) or the computer woke from sleep. OnClockChange runs.
    void ClockChanged();
    TNotifyEvent OnClockChange;

    // Called by a form being destroyed while it is still the main form.
    void ForgetForm(TForm* form);

private:
    void Adopt(std::unique_ptr<TForm> form);

    std::string title_;
    std::vector<std::unique_ptr<TForm>> forms_;
    TForm* mainForm_ = nullptr;
    MainFormShow mainFormShow_ = MainFormShow::Normal;
    bool terminated_ = false;
    bool minimized_ = false;
    bool unattended_ = false;
    bool started_ = false;
    bool secondStartWaits_ = false;
};

// The one application object of the run, or nullptr before it exists.
extern TApplication* Application;

// Runs one event's handling: a failure that leaves it goes to the default report and the program
// goes on, as the original message loop does for every message it dispatches.
void Dispatch(const std::function<void()>& handler);

} // namespace vcl
