#pragma once

#include <string>

#include "platform/vcl/Form.h"

namespace tavenor {

// What each of the program's windows sets first: its name, caption, border, client size and
// colour. Every window keeps the platform's design font, MS Sans Serif of 11 pixels.
inline void DesignWindow(vcl::TForm& form, const std::string& name, const std::string& caption,
                         vcl::FormBorder border, int clientWidth, int clientHeight, vcl::TColor colour)
{
    form.SetName(name);
    form.SetCaption(caption);
    form.SetBorder(border);
    form.SetColour(colour);
    form.SetClientSize(clientWidth, clientHeight);
}

} // namespace tavenor
