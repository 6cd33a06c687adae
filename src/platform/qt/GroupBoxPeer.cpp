#include "platform/qt/GroupBoxPeer.h"

#include <QPainter>
#include <QStyleOption>

#include "platform/qt/QtConvert.h"

namespace qtbackend {

namespace {

// The designed group: an etched frame whose top line runs through the middle of the caption,
// with the caption on a gap in it. The controls inside are laid out for this shape; the styles'
// own group boxes put the frame below the whole caption line.
class EtchedGroupBox : public QGroupBox {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QFontMetrics metrics(font());
        const QString caption = title();
        const int top = metrics.height() / 2;
        QRect titleRect;
        if (!caption.isEmpty())
            titleRect = QRect(8, 0, metrics.horizontalAdvance(caption) + 4, metrics.height());

        painter.save();
        QRegion frameRegion(rect());
        if (!titleRect.isNull())
            frameRegion -= QRegion(titleRect);
        painter.setClipRegion(frameRegion);
        const QRect frame = rect().adjusted(0, top, -2, -2);
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(frame);
        painter.setPen(palette().color(QPalette::Light));
        painter.drawRect(frame.translated(1, 1));
        painter.restore();

        if (!titleRect.isNull()) {
            QStyleOption option;
            option.initFrom(this);
            style()->drawItemText(&painter, titleRect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, palette(),
                                  isEnabled(), caption, QPalette::WindowText);
        }
    }
};

} // namespace

GroupBoxPeer::GroupBoxPeer(vcl::TGroupBox& group) : WidgetPeer(group, new EtchedGroupBox)
{
    Widget()->setFocusPolicy(Qt::NoFocus);
}

void GroupBoxPeer::UpdateOwn(vcl::Property property)
{
    if (property == vcl::Property::Caption)
        static_cast<QGroupBox*>(Widget())->setTitle(ToQString(Control().Caption()));
}

BevelPeer::BevelPeer(vcl::TBevel& bevel) : WidgetPeer(bevel, new QFrame)
{
    auto* frame = static_cast<QFrame*>(Widget());
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    frame->setLineWidth(1);
    frame->setFocusPolicy(Qt::NoFocus);
    frame->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BevelPeer::ApplyVisible()
{
    WidgetPeer::ApplyVisible();
    Widget()->lower();
}

} // namespace qtbackend
