/*
 * Builds two arrow buttons inside a plain container widget and passes their clicks to the model.
 * Updates from the model place the container and its buttons and name the arrows for assistive
 * tools. The buttons are the container's children, so Qt deletes them with it.
 */
#include "platform/qt/UpDownPeer.h"

namespace qtbackend {

namespace {

QToolButton* ArrowButton(QWidget* parent, Qt::ArrowType arrow)
{
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QString ArrowName(const std::string& field, const char* direction)
{
    const QString name = QString::fromUtf8(direction);
    // Without a field name the direction stands alone, with no leading space.
    return field.empty() ? name : QString::fromStdString(field) + QLatin1Char(' ') + name;
}

} // namespace

UpDownPeer::UpDownPeer(vcl::TUpDown& spin) : WidgetPeer(spin, new QWidget)
{
    Widget()->setFocusPolicy(Qt::NoFocus);
    up_ = ArrowButton(Widget(), Qt::UpArrow);
    down_ = ArrowButton(Widget(), Qt::DownArrow);
    QObject::connect(up_, &QToolButton::clicked, this, [this] { Spin().UserClickUp(); });
    QObject::connect(down_, &QToolButton::clicked, this, [this] { Spin().UserClickDown(); });
}

void UpDownPeer::UpdateOwn(vcl::Property property)
{
    if (property != vcl::Property::Caption && property != vcl::Property::Hint)
        return;
    const std::string field = Spin().AccessibleName();
    up_->setAccessibleName(ArrowName(field, "nahoru"));
    down_->setAccessibleName(ArrowName(field, "dolů"));
}

void UpDownPeer::ApplyBounds()
{
    WidgetPeer::ApplyBounds();
    const int width = Spin().Width();
    // Integer division rounds down and the lower button takes the rest: a height of 25 gives 12
    // above and 13 below.
    const int upper = Spin().Height() / 2;
    up_->setGeometry(0, 0, width, upper);
    down_->setGeometry(0, upper, width, Spin().Height() - upper);
}

} // namespace qtbackend
