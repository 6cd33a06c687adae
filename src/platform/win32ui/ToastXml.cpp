#include "platform/win32ui/ToastXml.h"

namespace win32ui {

namespace {

constexpr char ActionArguments[] = "first";
constexpr char SecondActionArguments[] = "second";
constexpr char ThirdActionArguments[] = "third";

std::string Escaped(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r')
                break;
            out += c;
        }
    }
    return out;
}

std::string Button(const std::string& label, const char* arguments)
{
    return "<action content=\"" + Escaped(label) + "\" arguments=\"" + arguments + "\" activationType=\"foreground\"/>";
}

} // namespace

std::string ToastXml(const os::UrgentNotice& notice)
{
    const bool asks = !notice.actionLabel.empty();
    std::string xml = "<toast";
    if (asks)
        xml += std::string(" scenario=\"alarm\" launch=\"") + ActionArguments + "\"";
    xml += "><visual><binding template=\"ToastGeneric\"><text>" + Escaped(notice.summary) + "</text><text>" +
           Escaped(notice.body) + "</text></binding></visual>";
    if (asks) {
        xml += "<actions>" + Button(notice.actionLabel, ActionArguments);
        if (!notice.secondActionLabel.empty())
            xml += Button(notice.secondActionLabel, SecondActionArguments);
        if (!notice.thirdActionLabel.empty())
            xml += Button(notice.thirdActionLabel, ThirdActionArguments);
        xml += "</actions>";
    }
    xml += "<audio src=\"ms-winsoundevent:Notification.Default\"/></toast>";
    return xml;
}

ToastChoice ToastChoiceOf(std::wstring_view arguments)
{
    const auto is = [&](const char* name) { return arguments == std::wstring(name, name + std::char_traits<char>::length(name)); };
    if (is(ActionArguments))
        return ToastChoice::Action;
    if (is(SecondActionArguments))
        return ToastChoice::SecondAction;
    if (is(ThirdActionArguments))
        return ToastChoice::ThirdAction;
    return ToastChoice::None;
}

} // namespace win32ui
