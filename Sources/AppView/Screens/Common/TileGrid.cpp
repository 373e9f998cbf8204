/*
 * Lays out equal tiles by hand, without a Qt layout. Adding a tile or resizing leads to place(),
 * which sets each tile's geometry; heightForWidth() uses the same usedColumns() and tileHeight(),
 * so the height it reports matches the rows placed.
 */
#include "AppView/Screens/Common/TileGrid.h"

#include <algorithm>

TileGrid::TileGrid(Metrics metrics, const QList<QWidget*>& tiles, QWidget* parent)
    : QWidget(parent)
    , metrics(metrics)
{
    // Tiles that share the whole width want all of it.
    QSizePolicy policy(metrics.maxWidth ? QSizePolicy::Preferred : QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    for (QWidget* tile : tiles)
        addTile(tile);
}

void TileGrid::addTile(QWidget* tile)
{
    tile->setParent(this);
    tiles.append(tile);
    tile->show();
    // The hints depend on the tiles, so the parent layout is told; place() still follows, as an
    // unchanged size would bring no resize event.
    updateGeometry();
    place();
}

int TileGrid::columnsFor(int width) const
{
    // The added gap makes up for the last column having none. With minWidth 100 and gap 10, width
    // 320 gives 330 / 110 = 3 columns, and 319 gives 2. A narrower grid still gets one.
    return std::max(1, (width + metrics.gap) / (metrics.minWidth + metrics.gap));
}

int TileGrid::usedColumns(int width) const
{
    const int columns = columnsFor(width);
    return metrics.maxWidth ? columns : std::min(columns, static_cast<int>(tiles.size()));
}

int TileGrid::tileHeight() const
{
    int tallest = 0;
    for (const QWidget* tile : tiles)
        tallest = std::max(tallest, tile->sizeHint().height());
    return tallest;
}

int TileGrid::heightForWidth(int width) const
{
    if (tiles.isEmpty())
        return 0;
    const int columns = usedColumns(width);
    // Rounds up: 7 tiles in 3 columns make (7 + 2) / 3 = 3 rows.
    const int rows = (static_cast<int>(tiles.size()) + columns - 1) / columns;
    return rows * tileHeight() + (rows - 1) * metrics.gap;
}

QSize TileGrid::sizeHint() const
{
    const int columns = metrics.naturalColumns.value_or(static_cast<int>(tiles.size()));
    const int width = columns * metrics.maxWidth.value_or(metrics.minWidth) + std::max(0, columns - 1) * metrics.gap;
    return {width, heightForWidth(width)};
}

QSize TileGrid::minimumSizeHint() const
{
    return {metrics.minWidth, tileHeight()};
}

void TileGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void TileGrid::place()
{
    if (tiles.isEmpty())
        return;
    const int columns = usedColumns(width());
    const int height = tileHeight();
    const qreal shared = (width() - (columns - 1) * metrics.gap) / qreal(columns);
    const qreal tileWidth =
        metrics.maxWidth ? std::clamp(int(shared), metrics.minWidth, *metrics.maxWidth) : shared;
    for (qsizetype i = 0; i < tiles.size(); ++i) {
        const int column = static_cast<int>(i % columns);
        const int row = static_cast<int>(i / columns);
        // Both edges are rounded, not the width, so fractions don't add up. Width 330, 3 columns
        // and gap 10 share 103.33 each: the tiles span 0–103, 113–217 and 227–330, ending exactly
        // at the edge.
        const int left = qRound(column * (tileWidth + metrics.gap));
        const int right = qRound(column * (tileWidth + metrics.gap) + tileWidth);
        tiles[i]->setGeometry(left, row * (height + metrics.gap), right - left, height);
    }
}
