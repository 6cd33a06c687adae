#include "platform/qt/CaretRest.h"

#include <QApplication>
#include <QEvent>

namespace qtbackend {

CaretRest::CaretRest(std::chrono::milliseconds idle) : flashTime_(QApplication::cursorFlashTime())
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { Rest(); });
    SetIdleTime(idle);
    qApp->installEventFilter(this);
}

CaretRest::~CaretRest()
{
    qApp->removeEventFilter(this);
    Wake();
}

void CaretRest::SetIdleTime(std::chrono::milliseconds idle)
{
    timer_.setInterval(idle);
    timer_.start();
}

bool CaretRest::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
        Wake();
        timer_.start();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void CaretRest::Rest()
{
    if (resting_ || flashTime_ <= 0)
        return;
    resting_ = true;
    // A flash time of 0 shows the caret steadily; the fields follow the change at once.
    QApplication::setCursorFlashTime(0);
}

void CaretRest::Wake()
{
    if (!resting_)
        return;
    resting_ = false;
    QApplication::setCursorFlashTime(flashTime_);
}

} // namespace qtbackend
