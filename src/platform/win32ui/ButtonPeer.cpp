/*
 * Mirrors a button model into a native BUTTON window and passes clicks back. UpdateOwn takes
 * changes of the model's text, picture and default state to the window; OnCommand takes a click
 * the other way. The image list belongs to this class and the window only refers to it, so a new
 * picture and the destructor both go through DropPictures.
 */
#include "platform/win32ui/ButtonPeer.h"

#include "platform/win32ui/Pictures.h"
#include "platform/win32ui/WideText.h"

namespace win32ui {

using vcl::Property;

ButtonPeer::~ButtonPeer()
{
    DropPictures();
}

HWND ButtonPeer::CreateHandle(HWND parent)
{
    return MakeChild(L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON, 0, parent);
}

void ButtonPeer::DropPictures()
{
    // The window is made to let go of the pictures before they are destroyed, since it keeps only
    // their handles.
    if (Handle()) {
        BUTTON_IMAGELIST none{};
        none.himl = nullptr;
        SendMessageW(Handle(), BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&none));
        SendMessageW(Handle(), BM_SETIMAGE, IMAGE_BITMAP, 0);
    }
    if (pictures_)
        ImageList_Destroy(pictures_);
    if (bitmap_)
        DeleteObject(bitmap_);
    pictures_ = nullptr;
    bitmap_ = nullptr;
}

void ButtonPeer::ShowGlyph()
{
    DropPictures();
    const vcl::TBitBtn& button = Button();
    HBITMAP normal = button.Glyph().Empty() ? StandardGlyph(button.ButtonKind()) : GlyphBitmap(button.Glyph(), button.NumGlyphs());
    if (!normal)
        return;
    // With a single picture there is no separate disabled one, and the normal picture fills all
    // six states.
    HBITMAP disabled = button.NumGlyphs() >= 2 ? GlyphBitmap(button.Glyph(), button.NumGlyphs(), 1) : nullptr;
    BITMAP size{};
    GetObjectW(normal, sizeof size, &size);
    pictures_ = ImageList_Create(size.bmWidth, size.bmHeight, ILC_COLOR32, 6, 0);
    // One picture per state: normal, hot, pressed, disabled, default, stylus-hot.
    for (int state = 0; state < 6; ++state)
        ImageList_Add(pictures_, state == 3 && disabled ? disabled : normal, nullptr);
    if (disabled)
        DeleteObject(disabled);
    BUTTON_IMAGELIST list{};
    list.himl = pictures_;
    list.margin = RECT{4, 0, 0, 0};
    list.uAlign = BUTTON_IMAGELIST_ALIGN_LEFT;
    if (SendMessageW(Handle(), BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&list))) {
        // ImageList_Add copied the pixels, so the source bitmap is no longer needed.
        DeleteObject(normal);
        return;
    }
    // Without common controls 6 a button shows a bitmap or a text; the text matters more.
    ImageList_Destroy(pictures_);
    pictures_ = nullptr;
    DeleteObject(normal);
}

void ButtonPeer::UpdateOwn(Property property)
{
    if (property == Property::Caption) {
        SetWindowTextW(Handle(), Widen(Button().Caption()).c_str());
    } else if (property == Property::Glyph) {
        ShowGlyph();
    } else if (property == Property::Focus || property == Property::Bounds) {
        // The default button wears the thicker frame.
        const LONG_PTR style = GetWindowLongPtrW(Handle(), GWL_STYLE);
        const LONG_PTR kind = Button().Default() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        // Compared first, so that a move or focus change that leaves the default state alone
        // causes no redraw.
        if ((style & BS_TYPEMASK) != kind)
            SendMessageW(Handle(), BM_SETSTYLE, static_cast<WPARAM>(kind), TRUE);
    }
}

bool ButtonPeer::OnCommand(WORD code)
{
    if (code != BN_CLICKED || updating_)
        return false;
    Button().UserClick();
    return true;
}

} // namespace win32ui
