/*
 * Paints a circle centred in a widget of fixed size, taking its colour from the theme at each
 * paint.
 */
#include "AppView/Screens/ModelSettings/ScopeDot.h"

#include "Theme/VORNThemeBinder.h"

#include <QPainter>

#include <cmath>

ScopeDot::ScopeDot(qreal diameter, ThemeColor color, QWidget* parent)
    : QWidget(parent)
    , diameter(diameter)
    , color(std::move(color))
{
    setFixedSize(sizeHint());
}

void ScopeDot::setColor(ThemeColor newColor)
{
    color = std::move(newColor);
    update();
}

QSize ScopeDot::sizeHint() const
{
    // Rounded up so a fractional circle is not cut off: 6.5 gives a side of 7, and paintEvent
    // leaves 0.25 on each edge.
    const int side = int(std::ceil(diameter));
    return {side, side};
}

void ScopeDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color(vornTheme()));
    painter.drawEllipse(QRectF((width() - diameter) / 2, (height() - diameter) / 2, diameter, diameter));
}
