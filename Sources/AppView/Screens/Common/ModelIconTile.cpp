/*
 * Paints a rounded tile with a centred symbol, sizing both from the widget's side and reading the
 * theme on each paint, so a repaint is enough to pick up new colours.
 */
#include "AppView/Screens/Common/ModelIconTile.h"

#include "Theme/SymbolIcon.h"
#include "Theme/VORNThemeBinder.h"

#include <QPainter>

ModelIconTile::ModelIconTile(const QString& symbol, int side, QWidget* parent)
    : QWidget(parent)
    , symbol(symbol)
{
    setFixedSize(side, side);
}

void ModelIconTile::paintEvent(QPaintEvent*)
{
    const VORNTheme& theme = vornTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half the 0.5 pen, so the border's outer edge meets the widget's edge and is not
    // clipped.
    const QRectF box = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    const qreal radius = 0.27 * width();
    painter.setPen(QPen(theme.groupBorder, 0.5));
    painter.setBrush(theme.controlBg);
    painter.drawRoundedRect(box, radius, radius);
    const qreal glyph = 0.5 * width();
    SymbolIcon::paint(painter, symbol, QRectF((width() - glyph) / 2, (height() - glyph) / 2, glyph, glyph),
                      theme.textSecondary);
}
