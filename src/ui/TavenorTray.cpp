// The tray menu's own commands, the hiding and showing of the main window, and the buttons that
// end the program or show the about dialog; also the pictures of the menu and the buttons.

#include <utility>

#include "platform/os/ProgramFolders.h"
#include "platform/vcl/Application.h"
#include "ui/Oaplikaci.h"
#include "ui/ResourceGlyphs.h"
#include "ui/Tavenor.h"

namespace tavenor {

void TForm1::DesignGlyphs()
{
    // The menu's pictures at the sizes the menu was made with: 16, 32, 27 and 18 pixels. The first
    // item's picture is replaced from bmp/ at its first change of state and never comes back.
    Obnovit1.SetBitmap(ResourceGlyph("menu-minimalizovat.bmp"));
    Zruitalarm1.SetBitmap(ResourceGlyph("menu-zrusit-alarm.bmp"));
    Oaplikaci1.SetBitmap(ResourceGlyph("menu-o-aplikaci.bmp"));
    Konec1.SetBitmap(ResourceGlyph("menu-konec.bmp"));

    // The buttons: a normal and a disabled picture side by side, except on "O aplikaci".
    const std::pair<vcl::TBitBtn*, const char*> twoStateButtons[] = {
        {&BitBtn1, "aktivovat.bmp"}, {&BitBtn2, "konec.bmp"}, {&BitBtn4, "hledat.bmp"}, {&BitBtn5, "hledat.bmp"}};
    for (const auto& [button, file] : twoStateButtons) {
        button->SetGlyph(ResourceGlyph(file));
        button->SetNumGlyphs(2);
    }
    BitBtn3.SetGlyph(ResourceGlyph("o-aplikaci.bmp"));
}

void TForm1::Obnovit1Click()
{
    // The decision rests on the window itself, not on the item's caption.
    if (Visible()) {
        ikona.HideMainForm();
        ShowFirstTrayItem(FirstTrayItem::Restore);
    } else {
        ikona.ShowMainForm();
        ShowFirstTrayItem(FirstTrayItem::Minimize);
    }
}

void TForm1::Timer2Timer()
{
    ShowFirstTrayItem(FirstTrayItem::Restore);
    ikona.HideMainForm();
}

void TForm1::Timer3Timer()
{
    ShowFirstTrayItem(FirstTrayItem::Minimize);
}

void TForm1::ShowFirstTrayItem(FirstTrayItem which)
{
    const bool restore = which == FirstTrayItem::Restore;
    // The caption first: a glyph that cannot be read throws after it, and the report says so.
    Obnovit1.SetCaption(restore ? "Obnovit" : "Minimalizovat");
    Obnovit1.LoadBitmapFromFile(
        os::ProgramFilePath(restore ? os::ProgramFile::RestoreGlyph : os::ProgramFile::MinimizeGlyph));
}

void TForm1::Oaplikaci1Click()
{
    Form4->ShowModal();
}

void TForm1::BitBtn3Click()
{
    Form4->ShowModal();
}

void TForm1::Konec1Click()
{
    vcl::TCloseAction action = vcl::TCloseAction::caHide;
    FormClose(action);
    vcl::Application->Terminate();
}

void TForm1::ApplicationEndSession()
{
    // What "Konec" in the tray menu stores; the application itself then ends, or runs on when
    // the session was only saved.
    vcl::TCloseAction action = vcl::TCloseAction::caHide;
    FormClose(action);
}

void TForm1::ApplicationSecondStart()
{
    // The program was started again to get to it: the window comes back from the tray or the
    // taskbar, in front, and the first item offers to hide it again.
    ikona.ShowMainForm();
    if (Obnovit1.Caption() != "Minimalizovat")
        ShowFirstTrayItem(FirstTrayItem::Minimize);
}

void TForm1::BitBtn2Click()
{
    vcl::Application->Terminate();
}

} // namespace tavenor
