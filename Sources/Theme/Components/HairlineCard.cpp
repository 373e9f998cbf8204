/*
 * Paints a card by filling a rounded outline and stroking a thin border over it, with both colours
 * computed from the current theme on each paint.
 */
#include "Theme/Components/HairlineCard.h"

#include "Theme/VORNThemeBinder.h"

#include <QPainter>
#include <QPainterPath>

HairlineCard::HairlineCard(ThemeColor fill, ThemeColor border, std::optional<qreal> radius, QWidget* parent)
    : QWidget(parent)
    , fill(std::move(fill))
    , border(std::move(border))
    , radius(radius)
{
}

void HairlineCard::paintEvent(QPaintEvent*)
{
    const VORNTheme& theme = vornTheme();
    const qreal corner = radius.value_or(theme.cornerRadius);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), corner, corner);
    painter.fillPath(outline, fill(theme));
    // Stroked inside the edge, so the border keeps to the card's own pixels.
    painter.setPen(QPen(border(theme), 0.5));
    painter.setBrush(Qt::NoBrush);
    // The inset is half the 0.5 pen, so the stroke's outer side meets the card's edge; a corner of
    // 12 becomes 11.75 to stay concentric.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), corner - 0.25, corner - 0.25);
}
