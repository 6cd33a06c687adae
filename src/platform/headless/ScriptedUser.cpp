#include "platform/headless/ScriptedUser.h"

#include <cstdio>

#include "platform/headless/VirtualLoop.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/MessageBox.h"
#include "platform/vcl/OpenDialog.h"

namespace headless {

namespace {

std::string Describe(const ShownBox& box)
{
    char flags[16];
    std::snprintf(flags, sizeof flags, "0x%02X", box.flags);
    return "caption \"" + box.caption + "\", text \"" + box.text + "\", flags " + flags +
           (box.ownerName.empty() ? std::string() : ", owner " + box.ownerName);
}

} // namespace

int ScriptedUser::TextWidth(const vcl::TFont& font, const std::string& text)
{
    // A fixed table shaped like a proportional 8-point sans serif, so that layouts computed from
    // text widths are deterministic in the tests.
    int width = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c & 0xC0) == 0x80)
            continue; // the rest of a multi-byte character
        if (c == ' ' || c == 'i' || c == 'l' || c == 'I' || c == 'j' || c == '.' || c == ',' || c == ':' || c == '!')
            width += 3;
        else if (c == 'm' || c == 'w' || c == 'M' || c == 'W')
            width += 9;
        else if (c >= 'A' && c <= 'Z')
            width += 7;
        else
            width += 6;
    }
    return width * font.height / 11;
}

int ScriptedUser::MessageBox(vcl::TForm* owner, const std::string& text, const std::string& caption, unsigned flags)
{
    const ShownBox shown{owner ? owner->Name() : std::string(), text, caption, flags};
    shownBoxes_.push_back(shown);
    const bool question = (flags & 0x0F) == vcl::MB_YESNO;
    if (responder_)
        return responder_(shown);
    if (expectedBoxes_.empty()) {
        ReportFailure("unexpected message box: " + Describe(shown));
        return question ? vcl::IDNO : vcl::IDOK;
    }
    ExpectedBox expected = std::move(expectedBoxes_.front());
    expectedBoxes_.pop_front();
    if (expected.caption != caption || (expected.text && *expected.text != text) || expected.flags != flags) {
        ShownBox wanted{shown.ownerName, expected.text.value_or("(any)"), expected.caption, expected.flags};
        ReportFailure("message box differs from the expected one:\n  shown:    " + Describe(shown) +
                      "\n  expected: " + Describe(wanted));
    }
    if (expected.whileOpen)
        expected.whileOpen();
    const auto ended = [] { return vcl::Application && vcl::Application->Terminated(); };
    if (expected.hold > std::chrono::milliseconds::zero() && !ended()) {
        const sysutils::MonotonicInstant until = loop_.MonotonicNow() + expected.hold;
        loop_.At(expected.hold, [] {});
        loop_.RunUntil([&] { return ended() || loop_.MonotonicNow() >= until; });
    }
    // A box open when the program is told to end closes without the user's answer, as the Qt
    // backend closes it: a question then counts as No.
    if (ended())
        return question ? vcl::IDNO : vcl::IDOK;
    return expected.answer;
}

bool ScriptedUser::ExecuteOpenDialog(vcl::TOpenDialog& dialog)
{
    shownDialogs_.push_back({dialog.Title, dialog.Filter, dialog.DefaultExt, dialog.FileName});
    if (fileAnswers_.empty()) {
        ReportFailure("unexpected file dialog \"" + dialog.Title + "\"");
        return false;
    }
    std::optional<std::string> answer = std::move(fileAnswers_.front());
    fileAnswers_.pop_front();
    if (!answer)
        return false;
    dialog.FileName = *answer;
    return true;
}

} // namespace headless
