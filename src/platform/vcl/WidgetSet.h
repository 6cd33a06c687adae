#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/vcl/ControlPeer.h"
#include "platform/vcl/Graphics.h"

namespace vcl {

class TControl;
class TForm;
class TMenuItem;
class TOpenDialog;
class TTimer;

// What the model needs from a backend's windowing: peers, the boxes and dialogs that wait,
// and text metrics. The headless backend makes no peers and answers boxes from a script.
class WidgetSet {
public:
    virtual ~WidgetSet() = default;
    // A peer for a control or form; nullptr when the backend has no widgets.
    virtual std::unique_ptr<ControlPeer> CreatePeer(TControl& control) = 0;
    virtual std::unique_ptr<ControlPeer> CreateMenuItemPeer(TMenuItem& item) = 0;
    // The width in pixels of a one-line text in the font.
    virtual int TextWidth(const TFont& font, const std::string& text) = 0;
    // A modal message box; runs the message loop while it is open. Returns the ID of the button.
    virtual int MessageBox(TForm* owner, const std::string& text, const std::string& caption, unsigned flags) = 0;
    // A modal file dialog; true with dialog.FileName set when the user confirmed a file.
    virtual bool ExecuteOpenDialog(TOpenDialog& dialog) = 0;
};

// The message loop and its timers.
class EventLoop {
public:
    virtual ~EventLoop() = default;
    // (Re)starts the timer: its first tick comes `first` from now. When a tick is delivered the
    // loop asks the timer's NextDelay for the one after (none: no tick until a reschedule) and
    // has it on its way before the handler runs.
    virtual void StartTimer(TTimer& timer, std::chrono::milliseconds first) = 0;
    virtual void StopTimer(TTimer& timer) = 0;
    // The running timer's next tick comes `next` from now instead (none: no tick until the next
    // reschedule). Unlike a restart, the timer keeps its place among events due at one instant.
    virtual void RescheduleTimer(TTimer& timer, std::optional<std::chrono::milliseconds> next) = 0;
    // Runs events until done() holds. Nested runs (modal waits) keep delivering every timer,
    // also the one whose handler is waiting.
    virtual void RunUntil(const std::function<bool()>& done) = 0;
};

void InstallWidgetSet(WidgetSet* widgets);
WidgetSet& CurrentWidgetSet();
void InstallEventLoop(EventLoop* loop);
EventLoop& CurrentEventLoop();

} // namespace vcl
