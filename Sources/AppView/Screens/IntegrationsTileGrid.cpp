/*
 * Places equally sized cells by hand instead of through a QLayout. The width decides the column
 * count, which gives the cell width and the number of rows; the tallest size hint sets the height
 * of every cell. heightForWidth and arrange share these helpers, so the height reported to the
 * parent layout matches what is laid out.
 */
#include "AppView/Screens/IntegrationsTileGrid.h"

#include <algorithm>

namespace {

constexpr int minCell = 108;
constexpr int maxCell = 140;
constexpr int gap = 8;

}

IntegrationsTileGrid::IntegrationsTileGrid(QWidget* parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void IntegrationsTileGrid::addCell(QWidget* cell)
{
    cell->setParent(this);
    cells.append(cell);
    cell->show();
    // The parent layout learns of the new size hint, but the grid's own size may stay the same and
    // bring no resize event, so the cells are also arranged directly.
    updateGeometry();
    arrange();
}

int IntegrationsTileGrid::columnsFor(int width) const
{
    // n cells need only n - 1 gaps, hence the extra gap on the width: 340 gives 348 / 116 = 3
    // columns, 339 gives 2. Below 108 there is still one column, which also keeps later divisions
    // from dividing by zero.
    return std::max(1, (width + gap) / (minCell + gap));
}

int IntegrationsTileGrid::cellWidthFor(int width) const
{
    const int columns = columnsFor(width);
    // At width 500 there are 4 columns of (500 - 24) / 4 = 119. A lone column at width 200 stops
    // at 140 and leaves the rest empty.
    return std::clamp((width - gap * (columns - 1)) / columns, minCell, maxCell);
}

int IntegrationsTileGrid::cellHeight() const
{
    int tallest = 0;
    for (const QWidget* cell : cells)
        tallest = std::max(tallest, cell->sizeHint().height());
    return tallest;
}

int IntegrationsTileGrid::heightForWidth(int width) const
{
    if (cells.isEmpty())
        return 0;
    // Rounds up, so a part-filled last row counts: 7 cells in 3 columns make 9 / 3 = 3 rows.
    const int rows = (int(cells.size()) + columnsFor(width) - 1) / columnsFor(width);
    return rows * cellHeight() + (rows - 1) * gap;
}

QSize IntegrationsTileGrid::sizeHint() const
{
    const int width = 5 * maxCell + 4 * gap;
    return {width, heightForWidth(width)};
}

// One row: the height at a given width comes from heightForWidth.
QSize IntegrationsTileGrid::minimumSizeHint() const
{
    return {minCell, cellHeight()};
}

void IntegrationsTileGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void IntegrationsTileGrid::arrange()
{
    const int columns = columnsFor(width());
    const int cellWidth = cellWidthFor(width());
    const int height = cellHeight();
    for (int i = 0; i < cells.size(); ++i) {
        const int row = i / columns;
        const int column = i % columns;
        cells[i]->setGeometry(column * (cellWidth + gap), row * (height + gap), cellWidth, height);
    }
}
