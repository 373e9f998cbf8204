#pragma once

#include <QLayout>
#include <QList>

// Lays its items out in the first of two arrangements that fits the width:
// all on one line, or the items before `breakAt` on a first line and the rest
// under them. Items keep their preferred sizes; each line is centred
// vertically, `spacing` apart within a line and `lineSpacing` between lines.
class FirstFitLayout : public QLayout {
public:
    FirstFitLayout(int breakAt, int spacing, int lineSpacing, QWidget* parent = nullptr);
    ~FirstFitLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(items.size()); }
    QLayoutItem* itemAt(int index) const override { return items.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

    // Whether everything fits on one line at `width`.
    bool fitsOneLine(int width) const;

private:
    // The size of the items [from, to) side by side.
    QSize lineSize(int from, int to) const;
    // Places the items [from, to) side by side from `origin`, centred in a line `height` tall.
    void placeLine(int from, int to, QPoint origin, int height);

    int breakAt;
    int gap;
    int lineGap;
    QList<QLayoutItem*> items;
};
