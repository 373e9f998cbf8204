/*
 * Places tiles in equal columns and wraps them onto further rows. heightForWidth and place derive
 * the column count in the same way, so the height asked from the parent layout matches the rows
 * laid out on resize.
 */
#include "AppView/Screens/StatusUsageTileGrid.h"

#include <algorithm>

StatusUsageTileGrid::StatusUsageTileGrid(const QList<QWidget*>& tiles, QWidget* parent)
    : QWidget(parent), tiles(tiles)
{
    for (QWidget* tile : tiles)
        tile->setParent(this);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int StatusUsageTileGrid::columnsFor(int width)
{
    // Each column needs its 130 plus a gap of 10, except the last, which has no gap; adding one
    // spacing to the width evens that out. A width of 410 gives 420 / 140 = 3 columns, 409 gives
    // 2. A narrower widget still gets one.
    return std::max(1, (width + spacing) / (minimumColumnWidth + spacing));
}

int StatusUsageTileGrid::rowHeight() const
{
    int height = 0;
    for (const QWidget* tile : tiles)
        height = std::max(height, tile->sizeHint().height());
    return height;
}

int StatusUsageTileGrid::heightForWidth(int width) const
{
    if (tiles.isEmpty())
        return 0;
    const int columns = std::min<int>(columnsFor(width), static_cast<int>(tiles.size()));
    // Rounds up: 5 tiles in 3 columns give (5 + 2) / 3 = 2 rows.
    const int rows = (static_cast<int>(tiles.size()) + columns - 1) / columns;
    return rows * rowHeight() + (rows - 1) * spacing;
}

QSize StatusUsageTileGrid::sizeHint() const
{
    const int count = static_cast<int>(tiles.size());
    const int width = count * minimumColumnWidth + std::max(0, count - 1) * spacing;
    return {width, heightForWidth(width)};
}

QSize StatusUsageTileGrid::minimumSizeHint() const { return {minimumColumnWidth, heightForWidth(minimumColumnWidth)}; }

void StatusUsageTileGrid::resizeEvent(QResizeEvent*) { place(); }

void StatusUsageTileGrid::place()
{
    if (tiles.isEmpty())
        return;
    // Capped at the number of tiles, so a few tiles share the whole width instead of leaving empty
    // columns.
    const int columns = std::min<int>(columnsFor(width()), static_cast<int>(tiles.size()));
    const qreal columnWidth = (width() - (columns - 1) * spacing) / qreal(columns);
    const int height = rowHeight();
    for (qsizetype i = 0; i < tiles.size(); ++i) {
        const int column = static_cast<int>(i % columns);
        const int row = static_cast<int>(i / columns);
        // Rounds both edges rather than the width, so fractions don't add up along the row. At
        // width 421 with 3 columns of 133.67 the tiles span 0 to 134, 144 to 277 and 287 to 421.
        const int left = qRound(column * (columnWidth + spacing));
        const int right = qRound(column * (columnWidth + spacing) + columnWidth);
        tiles[i]->setGeometry(left, row * (height + spacing), right - left, height);
    }
}
