#include "platform/qt/UpDownPeer.h"

namespace qtbackend {

namespace {

QToolButton* ArrowButton(QWidget* parent, Qt::ArrowType arrow, const char* name)
{
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAccessibleName(QString::fromUtf8(name));
    return button;
}

} // namespace

UpDownPeer::UpDownPeer(vcl::TUpDown& spin) : WidgetPeer(spin, new QWidget)
{
    Widget()->setFocusPolicy(Qt::NoFocus);
    up_ = ArrowButton(Widget(), Qt::UpArrow, "nahoru");
    down_ = ArrowButton(Widget(), Qt::DownArrow, "dolů");
    QObject::connect(up_, &QToolButton::clicked, this, [this] { Spin().UserClickUp(); });
    QObject::connect(down_, &QToolButton::clicked, this, [this] { Spin().UserClickDown(); });
}

void UpDownPeer::ApplyBounds()
{
    WidgetPeer::ApplyBounds();
    const int width = Spin().Width();
    const int upper = Spin().Height() / 2;
    up_->setGeometry(0, 0, width, upper);
    down_->setGeometry(0, upper, width, Spin().Height() - upper);
}

} // namespace qtbackend
