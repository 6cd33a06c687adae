#pragma once

#include <string>

#include "platform/vcl/Form.h"

namespace qtbackend {

// Saves the form's window as drawn now (its client area, without the window manager's frame) to
// a PNG file; false when the form has no window or the file cannot be written. Needs no Qt
// header, for drivers that take screenshots of a running program.
bool SaveScreenshot(vcl::TForm& form, const std::string& path);

} // namespace qtbackend
