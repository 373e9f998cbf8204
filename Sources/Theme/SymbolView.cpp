/*
 * Paints a named symbol in a colour looked up from the current theme at each paint. The setters
 * only store a value and ask for a repaint; the paint then resolves the colour, applies the
 * opacity and hands the drawing to SymbolIcon.
 */
#include "Theme/SymbolView.h"

#include "Theme/SymbolIcon.h"
#include "Theme/VORNThemeBinder.h"

#include <QPainter>

#include <cmath>

SymbolView::SymbolView(const QString& symbol, qreal points, ThemeColor color, QWidget* parent)
    : QWidget(parent), name(symbol), points(points), color(std::move(color))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SymbolView::setSymbol(const QString& symbol)
{
    name = symbol;
    update();
}

void SymbolView::setColor(ThemeColor newColor)
{
    color = std::move(newColor);
    update();
}

QColor SymbolView::currentColor() const
{
    return withOpacity(color(vornTheme()), opacity);
}

void SymbolView::setOpacity(qreal newOpacity)
{
    opacity = newOpacity;
    update();
}

QSize SymbolView::sizeHint() const
{
    // Rounded up so a fractional size still fits: 12.5 points ask for 13 pixels.
    const int side = static_cast<int>(std::ceil(points));
    return {side, side};
}

void SymbolView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF box(QPointF((width() - points) / 2, (height() - points) / 2), QSizeF(points, points));
    SymbolIcon::paint(painter, name, box, currentColor());
}
