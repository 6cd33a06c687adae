#pragma once

#include <QImage>

#include "platform/vcl/Form.h"

namespace qtbackend {

// The form's window as drawn now (client area, no frame); a null image when it has no window.
QImage GrabForm(vcl::TForm& form);

} // namespace qtbackend
