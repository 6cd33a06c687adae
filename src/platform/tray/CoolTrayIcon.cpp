#include "platform/tray/CoolTrayIcon.h"

#include <stdexcept>

#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"

namespace tray {

namespace {
TrayHost* installedHost = nullptr;

// Cuts to at most `count` characters of UTF-8, never inside a character.
std::string FirstCharacters(const std::string& text, std::size_t count)
{
    std::size_t i = 0;
    for (std::size_t seen = 0; i < text.size() && seen < count; ++seen) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            ++i;
    }
    return text.substr(0, i);
}
} // namespace

void InstallTrayHost(TrayHost* host) { installedHost = host; }

TrayHost& CurrentTrayHost()
{
    if (!installedHost)
        throw std::logic_error("no tray host installed: a backend must be set up before the tray icon");
    return *installedHost;
}

TCoolTrayIcon::~TCoolTrayIcon() = default;

void TCoolTrayIcon::SetLabel(const std::string& label)
{
    if (label == label_)
        return;
    label_ = label;
    // The label is the icon's caption for its peer.
    Changed(vcl::Property::Caption);
}

void TCoolTrayIcon::SetHint(const std::string& hint)
{
    const std::string cut = FirstCharacters(hint, MaxHintLength);
    if (cut == hint_)
        return;
    hint_ = cut;
    Changed(vcl::Property::Hint);
}

void TCoolTrayIcon::SetShowHint(bool show)
{
    showHint_ = show;
    Changed(vcl::Property::Hint);
}

std::string TCoolTrayIcon::Tip() const
{
    return showHint_ ? hint_ : std::string();
}

void TCoolTrayIcon::HideMainForm()
{
    if (!vcl::Application || !vcl::Application->MainForm())
        return;
    if (!CurrentTrayHost().TrayAvailable()) {
        vcl::Application->EnterMinimized();
        vcl::Application->MainForm()->ShowMinimized();
        return;
    }
    vcl::Application->MainForm()->Hide();
    Changed(vcl::Property::Visible);
}

void TCoolTrayIcon::ShowMainForm()
{
    if (!vcl::Application || !vcl::Application->MainForm())
        return;
    vcl::Application->LeaveMinimized();
    vcl::Application->MainForm()->Show();
    Changed(vcl::Property::Visible);
}

void TCoolTrayIcon::Loaded()
{
    peer_ = CurrentTrayHost().CreateTrayPeer(*this);
    TComponent::Loaded();
}

void TCoolTrayIcon::Changed(vcl::Property property)
{
    if (peer_)
        peer_->Update(property);
}

} // namespace tray
