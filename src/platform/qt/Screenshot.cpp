#include "platform/qt/Screenshot.h"

#include <QPixmap>
#include <QWidget>

#include "platform/qt/GrabForm.h"
#include "platform/qt/QtConvert.h"
#include "platform/qt/WidgetPeer.h"

namespace qtbackend {

QImage GrabForm(vcl::TForm& form)
{
    QWidget* window = WidgetOf(form);
    if (!window)
        return {};
    return window->grab().toImage();
}

bool SaveScreenshot(vcl::TForm& form, const std::string& path)
{
    const QImage image = GrabForm(form);
    return !image.isNull() && image.save(ToQString(path), "PNG");
}

} // namespace qtbackend
