#pragma once

#include <QList>
#include <QWidget>

#include <optional>

// Equal tiles in as many columns as fit its width, `gap` points apart, each
// column at least `minWidth` wide; further tiles wrap onto the next row. With
// a `maxWidth` the tiles keep between the two and rows start at the leading
// edge; without one the columns (no more than there are tiles) share the
// whole width. Its natural width holds `naturalColumns` tiles side by side
// (every tile when none is named). Laid out again on every resize.
class TileGrid : public QWidget {
    Q_OBJECT
public:
    struct Metrics {
        int minWidth = 0;
        std::optional<int> maxWidth;
        int gap = 0;
        std::optional<int> naturalColumns;
    };

    explicit TileGrid(Metrics metrics, const QList<QWidget*>& tiles = {}, QWidget* parent = nullptr);

    void addTile(QWidget* tile);
    // How many columns of the narrowest tiles fit `width`.
    int columnsFor(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    // One row: the height at a given width comes from heightForWidth.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int usedColumns(int width) const;
    int tileHeight() const;
    void place();

    Metrics metrics;
    QList<QWidget*> tiles;
};
