// The main window's editing rules: they keep each time, date and lead field within its range
// while the user types and uses the spin arrows, and enable the controls that belong together.
// The rules re-enter themselves when they change their own field, directly or through the spin;
// each inner run finishes before the outer one reads the field again.

#include "platform/sysutils/Conversions.h"
#include "platform/sysutils/Exceptions.h"
#include "ui/Tavenor.h"

namespace tavenor {

using sysutils::IntToStr;
using sysutils::StrToInt;

std::string TwoDigits(int value)
{
    std::string text = IntToStr(value);
    if (value < 10)
        text.insert(0, 1, '0');
    return text;
}

void TForm1::WireEvents()
{
    OnShow = [this](vcl::TComponent*) { FormShow(); };
    OnClose = [this](vcl::TComponent*, vcl::TCloseAction& action) { FormClose(action); };
    Timer1.SetOnTimer([this](vcl::TComponent*) { Timer1Timer(); });
    Timer2.SetOnTimer([this](vcl::TComponent*) { Timer2Timer(); });
    Timer3.SetOnTimer([this](vcl::TComponent*) { Timer3Timer(); });

    const std::pair<vcl::TEdit*, vcl::TUpDown*> fields[] = {
        {&Edit1, &UpDown1}, {&Edit2, &UpDown2}, {&Edit3, &UpDown3},
        {&Edit4, &UpDown4}, {&Edit5, &UpDown5}, {&Edit6, &UpDown6},
    };
    // Plain locals rather than a structured binding: clang 14, which builds the fuzz targets,
    // cannot capture bindings in lambdas.
    for (const auto& field : fields) {
        vcl::TEdit* edit = field.first;
        vcl::TUpDown* spin = field.second;
        edit->OnChange = [this, edit, spin](vcl::TComponent*) { FieldChange(*edit, *spin); };
        spin->OnChanging = [this, edit](vcl::TComponent*, bool& allow) {
            SpinChanging(*edit);
            allow = true;
        };
        if (spin == &UpDown6)
            spin->OnClick = [this](vcl::TComponent*, vcl::TUDBtnType) { UpDown6Click(); };
        else
            spin->OnClick = [this, edit, spin](vcl::TComponent*, vcl::TUDBtnType) { SpinClick(*edit, *spin); };
    }
    Edit8.OnChange = [this](vcl::TComponent*) { Edit8Change(); };
    Edit2.OnExit = [this](vcl::TComponent*) { MinutesOrSecondsExit(Edit2); };
    Edit3.OnExit = [this](vcl::TComponent*) { MinutesOrSecondsExit(Edit3); };

    ComboBox1.OnChange = [this](vcl::TComponent*) { ComboBox1Change(); };
    ComboBox2.OnClick = [this](vcl::TComponent*) { ComboBox2Click(); };
    ComboBox3.OnClick = [this](vcl::TComponent*) { ComboBox3Click(); };
    ComboBox4.OnClick = [this](vcl::TComponent*) { ComboBox4Click(); };
    CheckBox2.OnClick = [this](vcl::TComponent*) { CheckBox2Click(); };
    CheckBox3.OnClick = [this](vcl::TComponent*) { CheckBox3Click(); };
    CheckBox4.OnClick = [this](vcl::TComponent*) { CheckBox4Click(); };

    BitBtn1.OnClick = [this](vcl::TComponent*) { BitBtn1Click(); };
    BitBtn2.OnClick = [this](vcl::TComponent*) { BitBtn2Click(); };
    BitBtn3.OnClick = [this](vcl::TComponent*) { BitBtn3Click(); };
    BitBtn4.OnClick = [this](vcl::TComponent*) { BitBtn4Click(); };
    BitBtn5.OnClick = [this](vcl::TComponent*) { BitBtn5Click(); };

    // Enter moves through the window; the handler serves the window, the ten fields, the four lists
    // and the three bottom buttons.
    const auto keyPress = [this](vcl::TComponent*, char& key) { FormKeyPress(key); };
    OnKeyPress = keyPress;
    for (vcl::TWinControl* control : std::initializer_list<vcl::TWinControl*>{
             &Edit1, &Edit2, &Edit3, &Edit4, &Edit5, &Edit6, &Edit7, &Edit8, &Edit9, &Edit10, &ComboBox1,
             &ComboBox2, &ComboBox3, &ComboBox4, &BitBtn1, &BitBtn2, &BitBtn3})
        control->OnKeyPress = keyPress;

    Obnovit1.OnClick = [this](vcl::TComponent*) { Obnovit1Click(); };
    Zruitalarm1.OnClick = [this](vcl::TComponent*) { Zruitalarm1Click(); };
    Vypnoutpota1.OnClick = [this](vcl::TComponent*) { RunPowerAction(atPowerOff); };
    Restartovatpota1.OnClick = [this](vcl::TComponent*) { RunPowerAction(atRestart); };
    Odhlsituivatele1.OnClick = [this](vcl::TComponent*) { RunPowerAction(atLogOff); };
    Aktivovatspornreim1.OnClick = [this](vcl::TComponent*) { RunPowerAction(atStandby); };
    Hybernace1.OnClick = [this](vcl::TComponent*) { RunPowerAction(atHibernate); };
    Oaplikaci1.OnClick = [this](vcl::TComponent*) { Oaplikaci1Click(); };
    Konec1.OnClick = [this](vcl::TComponent*) { Konec1Click(); };
}

void TForm1::FieldChange(vcl::TEdit& edit, vcl::TUpDown& spin)
{
    try {
        if (!edit.Text().empty())
            spin.SetPosition(StrToInt(edit.Text()));
        // The spin's range runs one step beyond the valid values: either outer step turns into
        // the value at the other end.
        if (StrToInt(edit.Text()) == spin.Max())
            edit.SetText(IntToStr(spin.Min() + 1));
        if (StrToInt(edit.Text()) == spin.Min())
            edit.SetText(IntToStr(spin.Max() - 1));
    } catch (const sysutils::EConvertError&) {
        edit.SetText(IntToStr(spin.Position()));
    }
}

void TForm1::Edit8Change()
{
    if (Edit8.Text().empty())
        return; // the lead may stay empty until arming reports it
    try {
        UpDown7.SetPosition(StrToInt(Edit8.Text()));
        const int position = UpDown7.Position();
        if (position == UpDown7.Max())
            UpDown7.SetPosition(1);
        else if (position == 0)
            UpDown7.SetPosition(UpDown7.Max() - 1);
    } catch (const sysutils::EConvertError&) {
        Edit8.SetText(IntToStr(UpDown7.Position()));
    }
}

void TForm1::SpinClick(vcl::TEdit& edit, vcl::TUpDown& spin)
{
    // The field rule has already reacted to the spin's write and may have wrapped it.
    const int position = spin.Position();
    if (position == spin.Max())
        spin.SetPosition(spin.Min() + 1);
    else if (position == spin.Min())
        spin.SetPosition(spin.Max() - 1);
    const bool twoDigits = &edit == &Edit2 || &edit == &Edit3;
    edit.SetText(twoDigits ? TwoDigits(spin.Position()) : IntToStr(spin.Position()));
    edit.SetFocus();
}

void TForm1::UpDown6Click()
{
    Edit6.SetFocus();
}

void TForm1::SpinChanging(vcl::TEdit& edit)
{
    edit.SetFocus();
}

void TForm1::MinutesOrSecondsExit(vcl::TEdit& edit)
{
    const int value = StrToInt(edit.Text());
    edit.SetText(IntToStr(value));
    edit.SetText(TwoDigits(value));
}

void TForm1::ComboBox1Change()
{
    const bool clock = ComboBox1.ItemIndex() != amTimer;
    for (vcl::TControl* control : std::initializer_list<vcl::TControl*>{
             &Label7, &Label8, &Label9, &Label10, &Edit4, &Edit5, &Edit6, &UpDown4, &UpDown5, &UpDown6})
        control->SetEnabled(clock);
}

void TForm1::ComboBox2Click()
{
    const bool notice = ComboBox2.ItemIndex() == atNotice;
    Label16.SetEnabled(notice);
    Edit7.SetEnabled(notice);
}

void TForm1::CheckBox2Click()
{
    const bool warn = CheckBox2.Checked();
    for (vcl::TControl* control : std::initializer_list<vcl::TControl*>{&Edit8, &UpDown7, &ComboBox3, &Label13})
        control->SetEnabled(warn);
}

void TForm1::CheckBox3Click()
{
    Edit9.SetEnabled(CheckBox3.Checked());
    BitBtn4.SetEnabled(CheckBox3.Checked());
}

void TForm1::CheckBox4Click()
{
    Edit10.SetEnabled(CheckBox4.Checked());
    BitBtn5.SetEnabled(CheckBox4.Checked());
}

void TForm1::ComboBox3Click()
{
    if (ComboBox3.ItemIndex() == 2) {
        UpDown7.SetMax(24);
        // An empty lead fails here, after the range has changed; the default report shows it.
        if (StrToInt(Edit8.Text()) > 24)
            Edit8.SetText("23");
    } else {
        UpDown7.SetMax(60);
    }
}

void TForm1::FormKeyPress(char& key)
{
    if (key != '\r')
        return;
    key = 0;
    SelectNext(ActiveControl());
}

void TForm1::ChooseSoundFile(vcl::TEdit& path)
{
    if (OpenDialog1.Execute())
        path.SetText(OpenDialog1.FileName);
}

void TForm1::BitBtn4Click()
{
    ChooseSoundFile(Edit9);
}

void TForm1::BitBtn5Click()
{
    ChooseSoundFile(Edit10);
}

} // namespace tavenor
