// The main window's editing rules under random keystrokes, arrows, spin clicks and focus moves:
// the headless program is made once, and each input is a script of user actions on Edit1..Edit8,
// their spins and the lists that change them. After every action each time and date field holds
// an integer within its valid range, the lead field is empty or an integer, and no chain of
// change handlers runs away (their nesting is bounded; libFuzzer's -timeout catches a loop).


#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzCheck.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/os/TemporaryProgramFolders.h"
#include "platform/sysutils/Conversions.h"
#include "platform/vcl/Application.h"
#include "ui/Startup.h"
#include "ui/Tavenor.h"

namespace {

using tavenor::Form1;

int changeDepth = 0;
constexpr int MaxChangeDepth = 64;
bool reportAllowed = false;

void GuardChanges(vcl::TEdit& edit)
{
    auto inner = edit.OnChange;
    edit.OnChange = [inner](vcl::TComponent* sender) {
        FUZZ_CHECK(++changeDepth <= MaxChangeDepth, "change handlers nest without end");
        if (inner)
            inner(sender);
        --changeDepth;
    };
}

void MakeProgramOnce()
{
    static headless::HeadlessPlatform platform;
    if (Form1)
        return;
    os::UseTemporaryProgramFolders("tavenor-fuzz-fields", "fuzz", TAVENOR_SOURCE_DIR "/data/names.dat");
    platform.user.SetBoxResponder([](const headless::ShownBox& box) {
        // Only the lead's unit list may fail, on an empty lead; any other report is a broken rule.
        FUZZ_CHECK(reportAllowed && box.text == "'' is not a valid integer value.", "unexpected box \"%s\"",
                   box.text.c_str());
        return 1;
    });
    tavenor::CreateProgram();
    vcl::Application->BeginRun();
    for (vcl::TEdit* edit : {&Form1->Edit1, &Form1->Edit2, &Form1->Edit3, &Form1->Edit4, &Form1->Edit5,
                             &Form1->Edit6, &Form1->Edit8})
        GuardChanges(*edit);
}

void CheckField(const vcl::TEdit& edit, int low, int high, const char* name)
{
    int value = 0;
    FUZZ_CHECK(sysutils::TryStrToInt(edit.Text(), value), "%s keeps \"%s\", not an integer", name, edit.Text().c_str());
    FUZZ_CHECK(value >= low && value <= high, "%s keeps %d, outside %d..%d", name, value, low, high);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    MakeProgramOnce();
    tavenor::TForm1& f = *Form1;
    vcl::TEdit* edits[] = {&f.Edit1, &f.Edit2, &f.Edit3, &f.Edit4, &f.Edit5, &f.Edit6, &f.Edit8};
    vcl::TUpDown* spins[] = {&f.UpDown1, &f.UpDown2, &f.UpDown3, &f.UpDown4, &f.UpDown5, &f.UpDown6, &f.UpDown7};
    static const char keys[] = "0123456789-+$xXa :\x08";

    for (std::size_t i = 0; i + 1 < size; i += 2) {
        const std::uint8_t op = data[i];
        const std::uint8_t arg = data[i + 1];
        const std::size_t which = arg % 7;
        vcl::TEdit& edit = *edits[which];
        const bool usable = edit.EnabledInTree();
        switch (op % 12) {
        case 0:
        case 1:
            if (usable)
                edit.UserType(std::string(1, keys[(arg / 7) % (sizeof keys - 1)]));
            break;
        case 2:
            if (usable)
                edit.UserType(std::string(1, static_cast<char>(arg)));
            break;
        case 3:
            if (usable)
                edit.UserKeyDown(arg & 0x80 ? vcl::VirtualKey::Up : arg & 0x40 ? vcl::VirtualKey::Down
                                                                              : vcl::VirtualKey::Delete);
            break;
        case 4:
            if (spins[which]->EnabledInTree())
                spins[which]->UserClickUp();
            break;
        case 5:
            if (spins[which]->EnabledInTree())
                spins[which]->UserClickDown();
            break;
        case 6:
            if (usable)
                edit.UserFocus();
            break;
        case 7:
            if (usable)
                edit.UserTabInto();
            break;
        case 8:
            if (usable)
                edit.UserSetText(std::to_string(static_cast<int>(arg) - 64));
            break;
        case 9:
            reportAllowed = f.Edit8.Text().empty();
            f.ComboBox3.UserPick(arg % 3);
            reportAllowed = false;
            break;
        case 10:
            f.CheckBox2.UserClick();
            break;
        default:
            f.ComboBox1.UserPick(arg % 2);
            break;
        }
        CheckField(f.Edit1, 0, 23, "hours");
        CheckField(f.Edit2, 0, 59, "minutes");
        CheckField(f.Edit3, 0, 59, "seconds");
        CheckField(f.Edit4, 1, 31, "day");
        CheckField(f.Edit5, 1, 12, "month");
        CheckField(f.Edit6, 2004, 2100, "year");
        if (!f.Edit8.Text().empty())
            CheckField(f.Edit8, 0, 60, "lead");
    }
    return 0;
}
