/*
 * Paints an accent-coloured disc with a white check mark centred on it, both scaled from the
 * widget's fixed square size.
 */
#include "Welcome/WelcomeCheckBadge.h"

#include "Theme/SymbolIcon.h"
#include "Welcome/WelcomeStyle.h"

#include <QPainter>

WelcomeCheckBadge::WelcomeCheckBadge(int size, QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(size, size);
    // Decoration only: the title below says the same.
    setAccessibleName(QString());
}

void WelcomeCheckBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(WelcomeStyle::current().accent);
    // Drawn one pixel in from each side, so the smoothed edge is not clipped by the widget.
    painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    // Half the width: a badge of 40 gets a mark of 20 placed at 10, 10.
    const qreal mark = width() * 0.5;
    SymbolIcon::paint(painter, QStringLiteral("checkmark"), QRectF((width() - mark) / 2, (height() - mark) / 2, mark, mark), Qt::white);
}
