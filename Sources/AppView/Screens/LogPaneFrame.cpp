/*
 * Paints a rounded, filled pane with a thin border, reading colours and radius from the theme at
 * each paint; a theme change therefore needs only a repaint.
 */
#include "AppView/Screens/LogPaneFrame.h"

#include "Theme/VORNThemeBinder.h"

#include <QPainter>
#include <QPainterPath>

LogPaneFrame::LogPaneFrame(QWidget* parent)
    : QWidget(parent)
{
    connect(&VORNThemeBinder::instance(), &VORNThemeBinder::themeChanged, this, qOverload<>(&QWidget::update));
}

void LogPaneFrame::paintEvent(QPaintEvent*)
{
    const VORNTheme& theme = vornTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = theme.cornerRadius;
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(outline, theme.codeBg);
    // Stroked inside the edge.
    painter.setPen(QPen(theme.groupBorder, 0.5));
    painter.setBrush(Qt::NoBrush);
    // A 0.5 pen reaches 0.25 to either side of its path, so the 0.25 inset keeps the whole stroke
    // within the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), radius - 0.25, radius - 0.25);
}
