#pragma once

#include <string>
#include <vector>

#include "platform/sysutils/Conversions.h"
#include "platform/vcl/BitBtn.h"
#include "platform/vcl/CheckBox.h"
#include "platform/vcl/ComboBox.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/GroupBox.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/UpDown.h"

namespace qtbackend::testing {

// A piece of the main window: the hours field with its spin and wrapping rule, a message field,
// the mode list, a check box and a button, laid out as designed.
class SampleForm : public vcl::TForm {
public:
    explicit SampleForm(vcl::TComponent* owner) : TForm(owner)
    {
        SetName("SampleForm");
        SetCaption("Tavenor 1.0 CZ");
        SetClientSize(515, 343);
        SetColour(vcl::clSkyBlue);

        GroupBox3.SetParent(this);
        GroupBox3.SetBounds(8, 64, 497, 233);
        GroupBox3.SetCaption("Alarm");

        Label3.SetParent(&GroupBox3);
        Label3.SetLeft(40);
        Label3.SetTop(16);
        Label3.SetCaption("hodiny");

        Edit1.SetParent(&GroupBox3);
        Edit1.SetBounds(40, 32, 41, 21);
        Edit1.SetText("0");
        Edit1.SetHint("hodiny času alarmu");
        Edit1.SetTabOrder(0);
        Edit1.OnChange = [this](vcl::TComponent*) { Edit1Change(); };
        Edit1.OnKeyPress = [this](vcl::TComponent* sender, char& key) { FormKeyPress(sender, key); };

        UpDown1.SetParent(&GroupBox3);
        UpDown1.SetBounds(81, 32, 16, 21);
        UpDown1.SetMin(-1);
        UpDown1.SetMax(24);
        UpDown1.SetAssociate(&Edit1);

        ComboBox1.SetParent(&GroupBox3);
        ComboBox1.SetBounds(40, 72, 185, 21);
        ComboBox1.SetItems({"V určitou dobu (budík)", "Za určitou dobu (minutka)"});
        ComboBox1.SetItemIndex(0);
        ComboBox1.SetHint("určuje, zda má být alarm budík nebo minutka");
        ComboBox1.SetTabOrder(1);
        ComboBox1.OnChange = [this](vcl::TComponent*) { changes.push_back("ComboBox1=" + ComboBox1.Text()); };
        ComboBox1.OnKeyPress = [this](vcl::TComponent* sender, char& key) { FormKeyPress(sender, key); };

        Edit7.SetParent(&GroupBox3);
        Edit7.SetBounds(56, 110, 425, 21);
        Edit7.SetHint("zpráva alarmu");
        Edit7.SetTabOrder(2);
        Edit7.OnChange = [this](vcl::TComponent*) { changes.push_back("Edit7=" + Edit7.Text()); };
        Edit7.OnKeyPress = [this](vcl::TComponent* sender, char& key) { FormKeyPress(sender, key); };

        CheckBox2.SetParent(&GroupBox3);
        CheckBox2.SetBounds(8, 208, 97, 17);
        CheckBox2.SetCaption("Upozornit ");
        CheckBox2.SetChecked(true);
        CheckBox2.SetTabStop(false);
        CheckBox2.OnClick = [this](vcl::TComponent*) { changes.push_back(CheckBox2.Checked() ? "checked" : "unchecked"); };

        BitBtn1.SetParent(this);
        BitBtn1.SetBounds(200, 304, 89, 25);
        BitBtn1.SetCaption("Aktivovat");
        BitBtn1.SetHint("aktivuje alarm");
        BitBtn1.SetTabOrder(1);
        BitBtn1.OnClick = [this](vcl::TComponent*) { changes.push_back("Aktivovat"); };
    }

    // The hours rule: the spin takes the number, its outer steps wrap round, and anything that
    // is not a number gives way to the spin's position.
    void Edit1Change()
    {
        changes.push_back("Edit1=" + Edit1.Text());
        int value = 0;
        if (!sysutils::TryStrToInt(Edit1.Text(), value)) {
            Edit1.SetText(sysutils::IntToStr(UpDown1.Position()));
            return;
        }
        UpDown1.SetPosition(value);
        if (sysutils::TryStrToInt(Edit1.Text(), value) && value == UpDown1.Max())
            Edit1.SetText(sysutils::IntToStr(UpDown1.Min() + 1));
        if (sysutils::TryStrToInt(Edit1.Text(), value) && value == UpDown1.Min())
            Edit1.SetText(sysutils::IntToStr(UpDown1.Max() - 1));
    }

    // Enter moves on in the focus order instead of reaching the control.
    void FormKeyPress(vcl::TComponent* sender, char& key)
    {
        if (key != '\r')
            return;
        key = 0;
        SelectNext(static_cast<vcl::TWinControl*>(sender));
    }

    vcl::TGroupBox GroupBox3{this};
    vcl::TLabel Label3{this};
    vcl::TEdit Edit1{this};
    vcl::TUpDown UpDown1{this};
    vcl::TComboBox ComboBox1{this};
    vcl::TEdit Edit7{this};
    vcl::TCheckBox CheckBox2{this};
    vcl::TBitBtn BitBtn1{this};

    std::vector<std::string> changes;
};

} // namespace qtbackend::testing
