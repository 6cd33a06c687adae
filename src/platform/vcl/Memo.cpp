#include "platform/vcl/Memo.h"

#include "platform/vcl/Application.h"
#include "platform/vcl/StringList.h"

namespace vcl {

void TMemo::SetText(const std::string& text)
{
    if (text == text_)
        return;
    text_ = text;
    Changed(Property::Text);
    if (OnChange)
        OnChange(this);
}

void TMemo::LoadLinesFromFile(const std::string& path, std::size_t limit, bool* cut)
{
    const std::string content = ReadTextFile(path, limit, cut);
    // The memo keeps the text as it came, with its line ends made CR LF.
    std::string text;
    for (std::size_t i = 0; i < content.size(); ++i) {
        const char c = content[i];
        if (c == '\r') {
            text += "\r\n";
            if (i + 1 < content.size() && content[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            text += "\r\n";
        } else {
            text += c;
        }
    }
    SetText(text);
}

void TMemo::SaveLinesToFile(const std::string& path) const
{
    WriteTextFile(path, text_);
}

void TMemo::UserSetText(const std::string& text)
{
    Dispatch([this, &text] { SetText(text); });
}

} // namespace vcl
