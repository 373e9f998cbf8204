/*
 * Paints a fixed-size icon tile and puts either a symbol or a child widget on it. Both forms share
 * one constructor and one paint routine: the content form passes an empty symbol, so painting ends
 * after the tile and the child widget draws itself on top. The widget is one point taller than the
 * tile, and drawing uses the exact, possibly fractional side.
 */
#include "Theme/Components/Squircle.h"

#include "Theme/ContinuousShape.h"
#include "Theme/SymbolIcon.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace {
// The shadow hangs half a point below the tile, so the widget keeps a point spare.
constexpr int shadowMargin = 1;
}

Squircle::Squircle(const QString& systemSymbol, qreal size, const QList<QColor>& gradient, QWidget* parent)
    : QWidget(parent), gradient(gradient), side(size), symbol(systemSymbol)
{
    // A size of 22.5 gives a widget 23 wide and 24 tall, while the tile itself is still drawn 22.5
    // wide.
    const int extent = static_cast<int>(std::ceil(size));
    setFixedSize(extent, extent + shadowMargin);
}

Squircle::Squircle(const QList<QColor>& gradient, qreal size, QWidget* content, QWidget* parent)
    : Squircle(QString(), size, gradient, parent)
{
    auto* layout = new QHBoxLayout(this);
    // The bottom margin leaves out the shadow's spare point, so the content is centred on the tile
    // and not on the taller widget.
    layout->setContentsMargins(0, 0, 0, shadowMargin);
    layout->addWidget(content, 0, Qt::AlignCenter);
    QPalette palette = content->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Text, Qt::white);
    content->setPalette(palette);
}

void Squircle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF tile(0, 0, side, side);
    const QPainterPath shape = continuousRoundedRect(tile, cornerRadius());
    painter.fillPath(shape.translated(0, 0.5), QColor(0, 0, 0, 38));
    QLinearGradient fill(tile.center().x(), tile.top(), tile.center().x(), tile.bottom());
    // Stops are spread evenly: three colours land at 0, 0.5 and 1. A single colour is placed at 0,
    // which avoids dividing by zero.
    for (qsizetype i = 0; i < gradient.size(); ++i)
        fill.setColorAt(gradient.size() == 1 ? 0.0 : double(i) / double(gradient.size() - 1), gradient[i]);
    painter.fillPath(shape, fill);
    // The edge stroke lies wholly inside the shape.
    painter.setPen(QPen(QColor(255, 255, 255, 46), 0.5));
    painter.drawPath(continuousRoundedRect(tile.adjusted(0.25, 0.25, -0.25, -0.25), cornerRadius() - 0.25));
    if (symbol.isEmpty())
        return;
    const qreal glyph = symbolSize();
    SymbolIcon::paint(painter, symbol, QRectF((side - glyph) / 2, (side - glyph) / 2, glyph, glyph), Qt::white);
}
