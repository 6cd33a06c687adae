#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/Component.h"
#include "platform/vcl/Control.h"

namespace vcl {

class TForm;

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
    // Shows the main form; Run without the loop, for a driver that runs the loop itself.
    void BeginRun();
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

    TNotifyEvent OnMinimize;
    TNotifyEvent OnRestore;

    // Called by a form being destroyed while it is still the main form.
    void ForgetForm(TForm* form);

private:
    void Adopt(std::unique_ptr<TForm> form);

    std::string title_;
    std::vector<std::unique_ptr<TForm>> forms_;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    bool minimized_ = false;
};

// The one application object of the run, or nullptr before it exists.
extern TApplication* Application;

// Runs one event's handling: a failure that leaves it goes to the default report and the program
// goes on, as the original message loop does for every message it dispatches.
void Dispatch(const std::function<void()>& handler);

} // namespace vcl
