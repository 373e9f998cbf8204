#pragma once

#include <QLayoutItem>

#include <functional>

// What stands in a column for blocks that have no widgets: as tall as they
// measured at a width when they last had them, or as estimated at any other.
class MarkdownPlaceholder final : public QLayoutItem {
public:
    using Estimate = std::function<int(int width)>;
    explicit MarkdownPlaceholder(Estimate estimate) : estimate(std::move(estimate)) {}

    // Measured at this width (until the blocks change).
    void remember(int width, int height);
    void forget() { measuredWidth = -1; }

    QSize sizeHint() const override;
    QSize minimumSize() const override { return sizeHint(); }
    QSize maximumSize() const override { return {QLAYOUTSIZE_MAX, sizeHint().height()}; }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool isEmpty() const override { return false; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override { frame = rect; }
    QRect geometry() const override { return frame; }

private:
    Estimate estimate;
    int measuredWidth = -1;
    int measuredHeight = 0;
    QRect frame;
};
