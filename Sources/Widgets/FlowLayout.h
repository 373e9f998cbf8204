#pragma once

#include <QLayout>
#include <QList>

// Places its items at their preferred sizes from left to right and starts a
// new row when the next one would pass the width (a row always takes at least
// one item). `spacing` separates neighbours and rows alike.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(int spacing, QWidget* parent = nullptr);
    ~FlowLayout() override;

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

private:
    // Lays the items out in `rect` (or only measures); returns the height used.
    int arrange(const QRect& rect, bool apply) const;

    int gap;
    QList<QLayoutItem*> items;
};
