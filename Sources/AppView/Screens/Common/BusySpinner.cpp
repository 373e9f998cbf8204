/*
 * Paints a faint ring with a brighter arc on it, which a timer moves on while the widget is
 * visible; show and hide events start and stop that timer.
 */
#include "AppView/Screens/Common/BusySpinner.h"

#include "Theme/VORNThemeBinder.h"

#include <QPainter>

BusySpinner::BusySpinner(int side, QWidget* parent)
    : QWidget(parent)
    , side(side)
{
    setFixedSize(side, side);
    turn.setInterval(50);
    connect(&turn, &QTimer::timeout, this, [this] {
        angle = (angle + 30) % 360;
        update();
    });
}

void BusySpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal pen = std::max(1.5, side / 8.0);
    const QRectF box = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    const VORNTheme& theme = vornTheme();
    painter.setPen(QPen(withOpacity(theme.textSecondary, 0.25), pen));
    painter.drawEllipse(box);
    painter.setPen(QPen(theme.textSecondary, pen, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. Starting at 90 -
    // angle puts angle 0 at twelve o'clock and makes growth run clockwise; the negative span is
    // 100 degrees.
    painter.drawArc(box, (90 - angle) * 16, -100 * 16);
}

void BusySpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    turn.start();
}

void BusySpinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    turn.stop();
}
