#include "ui/Tavenor.h"

#include <string>

#include "app/FieldRules.h"
#include "calendar/NameDays.h"
#include "platform/sysutils/Clock.h"
#include "platform/sysutils/Conversions.h"
#include "platform/vcl/Application.h"
#include "ui/WindowDesign.h"

namespace tavenor {

TForm1* Form1 = nullptr;

namespace {

void Place(vcl::TControl& control, vcl::TWinControl& parent, int left, int top, int width, int height)
{
    control.SetParent(&parent);
    control.SetBounds(left, top, width, height);
}

void PlaceLabel(vcl::TLabel& label, vcl::TWinControl& parent, int left, int top, const std::string& caption)
{
    label.SetParent(&parent);
    label.SetBounds(left, top, 0, 0);
    label.SetCaption(caption);
}

void PlaceField(vcl::TEdit& edit, vcl::TWinControl& parent, int left, int top, int width, const std::string& text,
                const std::string& hint, int tabOrder)
{
    Place(edit, parent, left, top, width, 21);
    edit.SetText(text);
    edit.SetHint(hint);
    edit.SetTabOrder(tabOrder);
}

// A spin's caption, which it never shows, names its field for screen readers ("hodiny nahoru").
void PlaceSpin(vcl::TUpDown& spin, vcl::TWinControl& parent, vcl::TEdit& field, int left, int width, int min,
               int max, int position, const std::string& fieldName)
{
    Place(spin, parent, left, field.Top(), width, 21);
    spin.SetCaption(fieldName);
    spin.SetMin(min);
    spin.SetMax(max);
    spin.SetAssociate(&field);
    spin.SetPosition(position);
}

void PlaceButton(vcl::TBitBtn& button, vcl::TWinControl& parent, int left, int top, int width,
                 const std::string& caption, const std::string& hint, int tabOrder)
{
    Place(button, parent, left, top, width, 25);
    button.SetCaption(caption);
    button.SetHint(hint);
    button.SetTabOrder(tabOrder);
}

// The check boxes are not tab stops; Enter and Tab pass them by.
void PlaceCheckBox(vcl::TCheckBox& box, vcl::TWinControl& parent, int left, int top, int width, const std::string& caption)
{
    Place(box, parent, left, top, width, 17);
    box.SetCaption(caption);
    box.SetTabStop(false);
}

} // namespace

TForm1::TForm1(vcl::TComponent* owner) : TForm(owner)
{
    DesignWindow(*this, "Form1", "Tavenor 1.0 CZ", vcl::FormBorder::Single, 515, 343, vcl::clSkyBlue);

    DesignTopRow();
    DesignAlarmGroup();
    DesignBottomRow();
    DesignHiddenParts();
    DesignTrayMenu();
    DesignGlyphs();
    WireEvents();

    // The date separator: the character just before the four-digit year of today's date text,
    // taken once per run.
    const std::string today = sysutils::DateToStr(sysutils::Now());
    e.SetText(today.size() >= 5 ? today.substr(today.size() - 5, 1) : std::string());

    FormCreate();
}

TForm1::~TForm1()
{
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::DesignTopRow()
{
    Place(GroupBox1, *this, 8, 8, 89, 41);
    GroupBox1.SetCaption("Aktuální čas");
    GroupBox1.SetHint("aktuální čas");
    Place(Label1, GroupBox1, 8, 18, 73, 13);
    Label1.SetAutoSize(false);
    Label1.SetAlignment(vcl::TAlignment::Center);
    vcl::TFont clockFont = Label1.Font();
    clockFont.height = 12;
    Label1.SetFont(clockFont);
    Label1.SetCaption("22:22:22");
    Label1.SetHint("aktuální čas");

    Place(GroupBox2, *this, 95, 8, 145, 41);
    GroupBox2.SetCaption("Aktuální datum");
    GroupBox2.SetHint("aktuální datum");
    Place(Label2, GroupBox2, 8, 18, 129, 13);
    Label2.SetAutoSize(false);
    Label2.SetAlignment(vcl::TAlignment::Center);
    Label2.SetCaption("Wednesday 22.11.2004");
    Label2.SetHint("aktuální datum");

    Place(GroupBox4, *this, 238, 8, 267, 41);
    GroupBox4.SetHint("kdo má svátek");
    Place(Label15, GroupBox4, 8, 18, 251, 13);
    Label15.SetAutoSize(false);
    Label15.SetAlignment(vcl::TAlignment::Center);
    Label15.SetCaption("Den obnovy samostatného českého státu, Nový rok");
    Label15.SetHint("kdo má svátek");
}

void TForm1::DesignAlarmGroup()
{
    Place(GroupBox3, *this, 8, 64, 497, 233);
    GroupBox3.SetCaption("Alarm");
    GroupBox3.SetTabOrder(0);

    PlaceLabel(Label3, GroupBox3, 8, 36, "Čas");
    PlaceLabel(Label4, GroupBox3, 40, 16, "hodiny");
    PlaceLabel(Label5, GroupBox3, 104, 16, "minuty");
    PlaceLabel(Label6, GroupBox3, 168, 16, "vteřiny");
    PlaceLabel(Label7, GroupBox3, 256, 36, "Datum");
    PlaceLabel(Label8, GroupBox3, 296, 16, "den");
    PlaceLabel(Label9, GroupBox3, 360, 16, "měsíc");
    PlaceLabel(Label10, GroupBox3, 424, 16, "rok");
    PlaceLabel(Label11, GroupBox3, 8, 76, "Kdy");
    PlaceLabel(Label12, GroupBox3, 256, 76, "Typ alarmu");
    PlaceLabel(Label16, GroupBox3, 8, 114, "Zpráva");
    PlaceLabel(Label13, GroupBox3, 264, 210, "před alarmem");

    PlaceField(Edit1, GroupBox3, 40, 32, 41, "0", "hodiny času alarmu", 0);
    PlaceField(Edit2, GroupBox3, 104, 32, 41, "0", "minuty času alarmu", 1);
    PlaceField(Edit3, GroupBox3, 168, 32, 41, "0", "vteřiny času alarmu", 2);
    PlaceField(Edit4, GroupBox3, 296, 32, 41, "1", "den alarmu", 3);
    PlaceField(Edit5, GroupBox3, 360, 32, 41, "1", "měsíc alarmu", 4);
    PlaceField(Edit6, GroupBox3, 424, 32, 41, "2003", "rok alarmu", 5);
    PlaceSpin(UpDown1, GroupBox3, Edit1, 81, 16, -1, 24, 0, "hodiny");
    PlaceSpin(UpDown2, GroupBox3, Edit2, 145, 16, -1, 60, 0, "minuty");
    PlaceSpin(UpDown3, GroupBox3, Edit3, 209, 16, -1, 60, 0, "vteřiny");
    PlaceSpin(UpDown4, GroupBox3, Edit4, 337, 16, 0, 32, 1, "den");
    PlaceSpin(UpDown5, GroupBox3, Edit5, 401, 16, 0, 13, 1, "měsíc");
    PlaceSpin(UpDown6, GroupBox3, Edit6, 465, 17, 2003, 2101, 2003, "rok");

    Place(ComboBox1, GroupBox3, 40, 72, 185, 21);
    ComboBox1.SetItems({"V určitou dobu (budík)", "Za určitou dobu (minutka)"});
    ComboBox1.SetItemIndex(amClock);
    ComboBox1.SetHint("určuje, zda má být alarm budík nebo minutka");
    ComboBox1.SetTabOrder(6);

    Place(ComboBox2, GroupBox3, 328, 72, 153, 21);
    ComboBox2.SetItems({"Upozornění", "Odhlášení uživatele", "Úsporný režim", "Restart počítače",
                        "Vypnutí počítače", "Hybernace"});
    ComboBox2.SetItemIndex(atNotice);
    ComboBox2.SetHint("co má alarm udělat");
    ComboBox2.SetTabOrder(7);

    PlaceField(Edit7, GroupBox3, 56, 110, 425, "", "zpráva alarmu", 8);

    PlaceCheckBox(CheckBox3, GroupBox3, 8, 144, 97, "Zvuk alarmu");
    PlaceField(Edit9, GroupBox3, 128, 140, 273, "", "zvuk alarmu", 9);
    Edit9.SetEnabled(false);
    PlaceButton(BitBtn4, GroupBox3, 408, 138, 75, "Hledat", "zobrazí dialog pro výběr souboru", 10);
    BitBtn4.SetEnabled(false);
    BitBtn4.SetAccessibleName("Hledat zvuk alarmu");

    PlaceCheckBox(CheckBox4, GroupBox3, 8, 176, 121, "Zvuk upozornění");
    PlaceField(Edit10, GroupBox3, 128, 172, 273, "", "zvuk upozornění na alarm", 11);
    Edit10.SetEnabled(false);
    PlaceButton(BitBtn5, GroupBox3, 408, 170, 75, "Hledat", "zobrazí dialog pro výběr souboru", 12);
    BitBtn5.SetEnabled(false);
    BitBtn5.SetAccessibleName("Hledat zvuk upozornění");

    PlaceCheckBox(CheckBox2, GroupBox3, 8, 208, 97, "Upozornit ");
    CheckBox2.SetChecked(true);
    PlaceField(Edit8, GroupBox3, 128, 206, 41, "0", "jak dlouho před alarmem se má zobrazit upozornění", 13);
    PlaceSpin(UpDown7, GroupBox3, Edit8, 169, 16, 0, LeadSpinMax(luMinutes), 0, "upozornění");
    Place(ComboBox3, GroupBox3, 192, 206, 65, 21);
    ComboBox3.SetItems({"sekund", "minut", "hodin"});
    ComboBox3.SetItemIndex(luMinutes);
    ComboBox3.SetTabOrder(14);
    // The unit list has no hint; the caption, which a list never shows, gives it a name for
    // screen readers.
    ComboBox3.SetCaption("jednotka upozornění");

    // The labels that stand before a list or the message name it; the number fields are named by
    // their hints, which say more than the column headings above them.
    Label11.SetFocusControl(&ComboBox1);
    Label12.SetFocusControl(&ComboBox2);
    Label16.SetFocusControl(&Edit7);
}

void TForm1::DesignBottomRow()
{
    Place(Bevel2, *this, 8, 295, 186, 42);
    PlaceLabel(Label14, *this, 16, 310, "Barva pozadí");
    Place(ComboBox4, *this, 96, 306, 89, 21);
    ComboBox4.SetItems({"Klasická", "Modrá", "Šedá", "Zelená", "Žlutá"});
    ComboBox4.SetItemIndex(1);
    ComboBox4.SetHint("barva pozadí všech dialogů");
    ComboBox4.SetTabOrder(1);
    Label14.SetFocusControl(&ComboBox4);

    Place(Bevel1, *this, 192, 295, 313, 42);
    PlaceButton(BitBtn1, *this, 200, 304, 89, "Aktivovat", "aktivuje alarm", 2);
    PlaceButton(BitBtn3, *this, 304, 304, 89, "O aplikaci", "zobrazí informace o programu", 3);
    PlaceButton(BitBtn2, *this, 408, 304, 89, "Konec", "ukončí aplikaci", 4);
}

void TForm1::DesignHiddenParts()
{
    Place(e, *this, 0, 0, 0, 0);
    e.SetVisible(false);
    e.SetTabStop(false);
    Place(ListBox1, *this, 0, 0, 0, 0);
    ListBox1.SetVisible(false);
    ListBox1.SetTabStop(false);

    Timer1.SetInterval(500);
    Timer1.SetEnabled(true);
    Timer2.SetEnabled(false);
    Timer3.SetEnabled(false);

    OpenDialog1.Title = "Otevřít";
    OpenDialog1.Filter = "Zvukové soubory (*.mp3, *.wav, *.mid)|*.MP3;*.WAV;*.MID";
    OpenDialog1.DefaultExt = "MP3,WAV,MID";
}

void TForm1::DesignTrayMenu()
{
    const std::pair<vcl::TMenuItem*, const char*> items[] = {
        {&Obnovit1, "Minimalizovat"},
        {&Zruitalarm1, "Zrušit alarm"},
        {&N1, "-"},
        {&Vypnoutpota1, "Vypnout počítač"},
        {&Restartovatpota1, "Restartovat počítač"},
        {&Odhlsituivatele1, "Odhlásit uživatele"},
        {&Aktivovatspornreim1, "Aktivovat úsporný režim"},
        {&Hybernace1, "Hybernace"},
        {&N2, "-"},
        {&Oaplikaci1, "O aplikaci..."},
        {&Konec1, "Konec"},
    };
    for (const auto& [item, caption] : items) {
        item->SetCaption(caption);
        PopupMenu1.Add(*item);
    }
    Zruitalarm1.SetVisible(false);
    ikona.SetHint("Tavenor 1.0");
    ikona.SetPopupMenu(&PopupMenu1);
}

// Every event of the window and its tray menu, bound to its handler.
void TForm1::WireEvents()
{
    OnShow = [this](vcl::TComponent*) { FormShow(); };
    // Hidden, the window's clock is not seen: the tick may rest.
    OnHide = [this](vcl::TComponent*) { Timer1.Reschedule(); };
    OnClose = [this](vcl::TComponent*, vcl::TCloseAction& action) { FormClose(action); };
    Timer1.SetOnTimer([this](vcl::TComponent*) { Timer1Timer(); });
    // The tick comes only when something it shows or does can change (app/TickSchedule.h).
    Timer1.SetSchedule([this] { return NextTick(); });
    Timer2.SetOnTimer([this](vcl::TComponent*) { Timer2Timer(); });
    Timer3.SetOnTimer([this](vcl::TComponent*) { Timer3Timer(); });
    // The session's end and a second start concern the program from its very start.
    vcl::Application->OnEndSession = [this](vcl::TComponent*) { ApplicationEndSession(); };
    vcl::Application->OnSecondStart = [this](vcl::TComponent*) { ApplicationSecondStart(); };
    // A set clock or a wake from sleep may have brought the alarm's instant, or moved the clock.
    vcl::Application->OnClockChange = [this](vcl::TComponent*) { Timer1.TickSoon(); };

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

} // namespace tavenor
