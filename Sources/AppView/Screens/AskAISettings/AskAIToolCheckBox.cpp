/*
 * Paints the box itself and not through the widget style, so size, click area and repainting on a
 * theme change are handled here too.
 */
#include "AppView/Screens/AskAISettings/AskAIToolCheckBox.h"

#include "Theme/FocusRing.h"
#include "Theme/VORNThemeBinder.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal side = 14;

}

AskAIToolCheckBox::AskAIToolCheckBox(QWidget* parent)
    : QCheckBox(parent)
{
    setCursor(Qt::PointingHandCursor);
    connect(&VORNThemeBinder::instance(), &VORNThemeBinder::themeChanged, this, qOverload<>(&QWidget::update));
}

QSize AskAIToolCheckBox::sizeHint() const { return {18, 18}; }

// The whole widget takes clicks, including the 2-pixel margin around the drawn square at the size
// hint of 18.
bool AskAIToolCheckBox::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void AskAIToolCheckBox::paintEvent(QPaintEvent*)
{
    const VORNTheme& theme = vornTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.45);
    const QRectF box((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    QPainterPath shape;
    // Half a pixel in on each side keeps the 1-pixel border inside the box: at 18 by 18 the box
    // spans 2 to 16, the path 2.5 to 15.5, and the stroke at the left edge covers 2 to 3.
    shape.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 3.5, 3.5);
    if (isChecked()) {
        painter.fillPath(shape, theme.accent);
        QPen tick(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(tick);
        const QPointF o = box.topLeft();
        painter.drawPolyline(QList<QPointF>{o + QPointF(3.6, 7.3), o + QPointF(6.1, 9.8), o + QPointF(10.6, 4.4)});
    } else {
        painter.fillPath(shape, theme.inputBg);
        painter.setPen(QPen(theme.inputBorder, 1));
        painter.drawPath(shape);
    }
    if (hasFocus())
        paintFocusRing(painter, box, 3.5);
}
