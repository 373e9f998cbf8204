/*
 * Paints a list row in two layers, its highlight here and its content through the subclass's
 * paintContent(). Selection and hover are plain flags whose changes ask for a repaint, and
 * paintEvent() reads them together with the button's pressed state. Since the row refuses focus,
 * it looks up its chain of parents to decide whether to draw the focus ring.
 */
#include "AppView/SidebarItem.h"

#include "Theme/FocusRing.h"
#include "Theme/VORNThemeBinder.h"

#include <QPainter>

SidebarItem::SidebarItem(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SidebarItem::setSelected(bool on)
{
    if (selected == on)
        return;
    selected = on;
    update();
}

void SidebarItem::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const VORNTheme& theme = vornTheme();
    const QRectF box = QRectF(rect()).adjusted(8, 1, -8, -1);
    if (selected || hovered || isDown()) {
        painter.setPen(Qt::NoPen);
        // Selection wins over hover, so a selected row keeps its colour under the pointer.
        painter.setBrush(selected ? theme.accentSoft : theme.hoverBg);
        painter.drawRoundedRect(box, 7, 7);
    }
    if (selected && listHasFocus())
        paintFocusRing(painter, box, 7);
    paintContent(painter);
}

// The rows never take focus themselves; the list around them does, and its
// selected row shows where the arrow keys act.
bool SidebarItem::listHasFocus() const
{
    for (const QWidget* up = parentWidget(); up; up = up->parentWidget())
        if (up->hasFocus())
            return true;
    return false;
}

void SidebarItem::enterEvent(QEnterEvent* event)
{
    hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SidebarItem::leaveEvent(QEvent* event)
{
    hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}
