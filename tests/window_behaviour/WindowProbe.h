#pragma once

// The window behaviour suite runs the same tests on every window backend: the real program on
// Qt (offscreen) and on the native Windows backend (under wine). What a test reads, it reads from
// the backend's own widget or window through a small probe, never from the model; what the user
// does goes in through the widget or window, as the user's input would.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/vcl/CheckBox.h"
#include "platform/vcl/ComboBox.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Memo.h"
#include "platform/vcl/UpDown.h"

namespace tavenor::testing {

struct Place {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// A selection shown in a field, in characters of its text.
struct ShownSelection {
    int start = 0;
    int length = 0;
    bool operator==(const ShownSelection&) const = default;
};

enum class ProbeKey { Up, Down, Tab, BackTab, Enter, Backspace };

class WindowProbe {
public:
    virtual ~WindowProbe() = default;

    // Whether the control has a widget or window of its own (a hidden store has none).
    virtual bool Exists(const vcl::TControl& control) = 0;
    // The control's place in its form's client area (a form's own: 0, 0 and its client size), in
    // the design's pixels.
    virtual Place PlaceInForm(const vcl::TControl& control) = 0;
    // How many pixels a place read back may be off the design: none, unless the screen's density
    // scales every place and each rounds on its own.
    virtual int PlaceSlack() = 0;
    // A field's or memo's text (line ends as CR LF), a list's current item, a form's caption, the
    // caption of anything else; nothing for a spin or a bevel.
    virtual std::string Text(const vcl::TControl& control) = 0;
    virtual std::vector<std::string> Items(const vcl::TComboBox& list) = 0;
    virtual bool Visible(const vcl::TControl& control) = 0;
    virtual bool Enabled(const vcl::TControl& control) = 0;
    virtual bool Checked(const vcl::TCheckBox& box) = 0;
    // Whether the control has the keyboard focus.
    virtual bool Focused(const vcl::TControl& control) = 0;
    // The selection the field shows on the screen; none when it shows none.
    virtual std::optional<ShownSelection> Selection(const vcl::TEdit& field) = 0;
    virtual std::string Tooltip(const vcl::TControl& control) = 0;
    virtual bool ScrollBarShown(const vcl::TMemo& memo) = 0;
    // What assistive tools read. Where this backend cannot read it back, both give nothing and
    // WhyAccessibilityUnreadable says why.
    virtual std::optional<std::string> AccessibleName(const vcl::TControl& control) = 0;
    virtual std::optional<std::string> AccessibleDescription(const vcl::TControl& control) = 0;
    virtual std::string WhyAccessibilityUnreadable() = 0;

    // A button or check box pressed; a field clicked at its left edge.
    virtual void Click(const vcl::TControl& control) = 0;
    // Characters typed into the field, which has the focus, one by one.
    virtual void Type(const vcl::TControl& control, const std::string& text) = 0;
    virtual void Key(const vcl::TControl& control, ProbeKey key) = 0;
    // A spin's upper or lower arrow clicked with the mouse.
    virtual void ClickArrow(const vcl::TUpDown& spin, bool up) = 0;
    // Lets the backend's loop run for a while.
    virtual void Settle(int milliseconds = 100) = 0;
};

// The real program on this run's window backend, started as its main starts it, in temporary
// folders; it ends when this object goes. Each backend's test executable defines these.
class RunningProgram {
public:
    virtual ~RunningProgram() = default;
    virtual WindowProbe& Probe() = 0;
};
std::unique_ptr<RunningProgram> StartProgramOnThisBackend();
// The backend's name, for the messages of checks it skips.
std::string BackendName();

// One test of the suite: the program started afresh on this run's backend.
class BehaviourTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        program = StartProgramOnThisBackend();
        ASSERT_NE(program, nullptr);
        probe = &program->Probe();
    }
    void TearDown() override { program.reset(); }

    std::unique_ptr<RunningProgram> program;
    WindowProbe* probe = nullptr;
};

} // namespace tavenor::testing
