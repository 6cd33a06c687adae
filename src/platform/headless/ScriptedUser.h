#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/tray/CoolTrayIcon.h"
#include "platform/vcl/WidgetSet.h"

namespace headless {

class VirtualLoop;

// A message box as the program showed it.
struct ShownBox {
    std::string ownerName; // the owning form's name, empty for the application
    std::string text;
    std::string caption;
    unsigned flags = 0;
};

// A box a test expects, and how the user answers it.
struct ExpectedBox {
    std::string caption;
    std::optional<std::string> text; // any text when not given
    unsigned flags = 0;
    int answer = 1;                  // IDOK
    std::chrono::milliseconds hold{0}; // virtual time the box stays open; timers run meanwhile
    std::function<void()> whileOpen; // runs once the box is open, before the hold
};

// The headless widget set: no peers, text widths from a fixed table, and the user's answers to
// boxes and file dialogs from a script. A box or dialog nobody expected fails the test.
class ScriptedUser : public vcl::WidgetSet, public tray::TrayHost {
public:
    explicit ScriptedUser(VirtualLoop& loop) : loop_(loop) {}

    std::unique_ptr<vcl::ControlPeer> CreatePeer(vcl::TControl&) override { return nullptr; }
    std::unique_ptr<vcl::ControlPeer> CreateMenuItemPeer(vcl::TMenuItem&) override { return nullptr; }
    std::unique_ptr<vcl::ControlPeer> CreateTrayPeer(tray::TCoolTrayIcon&) override { return nullptr; }
    bool TrayAvailable() override { return trayAvailable_; }
    // The desktop's tray: there from the start unless a test takes it away.
    void SetTrayAvailable(bool available) { trayAvailable_ = available; }
    int TextWidth(const vcl::TFont& font, const std::string& text) override;
    int MessageBox(vcl::TForm* owner, const std::string& text, const std::string& caption, unsigned flags) override;
    bool ExecuteOpenDialog(vcl::TOpenDialog& dialog) override;

    void ExpectBox(ExpectedBox box) { expectedBoxes_.push_back(std::move(box)); }
    // Answers every box (expected or not) through `responder` instead of the script.
    void SetBoxResponder(std::function<int(const ShownBox&)> responder) { responder_ = std::move(responder); }
    bool AllBoxesShown() const { return expectedBoxes_.empty(); }
    std::size_t PendingBoxes() const { return expectedBoxes_.size(); }
    const std::vector<ShownBox>& ShownBoxes() const { return shownBoxes_; }
    void ForgetShownBoxes() { shownBoxes_.clear(); }

    // The next file dialog: the chosen path, or nothing for Cancel.
    void AnswerFileDialog(std::optional<std::string> path) { fileAnswers_.push_back(std::move(path)); }
    // The dialogs as the program opened them.
    struct ShownDialog { std::string title, filter, defaultExt, initialFile; };
    const std::vector<ShownDialog>& ShownDialogs() const { return shownDialogs_; }

private:
    VirtualLoop& loop_;
    std::deque<ExpectedBox> expectedBoxes_;
    std::function<int(const ShownBox&)> responder_;
    std::vector<ShownBox> shownBoxes_;
    std::deque<std::optional<std::string>> fileAnswers_;
    std::vector<ShownDialog> shownDialogs_;
    bool trayAvailable_ = true;
};

} // namespace headless
