// The main window's colour scheme: the colour list, Color.dat at the first show, and the colour
// passed on to the other windows.

#include "platform/os/ProgramFolders.h"
#include "ui/Oaplikaci.h"
#include "ui/Tavenor.h"
#include "ui/Upozorneni.h"
#include "ui/Zprava.h"

namespace tavenor {

void TForm1::LoadColour()
{
    tavenor::LoadColour(os::ProgramFilePath(os::ProgramFile::ColourScheme), Form3->Memo1, *this);
}

void TForm1::SyncColourList()
{
    if (const int item = ItemOfColour(Colour()); item >= 0)
        ComboBox4.SetItemIndex(item);
}

void TForm1::SpreadColour()
{
    Form2->SetColour(Colour());
    Form3->SetColour(Colour());
    Form4->SetColour(Colour());
}

void TForm1::ComboBox4Click()
{
    vcl::TColor colour{};
    const bool changed = ColourOfItem(ComboBox4.ItemIndex(), colour) && colour != Colour();
    if (changed)
        SetColour(colour);
    SpreadColour();
    if (changed)
        StoreColourNow(os::ProgramFilePath(os::ProgramFile::ColourScheme), *this);
}

} // namespace tavenor
