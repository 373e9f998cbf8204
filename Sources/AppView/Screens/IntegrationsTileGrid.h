#pragma once

#include <QList>
#include <QWidget>

// Lays equal cells out in as many columns as fit its width: each cell between
// 108 and 140 points wide, 8 points apart, rows leading-aligned; laid out
// again on every resize.
class IntegrationsTileGrid : public QWidget {
    Q_OBJECT

public:
    explicit IntegrationsTileGrid(QWidget* parent = nullptr);

    void addCell(QWidget* cell);
    int columnsFor(int width) const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int cellWidthFor(int width) const;
    int cellHeight() const;
    void arrange();

    QList<QWidget*> cells;
};
