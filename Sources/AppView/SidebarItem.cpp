#include "AppView/SidebarItem.h"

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
        painter.setBrush(selected ? theme.accentSoft : theme.hoverBg);
        painter.drawRoundedRect(box, 7, 7);
    }
    paintContent(painter);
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
