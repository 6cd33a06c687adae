#include "platform/vcl/Label.h"

#include "platform/vcl/WidgetSet.h"

namespace vcl {

void TLabel::SetAutoSize(bool autoSize)
{
    autoSize_ = autoSize;
    AdjustSize();
}

void TLabel::SetCaption(const std::string& caption)
{
    TControl::SetCaption(caption);
    AdjustSize();
}

void TLabel::SetFont(const TFont& font)
{
    TControl::SetFont(font);
    AdjustSize();
}

void TLabel::AdjustSize()
{
    if (!autoSize_ || wordWrap_)
        return;
    // A line is about 1.2 times the character height, as the designer's 13 px for 11 px text.
    const int lineHeight = Font().height + Font().height / 5;
    SetBounds(Left(), Top(), CurrentWidgetSet().TextWidth(Font(), Caption()), lineHeight);
}

} // namespace vcl
