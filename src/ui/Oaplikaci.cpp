#include "ui/Oaplikaci.h"

#include "ui/WindowDesign.h"

namespace tavenor {

TForm4* Form4 = nullptr;

namespace {

void PlaceText(vcl::TLabel& label, vcl::TForm& form, int left, int top, const std::string& text, int height,
               unsigned style, vcl::TColor colour)
{
    label.SetParent(&form);
    label.SetBounds(left, top, 0, 0);
    vcl::TFont font;
    font.name = "Verdana";
    font.height = height;
    font.style = style;
    font.colour = colour;
    label.SetFont(font);
    label.SetCaption(text);
}

constexpr unsigned Bold = static_cast<unsigned>(vcl::FontStyle::Bold);
constexpr unsigned BoldItalic = Bold | static_cast<unsigned>(vcl::FontStyle::Italic);

} // namespace

TForm4::TForm4(vcl::TComponent* owner) : TForm(owner)
{
    DesignWindow(*this, "Form4", "O aplikaci", vcl::FormBorder::Dialog, 255, 219, vcl::clBtnFace);

    PlaceText(Label1, *this, 36, 16, "Tavenor 1.0 CZ", 19, Bold, vcl::clNavy);
    PlaceText(Label2, *this, 30, 56, "Autor:", 16, BoldItalic, vcl::clBlack);
    PlaceText(Label3, *this, 94, 56, "Tým Tavenor", 16, Bold, vcl::clTeal);
    PlaceText(Label4, *this, 14, 88, "Email:", 16, BoldItalic, vcl::clWindowText);
    PlaceText(Label5, *this, 78, 88, "neuvedeno", 16, Bold, vcl::clTeal);
    PlaceText(Label6, *this, 8, 120, "© 2026 Tým Tavenor", 13, Bold, vcl::clWindowText);

    BitBtn1.SetParent(this);
    BitBtn1.SetBounds(28, 184, 93, 25);
    BitBtn1.SetCaption("Zavřít");
    BitBtn1.SetButtonKind(vcl::TBitBtnKind::bkClose);
    BitBtn1.SetTabOrder(0);
}

} // namespace tavenor
