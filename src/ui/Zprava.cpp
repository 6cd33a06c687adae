#include "ui/Zprava.h"

#include "ui/Tavenor.h"
#include "ui/WindowDesign.h"

namespace tavenor {

TForm3* Form3 = nullptr;

TForm3::TForm3(vcl::TComponent* owner) : TForm(owner)
{
    DesignWindow(*this, "Form3", "Zpráva", vcl::FormBorder::Dialog, 201, 155, vcl::clBtnFace);

    Memo1.SetParent(this);
    Memo1.SetBounds(8, 8, 185, 97);
    // A plain text box, without a hint; assistive tools still find it by this name.
    Memo1.SetAccessibleName("zpráva alarmu");
    Memo1.SetTabOrder(0);
    BitBtn1.SetParent(this);
    BitBtn1.SetBounds(60, 120, 81, 25);
    BitBtn1.SetCaption("OK");
    BitBtn1.SetButtonKind(vcl::TBitBtnKind::bkOK);
    BitBtn1.SetModalResult(vcl::mrOk);
    BitBtn1.SetTabOrder(1);

    BitBtn1.OnClick = [this](vcl::TComponent*) { BitBtn1Click(); };
    OnClose = [this](vcl::TComponent*, vcl::TCloseAction& action) { FormClose(action); };
}

void TForm3::BitBtn1Click()
{
    Close();
}

void TForm3::FormClose(vcl::TCloseAction&)
{
    // Silences the alarm sound. With no sound open Stop fails; that is swallowed and Close skipped.
    try {
        Form1->MediaPlayer1.Stop();
        Form1->MediaPlayer1.Close();
    } catch (...) {
    }
}

} // namespace tavenor
