#include "Welcome/WelcomeDivider.h"

#include "Welcome/WelcomeStyle.h"

#include <QPainter>

WelcomeDivider::WelcomeDivider(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void WelcomeDivider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRectF(indent, 0, width() - indent, 0.5), withOpacity(WelcomeStyle::current().panelBorder, 0.42));
}
