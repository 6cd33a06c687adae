/*
 * Stands in for a style's icon and passes painting, size, pixmap and name requests on to the real
 * one. Each of these goes through Resolved, so the first of them pays for the style lookup and
 * later ones reuse the stored icon. Only key and clone answer without causing a fetch.
 */
#include "platform/qt/StandardIconEngine.h"

#include <QApplication>

namespace qtbackend {

StandardIconEngine::StandardIconEngine(QStyle::StandardPixmap standard, QWidget* widget)
    : standard_(standard), widget_(widget)
{
}

const QIcon& StandardIconEngine::Resolved()
{
    // The optional records that the fetch happened, so a style that returns a null icon is not
    // asked again.
    if (!resolved_) {
        // The widget's own style, as an icon fetched at once would have had; the application's
        // when the widget is gone.
        QStyle* style = widget_ ? widget_->style() : QApplication::style();
        resolved_ = style->standardIcon(standard_, nullptr, widget_.data());
    }
    return *resolved_;
}

void StandardIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    Resolved().paint(painter, rect, Qt::AlignCenter, mode, state);
}

QSize StandardIconEngine::actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    return Resolved().actualSize(size, mode, state);
}

QPixmap StandardIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    return Resolved().pixmap(size, mode, state);
}

QPixmap StandardIconEngine::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale)
{
    return Resolved().pixmap(size, scale, mode, state);
}

QList<QSize> StandardIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state)
{
    return Resolved().availableSizes(mode, state);
}

QString StandardIconEngine::iconName()
{
    return Resolved().name();
}

bool StandardIconEngine::isNull()
{
    return Resolved().isNull();
}

QString StandardIconEngine::key() const
{
    return QStringLiteral("tavenor.standard");
}

QIconEngine* StandardIconEngine::clone() const
{
    auto* copy = new StandardIconEngine(standard_, widget_.data());
    // An icon already fetched goes along; a copy made before that fetches its own when first used.
    copy->resolved_ = resolved_;
    return copy;
}

} // namespace qtbackend
