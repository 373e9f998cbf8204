#pragma once

#include <QList>
#include <QWidget>

// Tiles in as many equal columns as fit at 130 points or more each, 10 points
// apart, filling the row; further tiles wrap onto the next row.
class StatusUsageTileGrid : public QWidget {
    Q_OBJECT
public:
    explicit StatusUsageTileGrid(const QList<QWidget*>& tiles, QWidget* parent = nullptr);

    static constexpr int minimumColumnWidth = 130;
    static constexpr int spacing = 10;
    static int columnsFor(int width);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int rowHeight() const;
    void place();

    QList<QWidget*> tiles;
};
