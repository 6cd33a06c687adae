// The tray menu's own commands, the hiding and showing of the main window, and the buttons that
// end the program or show the about dialog.

#include "platform/vcl/Application.h"
#include "ui/Oaplikaci.h"
#include "ui/Tavenor.h"

namespace tavenor {

void TForm1::Obnovit1Click()
{
    // The decision rests on the window itself, not on the item's caption.
    if (Visible()) {
        ikona.HideMainForm();
        Obnovit1.SetCaption("Obnovit");
        LoadTrayItemGlyph("obnovit");
    } else {
        ikona.ShowMainForm();
        Obnovit1.SetCaption("Minimalizovat");
        LoadTrayItemGlyph("minimalizovat");
    }
}

void TForm1::Timer2Timer()
{
    Obnovit1.SetCaption("Obnovit");
    LoadTrayItemGlyph("obnovit");
    ikona.HideMainForm();
}

void TForm1::Timer3Timer()
{
    Obnovit1.SetCaption("Minimalizovat");
    LoadTrayItemGlyph("minimalizovat");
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

void TForm1::BitBtn2Click()
{
    vcl::Application->Terminate();
}

} // namespace tavenor
