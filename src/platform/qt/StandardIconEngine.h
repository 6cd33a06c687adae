#pragma once

#include <QIcon>
#include <QIconEngine>
#include <QPointer>
#include <QStyle>
#include <QWidget>

#include <optional>

namespace qtbackend {

// A style's standard picture that is fetched from the style only when it is first drawn or asked
// about. The style builds it from files read with Qt's format guessing, which loads every
// image-format plugin into the process; a button of a dialog that is never opened then costs
// nothing. Whatever is asked of it is the style's own icon for the widget, fetched once.
class StandardIconEngine : public QIconEngine {
public:
    StandardIconEngine(QStyle::StandardPixmap standard, QWidget* widget);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QString iconName() override;
    bool isNull() override;
    QString key() const override;
    QIconEngine* clone() const override;

private:
    const QIcon& Resolved();

    QStyle::StandardPixmap standard_;
    QPointer<QWidget> widget_;
    std::optional<QIcon> resolved_;
};

} // namespace qtbackend
